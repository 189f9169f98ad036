#ifndef VYX_CAUGHT_EXCEPTION_H
#define VYX_CAUGHT_EXCEPTION_H

#include <exception>
#include <string>

namespace vyx {

class VyxLogger;

// "EXCEPTION: <what>".
std::string ExceptionText(const std::string& what);
std::string ExceptionText(const std::exception& e);
// Within a catch block: the text of the exception being handled; "EXCEPTION: unknown" for one
// that is no standard exception.
std::string CurrentExceptionText();

// Logs a caught exception at `severity` as "EXCEPTION: <what>" followed by "thrown in <where>"
// (the second line left out when `where` is empty). A null logger logs nothing.
void LogCaughtException(VyxLogger* logger, int severity, const std::string& what, const std::string& where);
void LogCaughtException(VyxLogger* logger, int severity, const std::exception& e, const std::string& where);

}  // namespace vyx

#endif
