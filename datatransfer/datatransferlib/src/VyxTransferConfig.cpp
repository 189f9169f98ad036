/*
 * Loads the ini file of publishers and subscribers and takes single settings from it. Problems
 * that refuse the configuration collect in the caller's `refused` string, while lesser ones are
 * logged as warnings and leave a default in force.
 */
#include "VyxTransferConfig.h"

#include "vyx/ConfigurationValue.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {
// Appends, so a later problem does not hide an earlier one: "a" then "b" gives "a; b".
void Refuse(const std::string& problem, std::string& refused) { refused += (refused.empty() ? "" : "; ") + problem; }
}  // namespace

std::optional<IniFile> ReadTransferConfigFile(VyxLogger* logger, const std::string& reader, const std::string& path,
                                              std::string& refused) {
  IniFile file = ReadIniFile(logger, reader, path);
  switch (file.state) {
    case IniFile::State::READ: {
      const UnusedSettings unused = FindUnusedSettings(file, TRANSFER_CONFIG_FILE);
      // Logged before the error is looked at, so the warnings appear even when the file is then
      // refused.
      for (const std::string& warning : unused.warnings) VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, warning);
      if (unused.error.empty()) return file;
      Refuse(unused.error, refused);
      break;
    }
    case IniFile::State::MISSING:
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, file.problem + ". Using default values!");
      break;
    case IniFile::State::REFUSED:
      Refuse(file.problem, refused);
      break;
  }
  return std::nullopt;
}

void ReadSetting(VyxLogger* logger, const IniFile& file, const ConfigurationKey& key, const std::string& warning,
                 int32_t& value, std::string& refused) {
  const IniNumber read = ReadConfigurationValue(file, key);
  if (!read.error.empty()) {
    Refuse(read.error, refused);
    return;
  }
  // No error and no value means the key is absent: `value` keeps what the caller put there.
  if (!read.value) return;
  if (*read.value >= key.minimum) {
    value = *read.value;
    return;
  }
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, warning);
  value = key.default_value;
}

}  // namespace vyx
