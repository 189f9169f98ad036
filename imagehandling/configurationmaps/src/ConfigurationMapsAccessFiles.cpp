/*
 * Fills the image store from the "fits" files of one folder: the folder is scanned, then each path
 * found is loaded, named and stored. A missing folder or an unreadable image is reported in the
 * log only, so a caller learns what was loaded from the list of names.
 */
#include "vyx/ConfigurationMapsAccessFiles.h"

#include <system_error>

#include "MapFolder.h"
#include "vyx/VyxLogger.h"

namespace vyx {

ConfigurationMapsAccessFiles::ConfigurationMapsAccessFiles() = default;

// The stored images are released by the store's owning pointers.
ConfigurationMapsAccessFiles::~ConfigurationMapsAccessFiles() = default;

void ConfigurationMapsAccessFiles::LoadConfigurationMaps(std::string config_map_source) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO,
                           "Loading configuration maps from file folder: " + config_map_source);
  const detail::MapFolderScan scan = detail::ScanMapFolder(config_map_source, "fits");
  if (scan.status == detail::MapFolderScan::NOT_FOUND) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Could not find configuration map data folder!");
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Please place configuration map data in: " + config_map_source);
    return;
  }
  if (scan.status == detail::MapFolderScan::NOT_LISTABLE) {
    // The scan's error number is read as an errno value, for which generic_category supplies the
    // text; 13, for example, gives "Permission denied".
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "Could not open configuration map data folder: " +
                                 std::error_code(scan.error, std::generic_category()).message());
    return;
  }
  if (scan.paths.empty()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Could not find configuration map data files in " + config_map_source);
    return;
  }
  for (const std::string& path : scan.paths) loadConfigurationMap(path);
  // Loading does not clear the store, so this warning means that no map is held at all, from this
  // call or an earlier one.
  if (configurationMaps.empty()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Could not find valid configuration map data files in " + config_map_source);
  }
}

void ConfigurationMapsAccessFiles::loadConfigurationMap(std::string config_map_name) {
  // Owned from the start, so the image is released if something throws before the store has taken
  // it over. A failed load skips this file and leaves the others to be tried.
  ImageStore::Pointer image(hux_image_load(config_map_name.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  if (!image) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "Configuration map " + config_map_name + " cannot be loaded");
    return;
  }
  const std::string name = detail::MapNameOfPath(config_map_name);
  configurationMaps.store(name, std::move(image));
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Added configuration map: " + name);
}

}  // namespace vyx
