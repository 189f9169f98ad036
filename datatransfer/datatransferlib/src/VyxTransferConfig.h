#ifndef VYX_TRANSFER_CONFIG_H
#define VYX_TRANSFER_CONFIG_H

#include <cstdint>
#include <string>

namespace vyx {

class VyxLogger;

// Checks of the values read from "datatransferlib.ini" (read with ReadIniFile).

// A value below `minimum` gets the warning and becomes `fallback`.
void ApplyMinimum(VyxLogger* logger, int32_t& value, int32_t minimum, int32_t fallback, const std::string& warning);

}  // namespace vyx

#endif
