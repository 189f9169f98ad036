#ifndef QUIB_OPCUA_UTIL_CONNECTION_LISTENERS_H
#define QUIB_OPCUA_UTIL_CONNECTION_LISTENERS_H

#include <quib/Future.h>
#include <quib/rr/ListenerRegistration.h>
#include <quib/util/CallbackGate.h>
#include <quib/util/SerialExecutor.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

// What every request and waiter of a closed connection fails with (QuibException).
constexpr const char* CONNECTION_CLOSED = "BadConnectionClosed: connection closed";

// Who hears of a connection's session: callbacks (true on each activation, false on each loss
// after their registration, run on a notifier thread of their own so that a blocking callback
// delays nothing else) and the futures of asyncConnect. Thread-safe.
class ConnectionListeners : public std::enable_shared_from_this<ConnectionListeners> {
 public:
  rr::ListenerRegistration add(std::function<void(bool)> callback);
  // Ready once the session is active (at once when it is); failed once closed, and with
  // RefusedException while the server refuses the session.
  future<void> whenActive();
  // The server refuses the session for this reason (fails the futures waiting), or no longer.
  void refused(const std::optional<std::string>& reason);
  void activated();
  void lost();
  // Fails the futures waiting with "BadConnectionClosed: connection closed" and ends the
  // notifier thread once the calls posted have run.
  void closed();

 private:
  struct Listener {
    std::function<void(bool)> callback;
    CallbackGate gate;
  };
  void notify(bool connected);

  std::mutex mutex_;
  bool active_ = false;
  bool closed_ = false;
  std::optional<std::string> refusal_;
  std::vector<promise<void>> waiters_;
  std::vector<std::shared_ptr<Listener>> listeners_;
  SerialExecutor notifier_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
