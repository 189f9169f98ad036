/*
 * Checks how caught exceptions turn into log lines and texts, by logging into a captured logger
 * and comparing whole messages, module prefix included.
 */
#include "vyx/CaughtException.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "vyx/testsupport/TestLogger.h"

namespace {

using vyx::VyxLogger;

std::vector<std::string> Logged(const vyx::test::TestLogger& log) { return log.capture.messages(); }

TEST(CaughtException, LogsTheTextAndWhereItWasThrownAtTheSeverity) {
  vyx::test::TestLogger log;
  vyx::LogCaughtException(&log.logger, VyxLogger::VYX_WARN, std::runtime_error("disk full"),
                          "VyxConnectionManager: ReadIni()");
  // Text and place arrive as two messages, each with its own prefix; a line feed inside a single
  // message would come out as an escape.
  ASSERT_EQ(Logged(log), (std::vector<std::string>{"VYX_LOGGER - EXCEPTION: disk full",
                                                   "VYX_LOGGER - thrown in VyxConnectionManager: ReadIni()"}));
  for (const auto& line : log.capture.lines()) EXPECT_EQ(line.level, 30000);  // warn
}

TEST(CaughtException, WithoutAPlaceOnlyTheTextAndANullLoggerNothing) {
  vyx::test::TestLogger log;
  vyx::LogCaughtException(&log.logger, VyxLogger::VYX_ERROR, "broken", "");
  EXPECT_EQ(Logged(log), (std::vector<std::string>{"VYX_LOGGER - EXCEPTION: broken"}));
  EXPECT_EQ(log.capture.lines().at(0).level, 40000);
  vyx::LogCaughtException(nullptr, VyxLogger::VYX_ERROR, std::logic_error("x"), "here");
  // The count is still the one line from before, so the call with the null logger added nothing.
  EXPECT_EQ(Logged(log).size(), 1u);
}

TEST(CaughtException, TextOfTheExceptionBeingHandled) {
  EXPECT_EQ(vyx::ExceptionText(std::out_of_range("index")), "EXCEPTION: index");
  try {
    throw std::invalid_argument("bad value");
  } catch (...) {
    EXPECT_EQ(vyx::CurrentExceptionText(), "EXCEPTION: bad value");
  }
  try {
    // An int is not derived from std::exception, so there is no what() to take a text from.
    throw 42;
  } catch (...) {
    EXPECT_EQ(vyx::CurrentExceptionText(), "EXCEPTION: unknown");
  }
}

}  // namespace
