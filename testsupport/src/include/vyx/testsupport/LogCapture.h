#ifndef VYX_TESTSUPPORT_LOG_CAPTURE_H
#define VYX_TESTSUPPORT_LOG_CAPTURE_H

#include <log4cplus/logger.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace vyx {
namespace test {

struct CapturedLine {
  int level;            // log4cplus level (10000 debug ... 50000 fatal, 0 trace)
  std::string message;  // the logged text, e.g. "VyxBroker - hello"
  pid_t thread = 0;     // the kernel's id of the thread that logged it
};

// Attaches an appender to a log4cplus logger (the root logger by default) and keeps every
// line logged through it, for assertions on the system's fixed log texts.
class LogCapture {
 public:
  LogCapture();
  explicit LogCapture(const log4cplus::Logger& logger);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<CapturedLine> lines() const;
  std::vector<std::string> messages() const;
  // Number of captured lines whose message contains the text.
  int count(const std::string& text) const;
  bool contains(const std::string& text) const { return count(text) > 0; }
  // The thread that logged the first line containing the text; 0 for none.
  pid_t threadOf(const std::string& text) const;
  // Waits until a line containing the text arrives (lines logged by other threads).
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  void clear();
  // All captured messages, one per line, for failure output.
  std::string dump() const;

 private:
  class Appender;
  log4cplus::Logger logger_;
  log4cplus::SharedAppenderPtr appender_;
  Appender* sink_;
};

}  // namespace test
}  // namespace vyx

#endif
