/*
 * Turns an exception or its message into a log text that starts with "EXCEPTION: ", and writes it
 * to a logger, with a second entry for the place if one is given.
 */
#include "vyx/CaughtException.h"

#include "vyx/VyxLogger.h"

namespace vyx {

std::string ExceptionText(const std::string& what) { return "EXCEPTION: " + what; }

std::string ExceptionText(const std::exception& e) { return ExceptionText(std::string(e.what())); }

std::string CurrentExceptionText() {
  try {
    // Rethrows the exception being handled to learn its type; outside a catch block this would end
    // the program.
    throw;
  } catch (const std::exception& e) {
    return ExceptionText(e);
  } catch (...) {
    return ExceptionText(std::string("unknown"));
  }
}

void LogCaughtException(VyxLogger* logger, int severity, const std::string& what, const std::string& where) {
  VyxLogger::writeToLogger(logger, severity, ExceptionText(what));
  if (!where.empty()) VyxLogger::writeToLogger(logger, severity, "thrown in " + where);
}

void LogCaughtException(VyxLogger* logger, int severity, const std::exception& e, const std::string& where) {
  LogCaughtException(logger, severity, std::string(e.what()), where);
}

}  // namespace vyx
