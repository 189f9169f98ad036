/*
 * Sets up log4cplus for a program and passes messages with numeric severities to one log4cplus
 * logger. The two constructors that take a logger name configure the process-wide log4cplus and
 * shut it down again on destruction; the one that takes a log4cplus logger does neither. A message
 * enters at write, which adds the module name, makes it one line and picks a level, and leaves
 * through logAt, where the log4cplus logger decides whether that level passes. Levels 1 to 6 here
 * are the log4cplus levels 10000 to 60000 divided by 10000.
 */
#include "vyx/VyxLogger.h"

#include <log4cplus/configurator.h>
#include <log4cplus/helpers/property.h>
#include <log4cplus/initializer.h>
#include <log4cplus/loggingmacros.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <iostream>

#include "vyx/LoggableText.h"

namespace vyx {

namespace {
const char* const DEFAULT_MODULE_NAME = "VYX_LOGGER";

// Every appender that the properties do not say otherwise of writes each line through at once
// (log4cplus's console appender keeps lines in the stream's buffer): a line reaches a file or pipe
// as it is written, and a program that a signal ends loses none.
log4cplus::helpers::Properties FlushingEachLine(log4cplus::helpers::Properties properties) {
  const std::string appender = "log4cplus.appender.";
  // propertyNames returns a list of its own, so adding properties inside the loop does not disturb
  // the iteration.
  for (const std::string& name : properties.propertyNames()) {
    // "log4cplus.appender.STDOUT" has no further dot after the prefix and names an appender;
    // "log4cplus.appender.STDOUT.layout" has one and is a setting of it.
    const bool names_an_appender =
        name.compare(0, appender.size(), appender) == 0 && name.find('.', appender.size()) == std::string::npos;
    if (names_an_appender && !properties.exists(name + ".ImmediateFlush")) {
      properties.setProperty(name + ".ImmediateFlush", "true");
    }
  }
  return properties;
}

void Configure(const log4cplus::helpers::Properties& properties) {
  log4cplus::PropertyConfigurator configurator(FlushingEachLine(properties), log4cplus::Logger::getDefaultHierarchy(),
                                               0);
  configurator.configure();
}

// log4cplus's basic configuration, written out: everything to standard output, simple layout.
void ConfigureBasic() {
  log4cplus::helpers::Properties properties;
  properties.setProperty("log4cplus.rootLogger", "DEBUG, STDOUT");
  properties.setProperty("log4cplus.appender.STDOUT", "log4cplus::ConsoleAppender");
  Configure(properties);
}
}  // namespace

VyxLogger::VyxLogger(const std::string& loggerName) : initializedWithin(true) {
  Init();
  log4cplus::initialize();
  // The root logger gets DEBUG here, so the level 0 set below is what lets this logger's trace
  // messages through.
  ConfigureBasic();
  logger = log4cplus::Logger::getInstance(loggerName);
  setLogLevel(0);
}

VyxLogger::VyxLogger(const std::string& loggerName, const char* applicationPath) : initializedWithin(true) {
  Init();
  const std::string program = ProgramName(applicationPath);
  log4cplus::initialize();

  std::string path;
  const char* folder = std::getenv("VYX_LOGCONFIG_PATH");
  // Without the variable the path stays empty, and the message below prints it so. The slash is
  // added even when the folder ends with one: "/cfg/" gives "/cfg//log4cplus_prog.properties".
  if (folder != nullptr) path = std::string(folder) + "/log4cplus_" + program + ".properties";

  struct stat info {};
  const bool found = folder != nullptr && ::stat(path.c_str(), &info) == 0;
  if (found) {
    std::cout << "Logging properties exist: " << path << std::endl;
    Configure(log4cplus::helpers::Properties(path));
  } else {
    std::cout << "Logging properties do not exist: " << path << std::endl;
    ConfigureBasic();
  }
  logger = log4cplus::Logger::getInstance(loggerName);
  // With a properties file the levels it gives stay in force; only the basic configuration is
  // opened up to trace.
  if (!found) setLogLevel(0);
  Init();
}

VyxLogger::VyxLogger(const log4cplus::Logger& log4cplusLogger) : logger(log4cplusLogger), initializedWithin(false) {
  Init();
  // Only records the level. A logger that inherits its level reports -1 here, which is recorded as
  // 0.
  setLogLevelFromLog4CPlus(log4cplusLogger.getLogLevel());
}

VyxLogger::~VyxLogger() {
  // Closes the appenders of the whole process, so a logger that configured log4cplus has to
  // outlive all logging through other loggers.
  if (initializedWithin) log4cplus::Logger::shutdown();
}

void VyxLogger::Init() { mod_name = DEFAULT_MODULE_NAME; }

std::string VyxLogger::ProgramName(const char* applicationPath) {
  std::string name(applicationPath);
  const auto slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  // tolower is undefined for negative values, which a plain char above 127 may have, hence the
  // cast.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

void VyxLogger::writeToLogger(VyxLogger* logger, int severity, const std::string& message) {
  if (logger != nullptr) logger->write(severity, message);
}

void VyxLogger::write(int severity, const std::string& message) {
  const std::string text = mod_name + " - " + OneLineText(message);
  switch (severity) {
    case VYX_DEBUG:
      logDebug(text);
      break;
    case VYX_INFO:
      logInfo(text);
      break;
    case VYX_WARN:
      logWarn(text);
      break;
    case VYX_ERROR:
      logError(text);
      break;
    case VYX_FATAL:
      logFatal(text);
      break;
    // Severity 0 and every number outside 1 to 5, VYX_OFF included, is written as trace.
    default:
      logTrace(text);
      break;
  }
}

void VyxLogger::logAt(log4cplus::LogLevel level, const std::string& logMsg) {
  // The level is checked here once; forcedLog then writes without checking it again.
  if (logger.isEnabledFor(level)) logger.forcedLog(level, logMsg);
}

void VyxLogger::logTrace(const std::string& logMsg) { logAt(log4cplus::TRACE_LOG_LEVEL, logMsg); }
void VyxLogger::logDebug(const std::string& logMsg) { logAt(log4cplus::DEBUG_LOG_LEVEL, logMsg); }
void VyxLogger::logInfo(const std::string& logMsg) { logAt(log4cplus::INFO_LOG_LEVEL, logMsg); }
void VyxLogger::logWarn(const std::string& logMsg) { logAt(log4cplus::WARN_LOG_LEVEL, logMsg); }
void VyxLogger::logError(const std::string& logMsg) { logAt(log4cplus::ERROR_LOG_LEVEL, logMsg); }
void VyxLogger::logFatal(const std::string& logMsg) { logAt(log4cplus::FATAL_LOG_LEVEL, logMsg); }

void VyxLogger::configure(const std::string& module_name) { mod_name = module_name; }

void VyxLogger::setLogLevel(int level) {
  // The number is kept as given even when it is out of range: after setLogLevel(7) get_logLevel
  // returns 7 while the log4cplus logger stands at TRACE.
  logLevel = level;
  const bool named = level >= VYX_DEBUG && level <= VYX_OFF;
  // Level 3 becomes 30000 (WARN) and 6 becomes 60000 (OFF). The level belongs to the log4cplus
  // logger, so whoever else uses the logger of that name sees the change.
  logger.setLogLevel(named ? level * 10000 : log4cplus::TRACE_LOG_LEVEL);
}

void VyxLogger::setLogLevelFromLog4CPlus(log4cplus::LogLevel level) {
  // Only exact multiples count: 30000 gives 3, while 25000 leaves a remainder of 5000 and gives 0.
  const bool named = level >= 10000 && level <= 60000 && level % 10000 == 0;
  logLevel = named ? level / 10000 : 0;
}

}  // namespace vyx
