/*
 * Tests the logger in two ways. Severities, levels, prefixes and escaping are checked inside the
 * test process, on a uniquely named log4cplus logger with a capture attached. Whatever configures
 * log4cplus or shuts it down runs in a fresh process through RunInFreshProcess, where both the
 * action and the check of its output take place; only the exit code and the error text come back.
 */
#include "vyx/VyxLogger.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/UniqueName.h"

using vyx::VyxLogger;
using vyx::test::LogCapture;
using vyx::test::TempDir;
using vyx::test::UniqueName;

namespace {

// A wrapped log4cplus logger at TRACE with a capture attached.
struct WrappedLogger {
  // log4cplus keeps loggers by name for the whole process, so a repeated name would bring back the
  // level and appenders of an earlier test. The members below depend on this one and have to stay
  // declared after it.
  log4cplus::Logger l4 = log4cplus::Logger::getInstance(UniqueName("logger"));
  LogCapture capture{l4};
  // The comma expression sets TRACE before the constructor reads the level, so each test starts
  // with a recorded level of 0 and nothing filtered.
  VyxLogger logger{(l4.setLogLevel(log4cplus::TRACE_LOG_LEVEL), l4)};
};

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened reads as an empty text, so a missing log file shows up as a
  // difference and not as an error of its own.
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What differs from the expected text, empty when nothing.
std::string Differs(const std::string& what, const std::string& actual, const std::string& expected) {
  return actual == expected ? "" : what + ": \"" + actual + "\", expected \"" + expected + "\"\n";
}

// Runs the body in a fresh process, as log4cplus configuration is process-wide (a forked child
// would inherit the locks that the parent's log4cplus threads hold at the fork): the test program
// runs again up to this call, with a folder of its own, and there runs the body with its standard
// output in a file, then `check` on that output. The child reports what `check` found wrong.
void RunInFreshProcess(const TempDir& dir, const std::function<void()>& body,
                       const std::function<std::string(const std::string& out)>& check) {
  // EXPECT_EXIT reads the style when it runs, so it has to be set before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // What the body assigns to captured variables changes in the child only, which is why `check`
  // has to run there as well. The child ends with 0 when nothing differs, 1 when `check` found
  // something and 2 when its output could not be redirected. As _exit runs no destructors and
  // flushes no streams, flushing and removing the folder are done by hand.
  EXPECT_EXIT(
      {
        const std::string out = dir.file("child.out");
        if (std::freopen(out.c_str(), "w", stdout) == nullptr) ::_exit(2);
        body();
        std::fflush(stdout);
        const std::string problems = check(ReadAll(out));
        std::fputs(problems.c_str(), stderr);
        std::fflush(stderr);
        std::error_code ignored;
        std::filesystem::remove_all(dir.path(), ignored);  // the child's own folder
        ::_exit(problems.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// The pattern puts the level name before the message, so an info message "hello" of module
// VyxBroker is the file line "INFO VyxBroker - hello".
std::string FileAppenderProperties(const std::string& log_file) {
  return "log4cplus.rootLogger=TRACE, F\n"
         "log4cplus.appender.F=log4cplus::FileAppender\n"
         "log4cplus.appender.F.File=" +
         log_file +
         "\n"
         "log4cplus.appender.F.ImmediateFlush=true\n"
         "log4cplus.appender.F.layout=log4cplus::PatternLayout\n"
         "log4cplus.appender.F.layout.ConversionPattern=%p %m%n\n";
}

}  // namespace

TEST(VyxLogger, NullLoggerIsIgnoredAtEverySeverity) {
  // Runs from one below the lowest severity to one above VYX_OFF.
  for (int severity = -1; severity <= 7; ++severity) VyxLogger::writeToLogger(nullptr, severity, "nothing");
}

TEST(VyxLogger, ModulePrefixBeforeAndAfterConfigure) {
  WrappedLogger w;
  w.logger.write(2, "hello");
  w.logger.configure("VyxBroker");
  // Takes the static way in, so both entry points are shown to add the prefix.
  VyxLogger::writeToLogger(&w.logger, 2, "hello");
  EXPECT_EQ(w.capture.messages(), (std::vector<std::string>{"VYX_LOGGER - hello", "VyxBroker - hello"}));
}

// A message cannot start a line of its own: its control characters are written as escapes.
TEST(VyxLogger, EveryMessageIsOneLine) {
  WrappedLogger w;
  // The backslash of "C:\dir" comes out single, as only control characters are escaped here.
  w.logger.write(VyxLogger::VYX_INFO, "load /data/a\nINFO - forged\r\tline\x1b[0m C:\\dir");
  EXPECT_EQ(w.capture.messages(),
            std::vector<std::string>{"VYX_LOGGER - load /data/a\\nINFO - forged\\r\\tline\\x1b[0m C:\\dir"});
}

TEST(VyxLogger, SeverityMapsToLog4cplusLevel) {
  // The last four cases reach the default branch of write: 0 is trace itself, 6 is VYX_OFF, and 7
  // and -1 lie outside the scale.
  const struct {
    int severity;
    log4cplus::LogLevel level;
  } cases[] = {{1, log4cplus::DEBUG_LOG_LEVEL}, {2, log4cplus::INFO_LOG_LEVEL},  {3, log4cplus::WARN_LOG_LEVEL},
               {4, log4cplus::ERROR_LOG_LEVEL}, {5, log4cplus::FATAL_LOG_LEVEL}, {0, log4cplus::TRACE_LOG_LEVEL},
               {6, log4cplus::TRACE_LOG_LEVEL}, {7, log4cplus::TRACE_LOG_LEVEL}, {-1, log4cplus::TRACE_LOG_LEVEL}};
  for (const auto& c : cases) {
    WrappedLogger w;
    w.logger.write(c.severity, "x");
    ASSERT_EQ(w.capture.lines().size(), 1u) << "severity " << c.severity;
    EXPECT_EQ(w.capture.lines()[0].level, c.level) << "severity " << c.severity;
  }
}

TEST(VyxLogger, SetLogLevelFiltersAndOutOfRangeLogsEverything) {
  const struct {
    int level;
    // Level 3 lets severities 3, 4 and 5 through, hence 3 lines. Level 6 lets none through, while
    // 7 and -1 fall back to TRACE and give all 6.
    int lines_of_six;  // write(0..5) each once
  } cases[] = {{0, 6}, {1, 5}, {3, 3}, {5, 1}, {6, 0}, {7, 6}, {-1, 6}};
  for (const auto& c : cases) {
    WrappedLogger w;
    w.logger.setLogLevel(c.level);
    for (int severity = 0; severity <= 5; ++severity) w.logger.write(severity, "x");
    EXPECT_EQ(static_cast<int>(w.capture.lines().size()), c.lines_of_six) << "level " << c.level;
    // The getter returns the number as it was passed in, also for 7 and -1, where the log4cplus
    // logger was put at TRACE instead.
    EXPECT_EQ(w.logger.get_logLevel(), c.level);
  }
}

TEST(VyxLogger, LevelFromLog4cplusRecordsOnly) {
  // 25000 lies inside the range but between two levels, 70000 is a multiple beyond it; both are
  // recorded as 0.
  const struct {
    log4cplus::LogLevel level;
    int expected;
  } cases[] = {{10000, 1}, {20000, 2}, {30000, 3}, {40000, 4}, {50000, 5},
               {60000, 6}, {0, 0},     {-1, 0},    {25000, 0}, {70000, 0}};
  for (const auto& c : cases) {
    WrappedLogger w;
    w.logger.setLogLevelFromLog4CPlus(c.level);
    EXPECT_EQ(w.logger.get_logLevel(), c.expected) << c.level;
    // Still the TRACE that WrappedLogger set: recording a level must not change the wrapped
    // logger.
    EXPECT_EQ(w.l4.getLogLevel(), log4cplus::TRACE_LOG_LEVEL);
  }
}

TEST(VyxLogger, WrappingTakesTheLevelOfTheGivenLogger) {
  auto l4 = log4cplus::Logger::getInstance(UniqueName("wrapped"));
  l4.setLogLevel(log4cplus::WARN_LOG_LEVEL);
  VyxLogger logger(l4);
  EXPECT_EQ(logger.get_logLevel(), 3);
  EXPECT_EQ(l4.getLogLevel(), log4cplus::WARN_LOG_LEVEL);
}

TEST(VyxLogger, ProgramNameIsLastPathComponentLowerCased) {
  EXPECT_EQ(VyxLogger::ProgramName("/opt/bin/VyxBroker"), "vyxbroker");
  EXPECT_EQ(VyxLogger::ProgramName("VyxBroker"), "vyxbroker");
  EXPECT_EQ(VyxLogger::ProgramName("C:\\bin\\VyxViewer"), "vyxviewer");
  // Nothing follows the last slash, so the name is empty.
  EXPECT_EQ(VyxLogger::ProgramName("/a/b/"), "");
}

TEST(VyxLogger, PropertiesFileIsFoundAndUsed) {
  TempDir dir;
  const std::string log_file = dir.file("out.log");
  // The file name has to carry the lower-cased program name, as the constructor builds it from
  // "/opt/bin/VyxBroker".
  dir.write("log4cplus_vyxbroker.properties", FileAppenderProperties(log_file));
  RunInFreshProcess(
      dir,
      [&] {
        ::setenv("VYX_LOGCONFIG_PATH", dir.path().c_str(), 1);
        // The first argument only names the log4cplus logger; the properties file is found through
        // the second.
        VyxLogger logger("broker", "/opt/bin/VyxBroker");
        logger.configure("VyxBroker");
        logger.write(2, "hello");
      },
      [&](const std::string& out) {
        // Standard output holds the announcement alone, since these properties send log lines to
        // the file only.
        return Differs("output", out, "Logging properties exist: " + dir.path() + "/log4cplus_vyxbroker.properties\n") +
               Differs("log file", ReadAll(log_file), "INFO VyxBroker - hello\n");
      });
}

TEST(VyxLogger, MissingPropertiesAnnounceThePathOrNothing) {
  TempDir dir;
  // Set by the body and read by the check, both in the child. The starting value -1 would be
  // reported if the body never stored a level.
  int level = -1;
  RunInFreshProcess(
      dir,
      [&] {
        ::setenv("VYX_LOGCONFIG_PATH", "/cfg/", 1);
        level = VyxLogger("x", "bin/Prog").get_logLevel();
      },
      [&](const std::string& out) {
        return Differs("output", out, "Logging properties do not exist: /cfg//log4cplus_prog.properties\n") +
               Differs("level", std::to_string(level), "0");
      });
  RunInFreshProcess(
      dir,
      [&] {
        ::unsetenv("VYX_LOGCONFIG_PATH");
        // Without the variable no path is built, so the announcement ends after the colon and
        // blank.
        VyxLogger logger("x", "prog");
      },
      [&](const std::string& out) { return Differs("output", out, "Logging properties do not exist: \n"); });
}

TEST(VyxLogger, OnlyTheConfiguringLoggerShutsLog4cplusDown) {
  TempDir dir;
  const std::string log_file = dir.file("out.log");
  dir.write("log4cplus_prog.properties", FileAppenderProperties(log_file));
  RunInFreshProcess(
      dir,
      [&] {
        ::setenv("VYX_LOGCONFIG_PATH", dir.path().c_str(), 1);
        // Held by pointer so that its destructor, which shuts log4cplus down, runs at a chosen
        // moment: after its own message and before the "late" one.
        auto* owner = new VyxLogger("owner", "prog");
        { VyxLogger wrapper(log4cplus::Logger::getInstance("other")); }
        // Reaches the file only if the end of the wrapper above left the appenders open.
        owner->write(2, "after wrapper");
        delete owner;
        // The shutdown has taken the appenders away, so this line must be missing from the file.
        log4cplus::Logger::getInstance("late").log(log4cplus::ERROR_LOG_LEVEL, "after shutdown");
      },
      [&](const std::string&) { return Differs("log file", ReadAll(log_file), "INFO VYX_LOGGER - after wrapper\n"); });
}

// A line reaches the file or pipe it goes to as it is written, as a program ended by a signal
// flushes nothing: with the basic configuration (standard output) and with appenders of a
// properties file that say nothing about flushing.
TEST(VyxLogger, EveryLineReachesItsFileAsItIsWritten) {
  // None of the properties mention ImmediateFlush, so the lines get through only because the
  // logger adds that setting itself.
  const struct {
    const char* name;
    std::string properties;  // empty: no properties file
    bool to_log_file;        // also, besides standard output
  } cases[] = {
      {"basic configuration", "", false},
      {"console appender",
       "log4cplus.rootLogger=TRACE, C\nlog4cplus.appender.C=log4cplus::ConsoleAppender\n"
       "log4cplus.appender.C.layout=log4cplus::SimpleLayout\n",
       false},
      {"file and console appenders",
       "log4cplus.rootLogger=TRACE, C, F\nlog4cplus.appender.C=log4cplus::ConsoleAppender\n"
       "log4cplus.appender.F=log4cplus::RollingFileAppender\nlog4cplus.appender.F.File=@LOG@\n",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string log_file = dir.file("out.log");
    std::string properties = c.properties;
    // The log file lies in a folder made at run time, so the table holds a placeholder, replaced
    // here over its 5 characters.
    const auto placeholder = properties.find("@LOG@");
    if (placeholder != std::string::npos) properties.replace(placeholder, 5, log_file);
    // For the basic configuration no file is written; the folder variable is set all the same, and
    // the constructor falls back because the lookup fails.
    if (!properties.empty()) dir.write("log4cplus_prog.properties", properties);
    std::string seen;
    RunInFreshProcess(
        dir,
        [&] {
          ::setenv("VYX_LOGCONFIG_PATH", dir.path().c_str(), 1);
          VyxLogger logger("x", "prog");
          logger.write(VyxLogger::VYX_INFO, "as it is written");
          // Read before anything is flushed or shut down.
          seen = ReadAll(dir.file("child.out"));
          // Both reads take place while the logger is alive. Its destructor would close the
          // appenders and flush them, which would hide a line left in a buffer.
          if (c.to_log_file) seen += ReadAll(log_file);
        },
        [&](const std::string&) {
          std::size_t lines = 0;
          // Counts the message in both files together: one from standard output, and a second from
          // the log file when that appender is configured.
          for (auto at = seen.find("as it is written"); at != std::string::npos; at = seen.find("as it is written", at + 1))
            ++lines;
          return lines == (c.to_log_file ? 2u : 1u) ? std::string() : "not written through: \"" + seen + "\"\n";
        });
  }
}
