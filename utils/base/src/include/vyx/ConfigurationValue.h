#ifndef VYX_CONFIGURATION_VALUE_H
#define VYX_CONFIGURATION_VALUE_H

#include "vyx/ConfigurationKeys.h"
#include "vyx/IniFile.h"

namespace vyx {

// A key of the table of configuration keys, read from its file: its value; none when the file
// lacks the key; or the error that refuses the value (not a whole number, or above the key's
// maximum), naming the file, the key and the value. A value below the key's minimum is given
// as it is: each reader has its own rule for it.
IniNumber ReadConfigurationValue(const IniFile& file, const ConfigurationKey& key);

}  // namespace vyx

#endif
