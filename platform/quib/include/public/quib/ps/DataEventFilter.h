#ifndef QUIB_PS_DATA_EVENT_FILTER_H
#define QUIB_PS_DATA_EVENT_FILTER_H

#include <quib/ps/DataEvent.h>

#include <memory>
#include <set>

namespace tavo {
namespace quib {
namespace ps {

// Which events a subscription delivers: only those of one instance (a key sample; none: all
// instances), of instances in one state (ANY: all) and of the listed events (empty: all).
template <class T>
class DataEventFilter {
 public:
  DataEventFilter() = default;
  DataEventFilter(std::shared_ptr<T> instance, InstanceState state, std::set<InstanceEvent> events)
      : instance_(std::move(instance)), state_(state), events_(std::move(events)) {}

  void setInstance(std::shared_ptr<T> instance) { instance_ = std::move(instance); }
  void setInstanceState(InstanceState state) { state_ = state; }
  void setInstanceEvents(std::set<InstanceEvent> events) { events_ = std::move(events); }

  const std::shared_ptr<T>& getInstance() const { return instance_; }
  InstanceState getInstanceState() const { return state_; }
  const std::set<InstanceEvent>& getInstanceEvents() const { return events_; }

  // Whether an event passes (the instance check is the subscriber's: it needs keyEquals).
  bool passes(InstanceState state, InstanceEvent event) const {
    if (state_ != ANY && state_ != state) return false;
    return events_.empty() || events_.count(event) > 0;
  }

 private:
  std::shared_ptr<T> instance_;
  InstanceState state_ = ANY;
  std::set<InstanceEvent> events_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
