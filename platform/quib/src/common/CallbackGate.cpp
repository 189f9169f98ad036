/*
 * Admits callbacks until the gate is closed. Each enter() that returns true needs a leave() on the
 * same thread, which wakes a waiting close().
 */
#include <quib/util/CallbackGate.h>

#include <algorithm>

namespace tavo {
namespace quib {
namespace util {

bool CallbackGate::enter() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  running_.push_back(std::this_thread::get_id());
  return true;
}

void CallbackGate::leave() {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(running_.begin(), running_.end(), std::this_thread::get_id());
  if (it != running_.end()) running_.erase(it);
  idle_.notify_all();
}

// Waits for other threads only, so a callback may close its own gate without deadlock; true means
// the caller is still inside one.
bool CallbackGate::close() {
  std::unique_lock<std::mutex> lock(mutex_);
  closed_ = true;
  const auto self = std::this_thread::get_id();
  idle_.wait(lock, [&] {
    return std::all_of(running_.begin(), running_.end(), [&](const std::thread::id& id) { return id == self; });
  });
  return !running_.empty();
}

bool CallbackGate::isClosed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
