#ifndef VYX_TRANSFER_CONFIG_H
#define VYX_TRANSFER_CONFIG_H

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <string>

#include "vyx/ConfigurationKeys.h"

namespace vyx {

class VyxLogger;

// The settings of "datatransferlib.ini" (read with ReadIniFile).

// Takes the key's whole number from `tree` into `value` when the file has one. A value above
// the key's maximum is refused: `value` keeps what it had and the error is appended to
// `refused`. A value below the key's minimum gets `warning` and the key's default.
void ReadSetting(VyxLogger* logger, const boost::property_tree::ptree& tree, const ConfigurationKey& key,
                 const std::string& warning, int32_t& value, std::string& refused);

}  // namespace vyx

#endif
