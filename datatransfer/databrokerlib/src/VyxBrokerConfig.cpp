#include "vyx/VyxBrokerConfig.h"

#include <cstdlib>

#include "vyx/VyxLogger.h"

namespace vyx {

std::string ConfigFolder(VyxLogger* logger) {
  const char* folder = std::getenv(TRANSFER_CONFIG_ENV);
  if (folder != nullptr) return folder;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                           std::string(TRANSFER_CONFIG_ENV) +
                               " not initialized! Using default path: " + DEFAULT_CONFIG_FOLDER);
  return DEFAULT_CONFIG_FOLDER;
}

}  // namespace vyx
