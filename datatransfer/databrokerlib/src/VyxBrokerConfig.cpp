/*
 * Reads the broker's settings file and single whole-number settings from it, and turns a problem
 * that must stop the broker into a runtime_error carrying the problem's text.
 */
#include "vyx/VyxBrokerConfig.h"

#include <stdexcept>

#include "vyx/VyxLogger.h"

namespace vyx {

std::optional<IniFile> ReadBrokerConfigFile(VyxLogger* logger, const std::string& reader, const std::string& path,
                                            bool named) {
  IniFile file = ReadIniFile(logger, reader, path);
  if (file.state == IniFile::State::READ) return file;
  // Tolerated only for a file that nobody named: the empty result tells the caller to keep its
  // defaults.
  if (file.state == IniFile::State::MISSING && !named) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, file.problem + ". Using default values!");
    return std::nullopt;
  }
  throw std::runtime_error(file.problem);
}

int32_t RequiredWholeNumber(const IniFile& file, const ConfigurationKey& key) {
  const IniNumber number = IniWholeNumber(file, key.path);
  if (!number.error.empty()) throw std::runtime_error(number.error);
  if (!number.value) throw std::runtime_error(file.path + ": " + KeyName(key.path) + " is missing");
  return *number.value;
}

int32_t RequiredBrokerSetting(const IniFile& file, const ConfigurationKey& key) {
  const int32_t value = RequiredWholeNumber(file, key);
  // Only the maximum is checked here; VyxConnectionManager::ReadIni handles values below the
  // minimum.
  const std::string refused = AboveMaximum(file.path, key, value);
  if (!refused.empty()) throw std::runtime_error(refused);
  return value;
}

}  // namespace vyx
