/*
 * Registers a log sink that appends each line to a list under a mutex, so that a test can count,
 * await or print lines while other threads go on logging. The sink captures this, so the object
 * can be neither copied nor moved, and the destructor takes the sink out again. Waiting is polling
 * with count, which takes the lock anew on each try.
 */
#ifndef QUIB_OPCUA_TESTS_QUIB_LOG_LINES_H
#define QUIB_OPCUA_TESTS_QUIB_LOG_LINES_H

#include <quib/Log.h>

#include <vyx/testsupport/WaitUntil.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

// Collects the framework's log lines while it lives.
class QuibLogLines {
 public:
  QuibLogLines() {
    log::setSink([this](log::Severity, const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(text);
    });
  }
  // Sets no sink instead of an earlier one, so two collectors must not overlap in time.
  ~QuibLogLines() { log::setSink(nullptr); }
  QuibLogLines(const QuibLogLines&) = delete;
  QuibLogLines& operator=(const QuibLogLines&) = delete;

  // Lines that contain the text.
  int count(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A line counts once, however often the text occurs in it.
    return static_cast<int>(std::count_if(
        lines_.begin(), lines_.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }));
  }
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    return vyx::test::WaitUntil([&] { return count(text) > 0; }, timeout);
  }
  std::string dump() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string all;
    for (const std::string& line : lines_) {
      all += line + "\n";
    }
    return all;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
