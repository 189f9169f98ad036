/*
 * Writes log lines to a replaceable sink, or to stderr while none is set. RateLimitedLog sits in
 * front of writeLog() and lets a burst of lines through per interval, counting the rest.
 */
#include <quib/Log.h>
#include <quib/util/RateLimitedLog.h>

#include <exception>
#include <iostream>
#include <memory>

namespace tavo {
namespace quib {
namespace log {
namespace {

const char* name(Severity severity) {
  switch (severity) {
    case Severity::Debug:
      return "DEBUG";
    case Severity::Info:
      return "INFO";
    case Severity::Warn:
      return "WARN";
    case Severity::Error:
      break;
  }
  return "ERROR";
}

std::mutex& sinkMutex() {
  static std::mutex* mutex = new std::mutex;  // used by threads that may outlive static destruction
  return *mutex;
}

std::shared_ptr<Sink>& currentSink() {
  static auto* sink = new std::shared_ptr<Sink>;
  return *sink;
}

}  // namespace

void setSink(Sink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  currentSink() = sink ? std::make_shared<Sink>(std::move(sink)) : nullptr;
}

}  // namespace log

namespace util {

void writeLog(log::Severity severity, const std::string& text) {
  std::shared_ptr<log::Sink> sink;
  {
    std::lock_guard<std::mutex> lock(log::sinkMutex());
    sink = log::currentSink();
  }
  if (sink) {
    try {
      (*sink)(severity, text);
    } catch (...) {
    }
    return;
  }
  std::cerr << "quib " << log::name(severity) << ": " << text << std::endl;
}

bool RateLimitedLog::write(log::Severity severity, const std::string& text) {
  std::uint64_t heldBack = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = Clock::now();
    if (written_ == 0 || now - windowStart_ >= interval_) {
      windowStart_ = now;
      written_ = 0;
    }
    if (written_ >= burst_) {
      ++heldBack_;
      return false;
    }
    ++written_;
    // The count goes out with the next line written: after 5 refused lines it ends in "(5 similar
    // lines held back)".
    heldBack = heldBack_;
    heldBack_ = 0;
  }
  writeLog(severity, heldBack == 0 ? text : text + " (" + std::to_string(heldBack) + " similar lines held back)");
  return true;
}

// Call it only from within a catch handler: the bare throw ends the program when no exception is
// being handled.
void RateLimitedLog::writeCurrentException(const std::string& where) {
  std::string what = "unknown exception";
  try {
    throw;
  } catch (const std::exception& e) {
    what = e.what();
  } catch (...) {
  }
  write(log::Severity::Error, where + ": exception: " + what);
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
