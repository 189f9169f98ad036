#ifndef QUIB_PS_SUBSCRIBER_H
#define QUIB_PS_SUBSCRIBER_H

#include <quib/ps/DataEvent.h>
#include <quib/ps/DataEventFilter.h>
#include <quib/ps/Subscription.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace tavo {
namespace quib {
namespace ps {

// A topic subscriber of value type T. Connects at creation (in the background) and receives
// only its own topic (exact match) and samples of T's type hash.
template <class T>
class Subscriber {
 public:
  using Listener = std::function<void(Subscriber<T>& subscriber, const DataEvent<T>& event)>;

  virtual ~Subscriber() = default;
  virtual std::shared_ptr<T> createDataEntity() = 0;
  // Delivers the events that pass the filter to the listener, on a framework thread (one at a
  // time per subscriber, events in arrival order). Each subscription keeps its own table of
  // instances (one per key) for CREATED/UPDATED/REMOVED. Samples wait for the listener in a
  // queue bounded in bytes; when the listener is slower than the publisher the oldest data is
  // dropped (never notices).
  virtual std::unique_ptr<Subscription> subscribeAsync(const DataEventFilter<T>& filter, Listener listener) = 0;
  // Samples dropped so far because the listener could not keep up.
  virtual std::uint64_t getDroppedCount() const { return 0; }
};

// A subscriber that keeps the most recent sample of every instance.
template <class T>
class MrvSubscriber {
 public:
  virtual ~MrvSubscriber() = default;
  virtual std::shared_ptr<T> createDataEntity() = 0;
  // The latest sample of the instance with key `key`, or null when none has arrived (or the
  // instance was disposed).
  virtual std::shared_ptr<T> getMostRecentValue(const T& key) = 0;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
