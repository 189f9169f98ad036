#ifndef VYX_EXCEPTION_LOG_H
#define VYX_EXCEPTION_LOG_H

#include <exception>
#include <string>

namespace vyx {

class VyxLogger;

// Logs a caught exception as the two lines "EXCEPTION: <what>" and "thrown in <where>()".
void LogException(VyxLogger* logger, int severity, const std::exception& e,
                  const std::string& where);

}  // namespace vyx

#endif
