#ifndef VYX_INFORMATION_MAPS_ACCESS_H
#define VYX_INFORMATION_MAPS_ACCESS_H

#include <boost/property_tree/ptree.hpp>

#include <list>
#include <string>

#include "vyx/MapStore.h"

namespace vyx {

class VyxLogger;

// Store of information maps (JSON trees with descriptive text lines per map value), by map name.
// The store owns its trees; a tree replaced by a newer one of the same name stays valid until
// the store is destroyed, because callers may still hold it.
class InformationMapsAccess {
 public:
  InformationMapsAccess();
  virtual ~InformationMapsAccess();
  InformationMapsAccess(const InformationMapsAccess&) = delete;
  InformationMapsAccess& operator=(const InformationMapsAccess&) = delete;

  virtual void set_logger(VyxLogger* in_logger);
  // Names of all stored maps, in no particular order.
  virtual std::list<std::string> get_InformationMaps();
  // The stored tree of that name (compared exactly), or null.
  virtual boost::property_tree::ptree* get_InformationMap(std::string identification);
  virtual void LoadInformationMaps(std::string info_map_source) = 0;

 protected:
  VyxLogger* logger;
  MapStore<boost::property_tree::ptree> informationMaps;
};

}  // namespace vyx

#endif
