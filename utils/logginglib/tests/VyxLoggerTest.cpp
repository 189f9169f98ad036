#include "vyx/VyxLogger.h"

#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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
  log4cplus::Logger l4 = log4cplus::Logger::getInstance(UniqueName("logger"));
  LogCapture capture{l4};
  VyxLogger logger{(l4.setLogLevel(log4cplus::TRACE_LOG_LEVEL), l4)};
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A child forked from a process with other threads (ThreadSanitizer's runtime has its own) may
// hang on a lock held at the fork; ThreadSanitizer does not support work in such a child.
#if defined(__SANITIZE_THREAD__)
#define SKIP_FORKED_CHILD_UNDER_TSAN() GTEST_SKIP() << "forked child under ThreadSanitizer"
#else
#define SKIP_FORKED_CHILD_UNDER_TSAN() static_cast<void>(0)
#endif

// Runs the body in a child process (log4cplus configuration is process-wide) and returns
// what it wrote on standard output. Fails the test when the child does not exit with 0.
std::string RunInChild(const TempDir& dir, const std::function<void()>& body) {
  const std::string out = dir.file("child.out");
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (std::freopen(out.c_str(), "w", stdout) == nullptr) ::_exit(2);
    body();
    std::fflush(stdout);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return ReadAll(out);
}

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
  for (int severity = -1; severity <= 7; ++severity) VyxLogger::writeToLogger(nullptr, severity, "nothing");
}

TEST(VyxLogger, ModulePrefixBeforeAndAfterConfigure) {
  WrappedLogger w;
  w.logger.write(2, "hello");
  w.logger.configure("VyxBroker");
  VyxLogger::writeToLogger(&w.logger, 2, "hello");
  EXPECT_EQ(w.capture.messages(), (std::vector<std::string>{"VYX_LOGGER - hello", "VyxBroker - hello"}));
}

// A message cannot start a line of its own: its control characters are written as escapes.
TEST(VyxLogger, EveryMessageIsOneLine) {
  WrappedLogger w;
  w.logger.write(VyxLogger::VYX_INFO, "load /data/a\nINFO - forged\r\tline\x1b[0m C:\\dir");
  EXPECT_EQ(w.capture.messages(),
            std::vector<std::string>{"VYX_LOGGER - load /data/a\\nINFO - forged\\r\\tline\\x1b[0m C:\\dir"});
}

TEST(VyxLogger, SeverityMapsToLog4cplusLevel) {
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
    int lines_of_six;  // write(0..5) each once
  } cases[] = {{0, 6}, {1, 5}, {3, 3}, {5, 1}, {6, 0}, {7, 6}, {-1, 6}};
  for (const auto& c : cases) {
    WrappedLogger w;
    w.logger.setLogLevel(c.level);
    for (int severity = 0; severity <= 5; ++severity) w.logger.write(severity, "x");
    EXPECT_EQ(static_cast<int>(w.capture.lines().size()), c.lines_of_six) << "level " << c.level;
    EXPECT_EQ(w.logger.get_logLevel(), c.level);
  }
}

TEST(VyxLogger, LevelFromLog4cplusRecordsOnly) {
  const struct {
    log4cplus::LogLevel level;
    int expected;
  } cases[] = {{10000, 1}, {20000, 2}, {30000, 3}, {40000, 4}, {50000, 5},
               {60000, 6}, {0, 0},     {-1, 0},    {25000, 0}, {70000, 0}};
  for (const auto& c : cases) {
    WrappedLogger w;
    w.logger.setLogLevelFromLog4CPlus(c.level);
    EXPECT_EQ(w.logger.get_logLevel(), c.expected) << c.level;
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
  EXPECT_EQ(VyxLogger::ProgramName("/a/b/"), "");
}

TEST(VyxLogger, PropertiesFileIsFoundAndUsed) {
  SKIP_FORKED_CHILD_UNDER_TSAN();
  TempDir dir;
  const std::string log_file = dir.file("out.log");
  dir.write("log4cplus_vyxbroker.properties", FileAppenderProperties(log_file));
  const std::string out = RunInChild(dir, [&] {
    ::setenv("VYX_LOGCONFIG_PATH", dir.path().c_str(), 1);
    VyxLogger logger("broker", "/opt/bin/VyxBroker");
    logger.configure("VyxBroker");
    logger.write(2, "hello");
  });
  EXPECT_EQ(out, "Logging properties exist: " + dir.path() + "/log4cplus_vyxbroker.properties\n");
  EXPECT_EQ(ReadAll(log_file), "INFO VyxBroker - hello\n");
}

TEST(VyxLogger, MissingPropertiesAnnounceThePathOrNothing) {
  SKIP_FORKED_CHILD_UNDER_TSAN();
  TempDir dir;
  EXPECT_EQ(RunInChild(dir,
                       [&] {
                         ::setenv("VYX_LOGCONFIG_PATH", "/cfg/", 1);
                         VyxLogger logger("x", "bin/Prog");
                         EXPECT_EQ(logger.get_logLevel(), 0);
                       }),
            "Logging properties do not exist: /cfg//log4cplus_prog.properties\n");
  const std::string out = RunInChild(dir, [&] {
    ::unsetenv("VYX_LOGCONFIG_PATH");
    VyxLogger logger("x", "prog");
  });
  EXPECT_EQ(out, "Logging properties do not exist: \n");
}

TEST(VyxLogger, OnlyTheConfiguringLoggerShutsLog4cplusDown) {
  SKIP_FORKED_CHILD_UNDER_TSAN();
  TempDir dir;
  const std::string log_file = dir.file("out.log");
  dir.write("log4cplus_prog.properties", FileAppenderProperties(log_file));
  RunInChild(dir, [&] {
    ::setenv("VYX_LOGCONFIG_PATH", dir.path().c_str(), 1);
    auto* owner = new VyxLogger("owner", "prog");
    { VyxLogger wrapper(log4cplus::Logger::getInstance("other")); }
    owner->write(2, "after wrapper");
    delete owner;
    log4cplus::Logger::getInstance("late").log(log4cplus::ERROR_LOG_LEVEL, "after shutdown");
  });
  EXPECT_EQ(ReadAll(log_file), "INFO VYX_LOGGER - after wrapper\n");
}
