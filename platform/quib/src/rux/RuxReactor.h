#ifndef QUIB_RUX_RUX_REACTOR_H
#define QUIB_RUX_RUX_REACTOR_H

#include <quib/util/LoopThread.h>

#include <zmq.hpp>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace rux_detail {

// A party of the reactor: owns sockets that only the reactor's thread touches once added.
class IoHandler {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~IoHandler() = default;

  // Reactor thread, when added: the sockets to watch for input.
  virtual std::vector<zmq::socket_t*> sockets() = 0;
  // Reactor thread, when a socket has input, after wake() or when the time it returned last
  // has come: does what can be done without waiting; returns when to be called again at the
  // latest.
  virtual Clock::time_point service(Clock::time_point now) = 0;
  // Once, right before detach(), when the reactor's loop ended on an error (its ZeroMQ context
  // terminated, a failed poll): why it ended, which pending and later work fails with. On the
  // reactor thread, or on the adding thread for a handler added after the end.
  virtual void ended(const std::string& /*reason*/) {}
  // Reactor thread, once, when removed (or when the reactor ends): ends what is pending and
  // closes the sockets.
  virtual void detach() = 0;

 private:
  friend class Reactor;
  std::atomic<bool> woken_{false};
};

// One I/O thread per middleware (a util::LoopThread) that polls the sockets of all its handlers
// (client connections, subscriber endpoints) and services them; the thread starts with the
// reactor. Its loop ends by the rule of every I/O loop (see endsLoop): then every handler is
// told why (IoHandler::ended) and detached. Thread-safe.
class Reactor {
 public:
  Reactor();
  ~Reactor();  // detaches the handlers left, ends the thread (in the background when on it)
  Reactor(const Reactor&) = delete;
  Reactor& operator=(const Reactor&) = delete;

  void add(std::shared_ptr<IoHandler> handler);
  // Services the handler on the next pass.
  void wake(IoHandler& handler);
  // Detaches the handler; returns once it is detached and the reactor holds it no more (so it
  // ends with the caller's references), except on the reactor thread (where it is detached,
  // and let go of, after the handler being serviced returns).
  void remove(const std::shared_ptr<IoHandler>& handler);
  bool isCurrentThread() const;

  class Core;

 private:
  std::shared_ptr<Core> core_;
  util::LoopThread thread_;
};

}  // namespace rux_detail
}  // namespace quib
}  // namespace tavo

#endif
