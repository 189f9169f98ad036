#ifndef QUIB_PS_DATA_EVENT_H
#define QUIB_PS_DATA_EVENT_H

#include <cstdint>
#include <memory>

namespace tavo {
namespace quib {
namespace ps {

enum InstanceState : std::int32_t { ALIVE = 0, NOT_ALIVE = 1, ANY = 2 };
enum InstanceEvent : std::int32_t { CREATED = 0, UPDATED = 1, REMOVED = 2 };

// One delivery to a subscription's listener. CREATED: first sample of an instance (key) seen
// by the subscription; UPDATED: a later one; REMOVED: the publisher disposed the instance
// (no valid data; getData() holds the key). Each delivered sample is a fresh object that the
// framework never changes afterwards.
template <class T>
class DataEvent {
 public:
  DataEvent(std::shared_ptr<T> data, bool validData, InstanceState state, InstanceEvent event, double sourceTimestamp,
            std::uint64_t sequence = 0)
      : data_(std::move(data)),
        valid_(validData),
        state_(state),
        event_(event),
        timestamp_(sourceTimestamp),
        sequence_(sequence) {}

  bool hasValidData() const { return valid_ && data_ != nullptr; }
  const std::shared_ptr<T>& getData() const { return data_; }
  InstanceState getInstanceState() const { return state_; }
  InstanceEvent getInstanceEvent() const { return event_; }
  // The timestamp the publisher passed to publish().
  double getSourceTimestamp() const { return timestamp_; }
  // Publisher's running number of the sample (gaps mean dropped samples).
  std::uint64_t getSequence() const { return sequence_; }

 private:
  std::shared_ptr<T> data_;
  bool valid_;
  InstanceState state_;
  InstanceEvent event_;
  double timestamp_;
  std::uint64_t sequence_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
