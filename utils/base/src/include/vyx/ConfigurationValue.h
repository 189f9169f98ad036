#ifndef VYX_CONFIGURATION_VALUE_H
#define VYX_CONFIGURATION_VALUE_H

#include <string>
#include <vector>

#include "vyx/ConfigurationKeys.h"
#include "vyx/IniFile.h"

namespace vyx {

// A key of the table of configuration keys, read from its file: its value; none when the file
// lacks the key; or the error that refuses the value (not a whole number, or above the key's
// maximum), naming the file, the key and the value. A value below the key's minimum is given
// as it is: each reader has its own rule for it.
IniNumber ReadConfigurationValue(const IniFile& file, const ConfigurationKey& key);

// What a file of the configuration file `kind` ("databroker.ini") holds beyond the keys of the
// table for that file.
struct UnusedSettings {
  // A warning for each key no reader uses (a misspelt key, a key of another section or above the
  // first section) and each other section without keys, naming the file, the line and the key:
  // "<path> line 3: max_age_data_sampel in [datatransferlib] is no setting of
  // datatransferlib.ini; ignored".
  std::vector<std::string> warnings;
  // The first setting of the file written above the first section, where no reader looks for
  // it: "<path> line 1: shm_timeout = 12 stands above the first section, where it is not read:
  // write it under [databroker]"; empty when there is none.
  std::string error;
};
UnusedSettings FindUnusedSettings(const IniFile& file, const std::string& kind);

}  // namespace vyx

#endif
