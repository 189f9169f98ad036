#ifndef VYX_BROKER_CONFIG_H
#define VYX_BROKER_CONFIG_H

#include <cstdint>
#include <optional>
#include <string>

#include "vyx/ConfigurationKeys.h"
#include "vyx/IniFile.h"

namespace vyx {

class VyxLogger;

// The broker's configuration file in the configuration folder (ConfigurationFolder.h).
const char* const BROKER_CONFIG_FILE = "databroker.ini";

// The broker's settings file at `path`, read for `reader`. Nothing when the file is missing and
// was not named (by the broker's -o option, `named`): the reader keeps its defaults, after the
// warning "<path>: No such file or directory. Using default values!". Raises
// std::runtime_error with the problem, naming the file and the line, for a file that is refused
// or named and missing: the broker does not start on settings other than the file's.
std::optional<IniFile> ReadBrokerConfigFile(VyxLogger* logger, const std::string& reader, const std::string& path,
                                            bool named);

// The whole number of a key that the broker's file must hold. Raises std::runtime_error naming
// the file, the key and the value when the key is missing or not a whole number.
int32_t RequiredWholeNumber(const IniFile& file, const ConfigurationKey& key);
// The same, refused above the key's maximum as well.
int32_t RequiredBrokerSetting(const IniFile& file, const ConfigurationKey& key);

}  // namespace vyx

#endif
