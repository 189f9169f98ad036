/*
 * Collects log4cplus events in memory so that tests can search, count and await them. The
 * constructor attaches an appender to the logger and the destructor detaches it. Events from any
 * thread are added under a mutex and wake the waiting threads. Most queries work on a copied
 * snapshot, while waitFor tests the live list under the lock.
 */
#include "vyx/testsupport/LogCapture.h"

#include <log4cplus/appender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/spi/loggingevent.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>

namespace vyx {
namespace test {

class LogCapture::Appender : public log4cplus::Appender {
 public:
  Appender() { setName(LOG4CPLUS_TEXT("vyx-test-capture")); }
  // log4cplus requires this call in the destructor of the derived class, because it ends in the
  // virtual close(), which the base destructor could no longer reach.
  ~Appender() override { destructorImpl(); }
  void close() override {}

  std::vector<CapturedLine> snapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }
  template <class Pred>
  bool waitUntil(std::chrono::milliseconds timeout, Pred pred) const {
    // The lock is released while waiting and held while pred runs, so pred must not call members
    // that lock the mutex again. A timeout returns the last result of pred.
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return pred(lines_); });
  }

 protected:
  void append(const log4cplus::spi::InternalLoggingEvent& event) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The thread id is taken here because append runs on the thread that logs.
      lines_.push_back({event.getLogLevel(), event.getMessage(), ::gettid()});
    }
    // Notified after the lock is released, so that a woken thread can take it at once.
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<CapturedLine> lines_;
};

LogCapture::LogCapture() : LogCapture(log4cplus::Logger::getRoot()) {}

LogCapture::LogCapture(const log4cplus::Logger& logger) : logger_(logger) {
  log4cplus::initialize();
  // sink_ is a plain pointer to the same object that appender_ owns, and is valid only as long as
  // appender_ holds it.
  sink_ = new Appender();
  appender_ = log4cplus::SharedAppenderPtr(sink_);
  logger_.addAppender(appender_);
}

LogCapture::~LogCapture() { logger_.removeAppender(appender_); }

std::vector<CapturedLine> LogCapture::lines() const { return sink_->snapshot(); }

std::vector<std::string> LogCapture::messages() const {
  std::vector<std::string> out;
  for (const auto& line : sink_->snapshot()) out.push_back(line.message);
  return out;
}

namespace {
int CountIn(const std::vector<CapturedLine>& lines, const std::string& text) {
  int n = 0;
  for (const auto& line : lines)
    if (line.message.find(text) != std::string::npos) ++n;
  return n;
}
}  // namespace

int LogCapture::count(const std::string& text) const { return CountIn(sink_->snapshot(), text); }

pid_t LogCapture::threadOf(const std::string& text) const {
  for (const auto& line : sink_->snapshot()) {
    if (line.message.find(text) != std::string::npos) return line.thread;
  }
  // Only the first matching line counts; 0 means none, as no thread has that id.
  return 0;
}

bool LogCapture::waitFor(const std::string& text, std::chrono::milliseconds timeout) const {
  // Lines captured before the call count too, so call clear() first to wait for a new one.
  return sink_->waitUntil(timeout, [&](const std::vector<CapturedLine>& lines) { return CountIn(lines, text) > 0; });
}

void LogCapture::clear() { sink_->clear(); }

std::string LogCapture::dump() const {
  std::ostringstream out;
  for (const auto& line : sink_->snapshot()) out << line.level << " " << line.message << "\n";
  return out.str();
}

}  // namespace test
}  // namespace vyx
