#ifndef QUIB_TESTS_TEST_SUPPORT_H
#define QUIB_TESTS_TEST_SUPPORT_H

// Helpers of the framework's tests: a scripted Echo service, URIs on free loopback ports, the
// framework's log lines and waiting for conditions.

#include "QuibTestInterface.h"

#include <quib/Log.h>
#include <quib/Quib.hpp>
#include <vyx/testsupport/Loopback.h>

#include <boost/throw_exception.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quibtest {

// Waits until the predicate holds (true) or the time is up (false).
inline bool waitUntil(const std::function<bool()>& predicate,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Collects the framework's log lines while it lives.
class LogLines {
 public:
  LogLines() {
    tavo::quib::log::setSink([this](tavo::quib::log::Severity, const std::string& text) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(text);
    });
  }
  ~LogLines() { tavo::quib::log::setSink(nullptr); }
  bool contains(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& line : lines_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

inline std::string rrUri(int port, const std::string& path = "") {
  return "rux.rr://127.0.0.1:" + std::to_string(port) + path;
}
inline std::string psUri(int port, const std::string& topic) {
  return "rux.ps://127.0.0.1:" + std::to_string(port) + "/" + topic;
}

inline std::shared_ptr<tavo::quib::Quib> ruxQuib() {
  return tavo::quib::loadQuibForUri("rux.rr://127.0.0.1:1", {})->getQuib(network::uri("rux.rr://127.0.0.1:1"));
}

// Echo service scripted by its arguments:
//   Echo("block:<tag>")  blocks the serving thread until release(tag);
//   Echo("hold:<tag>")   returns a future that release(tag) fulfils;
//   Echo(other)          returns the text;
//   Record(tag)          appends the tag to log();
//   Fail(1)  future holds QuibException "failed on purpose";
//   Fail(2)  the call itself throws std::runtime_error "thrown on purpose";
//   Fail(3)  future holds an exception that is no std::exception;
//   Fail(other) returns the kind.
// Every Echo logs "start:<text>" and "end:<text>".
class ScriptedEcho : public AsyncEcho {
 public:
  tavo::quib::future<std::string> Echo(const std::string& text) override {
    append("start:" + text);
    if (text.rfind("block:", 0) == 0) {
      std::unique_lock<std::mutex> lock(mutex_);
      released_.wait(lock, [&] { return releasedAll_ || releasedTags_.count(text.substr(6)) > 0; });
      lock.unlock();
    } else if (text.rfind("hold:", 0) == 0) {
      std::lock_guard<std::mutex> lock(mutex_);
      auto& p = held_[text.substr(5)];
      log_.push_back("end:" + text);
      return p.get_future();
    }
    append("end:" + text);
    return tavo::quib::makeReadyFuture(text);
  }
  tavo::quib::future<void> Record(const std::string& tag) override {
    append(tag);
    return tavo::quib::makeReadyFuture();
  }
  tavo::quib::future<std::int32_t> Fail(std::int32_t kind) override {
    switch (kind) {
      case 1:
        return tavo::quib::makeExceptionalFuture<std::int32_t>(tavo::quib::QuibException("failed on purpose"));
      case 2:
        throw std::runtime_error("thrown on purpose");
      case 3: {
        tavo::quib::promise<std::int32_t> p;
        struct NotStandard {};
        p.set_exception(boost::copy_exception(NotStandard{}));
        return p.get_future();
      }
      default:
        return tavo::quib::makeReadyFuture<std::int32_t>(kind);
    }
  }

  void release(const std::string& tag) {
    std::lock_guard<std::mutex> lock(mutex_);
    releasedTags_[tag] = true;
    released_.notify_all();
    auto it = held_.find(tag);
    if (it != held_.end()) {
      it->second.set_value("held " + tag);
      held_.erase(it);
    }
  }
  // Releases every blocked call, now and later.
  void releaseAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    releasedAll_ = true;
    released_.notify_all();
  }
  std::vector<std::string> log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
  }
  bool logged(const std::string& entry) const {
    for (const auto& e : log()) {
      if (e == entry) return true;
    }
    return false;
  }

 private:
  void append(const std::string& entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.push_back(entry);
  }

  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::map<std::string, bool> releasedTags_;
  bool releasedAll_ = false;
  std::map<std::string, tavo::quib::promise<std::string>> held_;
  std::vector<std::string> log_;
};

// A ScriptedEcho served at rux.rr://127.0.0.1:<port>/svc/Echo while the object lives; blocked
// calls are released when it ends.
struct EchoServer {
  explicit EchoServer(const tavo::quib::QuibProperties& properties = {})
      : port(vyx::test::FreePort()),
        server(
            ruxQuib()->createServer(network::uri(rrUri(port, "/svc")), tavo::quib::rr::qos::QoS::DEFAULT, properties)),
        service(std::make_shared<ScriptedEcho>()) {
    server->registerService<AsyncEcho>("Echo", service);
  }
  ~EchoServer() { service->releaseAll(); }

  // A connected client of the service.
  template <class I>
  std::unique_ptr<I> client(std::int64_t replyTimeMs) {
    auto c = ruxQuib()->getClient<I>(network::uri(rrUri(port, "/svc/Echo")),
                                     {tavo::quib::rr::qos::ReplyTime(replyTimeMs)}, {});
    if (c->asyncConnect().wait_for(boost::chrono::seconds(20)) != boost::future_status::ready) {
      throw std::runtime_error("client did not connect");
    }
    return c;
  }

  int port;
  std::unique_ptr<tavo::quib::rr::Server> server;
  std::shared_ptr<ScriptedEcho> service;
};

}  // namespace quibtest

#endif
