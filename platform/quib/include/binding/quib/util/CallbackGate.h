#ifndef QUIB_UTIL_CALLBACK_GATE_H
#define QUIB_UTIL_CALLBACK_GATE_H

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

// Guards calls of a user callback against its withdrawal: once close() has returned, no
// call runs (or starts) any more, except one on the very thread that called close() (a
// callback withdrawing itself returns at once instead of waiting for itself).
class CallbackGate {
 public:
  // Runs fn() unless the gate is closed; false when it was not run.
  template <class F>
  bool run(F&& fn) {
    if (!enter()) return false;
    struct Leave {
      CallbackGate* gate;
      ~Leave() { gate->leave(); }
    } leave{this};
    fn();
    return true;
  }
  // True when called from within a call on this thread (which goes on): what the callback
  // holds must then stay until that call returns.
  bool close();
  bool isClosed() const;

 private:
  bool enter();
  void leave();

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  bool closed_ = false;
  std::vector<std::thread::id> running_;  // threads inside a call
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
