/*
 * Front of the configuration maps that hands each request to one access object, created in the
 * constructor as the file-based kind. Without an access object, loading does nothing, the list is
 * empty and a look-up gives null.
 */
#include "vyx/ConfigurationMaps.h"

#include "vyx/ConfigurationMapsAccessFiles.h"

namespace vyx {

ConfigurationMaps::ConfigurationMaps() : logger(nullptr), map_access(new ConfigurationMapsAccessFiles) {}

ConfigurationMaps::~ConfigurationMaps() = default;

void ConfigurationMaps::set_logger(VyxLogger* in_logger) {
  logger = in_logger;
  // The access object logs through its own pointer.
  if (map_access) map_access->set_logger(in_logger);
}

void ConfigurationMaps::LoadConfigurationMaps(std::string config_map_source) {
  if (map_access) map_access->LoadConfigurationMaps(config_map_source);
}

std::list<std::string> ConfigurationMaps::get_ConfigurationMaps() {
  return map_access ? map_access->get_ConfigurationMaps() : std::list<std::string>();
}

hux_image* ConfigurationMaps::get_ConfigurationMap(std::string identification) {
  return map_access ? map_access->get_ConfigurationMap(identification) : nullptr;
}

}  // namespace vyx
