/*
 * Tells callbacks and waiting futures how a connection's session fares. State changes are made
 * under the mutex, while promises are completed after it is released and callbacks run on the
 * notifier. A future waits only while the session is neither active, closed nor refused.
 */
#include "util/ConnectionListeners.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/HandledFailure.h>

#include <algorithm>

namespace tavo {
namespace quib {
namespace util {

rr::ListenerRegistration ConnectionListeners::add(std::function<void(bool)> callback) {
  auto entry = std::make_shared<Listener>();
  entry->callback = std::move(callback);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    listeners_.push_back(entry);
  }
  // The registration holds the object weakly, so it may outlive it; then only the gate is closed.
  std::weak_ptr<ConnectionListeners> weak = shared_from_this();
  return rr::ListenerRegistration([weak, entry] {
    // The gate closes before the entry leaves the list, because a snapshot already posted may
    // still hold the entry.
    entry->gate.close();
    if (auto self = weak.lock()) {
      std::lock_guard<std::mutex> lock(self->mutex_);
      auto& list = self->listeners_;
      list.erase(std::remove(list.begin(), list.end(), entry), list.end());
    }
  });
}

future<void> ConnectionListeners::whenActive() {
  std::lock_guard<std::mutex> lock(mutex_);
  promise<void> p;
  auto f = p.get_future();
  // The checks and the push share one lock, so a state change cannot fall between them and leave a
  // waiter behind.
  if (active_) {
    p.set_value();
  } else if (closed_) {
    p.set_exception(failure<QuibException>(CONNECTION_CLOSED));
  } else if (refusal_) {
    p.set_exception(failure<RefusedException>(*refusal_));
  } else {
    waiters_.push_back(std::move(p));
  }
  return f;
}

// Without a reason this only clears the refusal; the waiters stay for the next attempt.
void ConnectionListeners::refused(const std::optional<std::string>& reason) {
  std::vector<promise<void>> waiters;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    refusal_ = reason;
    if (reason) {
      waiters.swap(waiters_);
    }
  }
  // Completed outside the lock, since code attached to a future may call back into this object.
  for (auto& w : waiters) {
    w.set_exception(failure<RefusedException>(*reason));
  }
}

void ConnectionListeners::activated() {
  std::vector<promise<void>> waiters;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = true;
    refusal_.reset();
    waiters.swap(waiters_);
  }
  for (auto& w : waiters) {
    w.set_value();
  }
  notify(true);
}

void ConnectionListeners::lost() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
  }
  notify(false);
}

// Posts no `false` to the callbacks, even if the session was active until now.
void ConnectionListeners::closed() {
  std::vector<promise<void>> waiters;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    active_ = false;
    closed_ = true;
    waiters.swap(waiters_);
  }
  for (auto& w : waiters) {
    w.set_exception(failure<QuibException>(CONNECTION_CLOSED));
  }
  notifier_.close();
}

void ConnectionListeners::notify(bool connected) {
  std::vector<std::shared_ptr<Listener>> snapshot;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The listeners are fixed at the time of the event, so one added later does not hear of it.
    snapshot = listeners_;
  }
  notifier_.post([snapshot, connected] {
    for (const auto& l : snapshot) {
      l->gate.run([&] { l->callback(connected); });
    }
  });
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
