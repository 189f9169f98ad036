#ifndef VYX_TESTSUPPORT_TEST_LOGGER_H
#define VYX_TESTSUPPORT_TEST_LOGGER_H

#include <log4cplus/logger.h>

#include "vyx/VyxLogger.h"
#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {

// A logger of its own per test, every level enabled and every line captured. The test
// program links the logger (vyx-logger-object).
struct TestLogger {
  TestLogger() : log4(MakeLogger()), logger(log4), capture(log4) {}

  static log4cplus::Logger MakeLogger() {
    log4cplus::Logger l = log4cplus::Logger::getInstance(UniqueName("test"));
    l.setLogLevel(0);
    return l;
  }

  log4cplus::Logger log4;
  VyxLogger logger;
  LogCapture capture;
};

}  // namespace test
}  // namespace vyx

#endif
