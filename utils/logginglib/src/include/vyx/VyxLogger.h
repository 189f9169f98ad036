#ifndef VYX_LOGGER_H
#define VYX_LOGGER_H

#include <log4cplus/logger.h>
#include <string>

namespace vyx {

// Logging object of every program and library: wraps one log4cplus logger, adds numeric
// severities, a module-name prefix and the lookup of the program's properties file.
class VyxLogger {
 public:
  static const int VYX_ALL = 0;
  static const int VYX_TRACE = 0;
  static const int VYX_DEBUG = 1;
  static const int VYX_INFO = 2;
  static const int VYX_WARN = 3;
  static const int VYX_ERROR = 4;
  static const int VYX_FATAL = 5;
  static const int VYX_OFF = 6;

  // Basic log4cplus configuration on standard output; logs everything.
  explicit VyxLogger(const std::string& loggerName);
  // Configures log4cplus from $VYX_LOGCONFIG_PATH/log4cplus_<program>.properties, or basic.
  VyxLogger(const std::string& loggerName, const char* applicationPath);
  // Wraps a logger configured elsewhere; configures nothing.
  explicit VyxLogger(const log4cplus::Logger& log4cplusLogger);
  virtual ~VyxLogger();

  VyxLogger(const VyxLogger&) = delete;
  VyxLogger& operator=(const VyxLogger&) = delete;

  // Ignores a null logger.
  static void writeToLogger(VyxLogger* logger, int severity, const std::string& message);

  void write(int severity, const std::string& message);

  void logTrace(const std::string& logMsg);
  void logDebug(const std::string& logMsg);
  void logInfo(const std::string& logMsg);
  void logWarn(const std::string& logMsg);
  void logError(const std::string& logMsg);
  void logFatal(const std::string& logMsg);

  void configure(const std::string& module_name);
  void setLogLevel(int level);
  void setLogLevelFromLog4CPlus(log4cplus::LogLevel level);

  int get_logLevel() const { return logLevel; }
  const std::string& get_mod_name() const { return mod_name; }
  const log4cplus::Logger& get_log4cplus_logger() const { return logger; }

  // Program name as used in the properties file name: the last path component, lower-cased.
  static std::string ProgramName(const char* applicationPath);

 private:
  void Init();
  void logAt(log4cplus::LogLevel level, const std::string& logMsg);

  log4cplus::Logger logger;
  std::string mod_name;
  int logLevel = 0;
  bool initializedWithin = false;
};

}  // namespace vyx

#endif
