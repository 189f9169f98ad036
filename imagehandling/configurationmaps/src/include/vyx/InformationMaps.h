#ifndef VYX_INFORMATION_MAPS_H
#define VYX_INFORMATION_MAPS_H

#include <boost/property_tree/ptree_fwd.hpp>

#include <list>
#include <memory>
#include <string>

namespace vyx {

class VyxLogger;
class InformationMapsAccess;

// Information maps, loaded from folders of JSON files and looked up by name (the file name
// without folder and last extension). Every stored tree holds an object "Values" with an array
// "Entry" whose elements carry an integer "Value" (and, optionally, an array "Information" of
// key and text pairs). Trees stay owned by this object.
class InformationMaps {
 public:
  InformationMaps();
  virtual ~InformationMaps();
  InformationMaps(const InformationMaps&) = delete;
  InformationMaps& operator=(const InformationMaps&) = delete;

  void set_logger(VyxLogger* in_logger);
  // Adds the maps of the folder to those loaded before; problems are logged.
  void LoadInformationMaps(std::string info_map_source);
  std::list<std::string> get_InformationMaps();
  // Null for an unknown name.
  boost::property_tree::ptree* get_InformationMap(std::string identification);

 private:
  VyxLogger* logger;
  std::unique_ptr<InformationMapsAccess> map_access;
};

}  // namespace vyx

#endif
