/*
 * Holds the action that ends a registration and runs it at most once: on unregister(), destruction
 * or move assignment. Moving passes it on.
 */
#include <quib/rr/ListenerRegistration.h>

#include <utility>

namespace tavo {
namespace quib {
namespace rr {

ListenerRegistration::ListenerRegistration(std::function<void()> unregisterAction)
    : action_(std::move(unregisterAction)) {}

ListenerRegistration::~ListenerRegistration() { unregister(); }

ListenerRegistration::ListenerRegistration(ListenerRegistration&& other) noexcept : action_(std::move(other.action_)) {
  other.action_ = nullptr;
}

ListenerRegistration& ListenerRegistration::operator=(ListenerRegistration&& other) noexcept {
  if (this != &other) {
    unregister();
    action_ = std::move(other.action_);
    other.action_ = nullptr;
  }
  return *this;
}

// The member is emptied first, so an action that calls unregister() again finds nothing to run.
void ListenerRegistration::unregister() {
  std::function<void()> action;
  action.swap(action_);
  if (action) action();
}

}  // namespace rr
}  // namespace quib
}  // namespace tavo
