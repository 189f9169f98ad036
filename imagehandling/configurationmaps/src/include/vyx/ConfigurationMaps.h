#ifndef VYX_CONFIGURATION_MAPS_H
#define VYX_CONFIGURATION_MAPS_H

#include <hux/hux_types.h>

#include <list>
#include <memory>
#include <string>

namespace vyx {

class VyxLogger;
class ConfigurationMapsAccess;

// Configuration maps, loaded from folders of FITS files and looked up by name (the file name
// without folder and last extension). Maps stay owned by this object.
class ConfigurationMaps {
 public:
  ConfigurationMaps();
  virtual ~ConfigurationMaps();
  ConfigurationMaps(const ConfigurationMaps&) = delete;
  ConfigurationMaps& operator=(const ConfigurationMaps&) = delete;

  void set_logger(VyxLogger* in_logger);
  // Adds the maps of the folder to those loaded before; problems are logged.
  void LoadConfigurationMaps(std::string config_map_source);
  std::list<std::string> get_ConfigurationMaps();
  // Null for an unknown name.
  hux_image* get_ConfigurationMap(std::string identification);

 private:
  VyxLogger* logger;
  std::unique_ptr<ConfigurationMapsAccess> map_access;
};

}  // namespace vyx

#endif
