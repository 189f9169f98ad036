#include "VyxTransferConfig.h"

#include "vyx/IniFile.h"
#include "vyx/VyxLogger.h"

namespace vyx {

void ReadSetting(VyxLogger* logger, const boost::property_tree::ptree& tree, const ConfigurationKey& key,
                 const std::string& warning, int32_t& value, std::string& refused) {
  const auto read = IniWholeNumber(tree, key.path);
  if (!read) return;
  const std::string above = AboveMaximum(key, *read);
  if (!above.empty()) {
    refused += (refused.empty() ? "" : "; ") + above;
    return;
  }
  if (*read >= key.minimum) {
    value = *read;
    return;
  }
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, warning);
  value = key.default_value;
}

}  // namespace vyx
