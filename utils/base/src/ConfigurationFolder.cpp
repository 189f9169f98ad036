/*
 * Finds the folder of the configuration files from the environment and joins file names to it.
 */
#include "vyx/ConfigurationFolder.h"

#include <cstdlib>

#include "vyx/VyxLogger.h"

namespace vyx {

std::string ConfigurationFolder(VyxLogger* logger) {
  const char* folder = std::getenv(CONFIGURATION_FOLDER_VARIABLE);
  // An unset variable alone leads to the default; one set to empty text is returned as it is.
  if (folder != nullptr) return folder;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                           std::string(CONFIGURATION_FOLDER_VARIABLE) +
                               " not initialized! Using default path: " + DEFAULT_CONFIGURATION_FOLDER);
  return DEFAULT_CONFIGURATION_FOLDER;
}

std::string ConfigurationFile(VyxLogger* logger, const std::string& file_name) {
  return ConfigurationFolder(logger) + "/" + file_name;
}

}  // namespace vyx
