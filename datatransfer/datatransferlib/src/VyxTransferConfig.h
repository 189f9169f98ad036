#ifndef VYX_TRANSFER_CONFIG_H
#define VYX_TRANSFER_CONFIG_H

#include <boost/property_tree/ptree.hpp>

#include <cstdint>
#include <string>

namespace vyx {

class VyxLogger;

// Reading of "datatransferlib.ini" for the publisher and the subscriber.

// Parses the INI file into `tree`. False, with the warnings, when the file is missing, is no
// INI or reading failed otherwise; `class_name` names the reader in the messages.
bool ReadTransferConfig(VyxLogger* logger, const std::string& class_name, const std::string& path,
                        boost::property_tree::ptree& tree);

// Stores the key's value when it is present and a whole 32-bit number; else leaves `value`.
void ReadWholeNumber(const boost::property_tree::ptree& tree, const std::string& key,
                     int32_t& value);

// A value below `minimum` gets the warning and becomes `fallback`.
void ApplyMinimum(VyxLogger* logger, int32_t& value, int32_t minimum, int32_t fallback,
                  const std::string& warning);

}  // namespace vyx

#endif
