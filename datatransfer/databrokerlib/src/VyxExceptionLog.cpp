/*
 * Logs a caught exception as two entries of equal severity: its text, then `where` with "()"
 * appended.
 */
#include "vyx/VyxExceptionLog.h"

#include "vyx/VyxLogger.h"

namespace vyx {

void LogException(VyxLogger* logger, int severity, const std::exception& e,
                  const std::string& where) {
  VyxLogger::writeToLogger(logger, severity, std::string("EXCEPTION: ") + e.what());
  VyxLogger::writeToLogger(logger, severity, "thrown in " + where + "()");
}

}  // namespace vyx
