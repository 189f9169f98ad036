#ifndef QUIB_RR_LISTENER_REGISTRATION_H
#define QUIB_RR_LISTENER_REGISTRATION_H

#include <functional>

namespace tavo {
namespace quib {
namespace rr {

// Called with true on each (re)connection and false on each loss, on a framework thread.
using ConnectionListener = std::function<void(bool connected)>;

// Handle of a registered connection listener (move-only). unregister(), the destructor and
// assigning another registration remove the listener; they wait for a call of it running
// on another thread, and return at once when called from inside the listener itself.
class ListenerRegistration {
 public:
  ListenerRegistration() = default;
  explicit ListenerRegistration(std::function<void()> unregisterAction);
  ~ListenerRegistration();
  ListenerRegistration(ListenerRegistration&& other) noexcept;
  ListenerRegistration& operator=(ListenerRegistration&& other) noexcept;
  ListenerRegistration(const ListenerRegistration&) = delete;
  ListenerRegistration& operator=(const ListenerRegistration&) = delete;

  void unregister();
  bool isRegistered() const { return static_cast<bool>(action_); }

 private:
  std::function<void()> action_;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
