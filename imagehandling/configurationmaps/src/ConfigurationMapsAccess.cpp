/*
 * Answers listing and look-up from the store of loaded images, which is empty until a loader has
 * filled it. The logger is null until set_logger is called.
 */
#include "vyx/ConfigurationMapsAccess.h"

namespace vyx {

ConfigurationMapsAccess::ConfigurationMapsAccess() : logger(nullptr) {}

ConfigurationMapsAccess::~ConfigurationMapsAccess() = default;

void ConfigurationMapsAccess::set_logger(VyxLogger* in_logger) { logger = in_logger; }

std::list<std::string> ConfigurationMapsAccess::get_ConfigurationMaps() { return configurationMaps.names(); }

hux_image* ConfigurationMapsAccess::get_ConfigurationMap(std::string identification) {
  return configurationMaps.find(identification);
}

}  // namespace vyx
