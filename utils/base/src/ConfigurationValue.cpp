#include "vyx/ConfigurationValue.h"

namespace vyx {

IniNumber ReadConfigurationValue(const IniFile& file, const ConfigurationKey& key) {
  IniNumber number = IniWholeNumber(file, key.path);
  if (!number.value) return number;
  number.error = AboveMaximum(file.path, key, *number.value);
  if (!number.error.empty()) number.value.reset();
  return number;
}

}  // namespace vyx
