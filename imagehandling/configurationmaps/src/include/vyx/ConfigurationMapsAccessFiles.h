#ifndef VYX_CONFIGURATION_MAPS_ACCESS_FILES_H
#define VYX_CONFIGURATION_MAPS_ACCESS_FILES_H

#include <string>

#include "vyx/ConfigurationMapsAccess.h"

namespace vyx {

// Configuration maps from the "fits" files of a folder.
class ConfigurationMapsAccessFiles : public ConfigurationMapsAccess {
 public:
  ConfigurationMapsAccessFiles();
  ~ConfigurationMapsAccessFiles() override;

  // Adds the maps of the folder's regular "fits" files (not recursive); problems are logged.
  void LoadConfigurationMaps(std::string config_map_source) override;

 private:
  void loadConfigurationMap(std::string config_map_name);
};

}  // namespace vyx

#endif
