#ifndef VYX_BROKER_CONFIG_H
#define VYX_BROKER_CONFIG_H

#include <string>

namespace vyx {

class VyxLogger;

// Environment variable naming the folder of the configuration files.
const char* const TRANSFER_CONFIG_ENV = "VYX_TRANSFERCONFIG_PATH";
// Folder used when the variable is not set.
const char* const DEFAULT_CONFIG_FOLDER = "/wumo/vyx/0.1/resource/config";
// The broker's configuration file in that folder.
const char* const BROKER_CONFIG_FILE = "databroker.ini";

// The configuration folder: $VYX_TRANSFERCONFIG_PATH, or the default folder with a warning.
std::string ConfigFolder(VyxLogger* logger);

}  // namespace vyx

#endif
