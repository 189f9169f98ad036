#ifndef VYX_TRANSFER_CONFIG_H
#define VYX_TRANSFER_CONFIG_H

#include <cstdint>
#include <optional>
#include <string>

#include "vyx/ConfigurationKeys.h"
#include "vyx/IniFile.h"

namespace vyx {

class VyxLogger;

// The configuration file of publishers and subscribers in the configuration folder
// (ConfigurationFolder.h).
const char* const TRANSFER_CONFIG_FILE = "datatransferlib.ini";

// The settings of "datatransferlib.ini". What refuses the file or one of its values is
// appended to `refused` ("; " between two): the publisher or subscriber then refuses every
// registration, naming it.

// The file at `path`, read for `reader`. Nothing when it is missing (the defaults stay, after
// the warning "<path>: No such file or directory. Using default values!") or refused (a line
// that is no INI, a key given twice, a setting above the first section: the problem names the
// file and the line). Keys that no reader uses are logged as warnings.
std::optional<IniFile> ReadTransferConfigFile(VyxLogger* logger, const std::string& reader, const std::string& path,
                                              std::string& refused);

// Takes the key's whole number from `file` into `value` when the file has the key. A value that
// is not a whole number or above the key's maximum is refused: `value` keeps what it had. A
// value below the key's minimum gets `warning` and the key's default.
void ReadSetting(VyxLogger* logger, const IniFile& file, const ConfigurationKey& key, const std::string& warning,
                 int32_t& value, std::string& refused);

}  // namespace vyx

#endif
