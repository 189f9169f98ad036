#ifndef VYX_CONFIGURATION_FOLDER_H
#define VYX_CONFIGURATION_FOLDER_H

#include <string>

namespace vyx {

class VyxLogger;

// Environment variable naming the folder of the configuration files.
inline constexpr const char* CONFIGURATION_FOLDER_VARIABLE = "VYX_TRANSFERCONFIG_PATH";
// Folder used when the variable is not set.
inline constexpr const char* DEFAULT_CONFIGURATION_FOLDER = "/wumo/vyx/0.1/resource/config";

// $VYX_TRANSFERCONFIG_PATH, or the default folder with the warning
// "VYX_TRANSFERCONFIG_PATH not initialized! Using default path: <folder>".
std::string ConfigurationFolder(VyxLogger* logger);
// "<configuration folder>/<file_name>".
std::string ConfigurationFile(VyxLogger* logger, const std::string& file_name);

}  // namespace vyx

#endif
