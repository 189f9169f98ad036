#include "VyxTransferConfig.h"

#include "vyx/VyxLogger.h"

namespace vyx {

void ApplyMinimum(VyxLogger* logger, int32_t& value, int32_t minimum, int32_t fallback, const std::string& warning) {
  if (value >= minimum) return;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, warning);
  value = fallback;
}

}  // namespace vyx
