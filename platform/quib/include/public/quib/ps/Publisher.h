#ifndef QUIB_PS_PUBLISHER_H
#define QUIB_PS_PUBLISHER_H

#include <cstdint>
#include <memory>

namespace tavo {
namespace quib {
namespace ps {

// Sends the samples of one instance (key) of a topic. Publishing never blocks: samples wait in
// a queue bounded in bytes, where data that does not fit pushes out the oldest queued data
// (subscriber too slow); notices (as the binding marks them) and disposals are never dropped.
// Thread-safe.
// Destroying it disposes the instance: subscribers get REMOVED. It may outlive its Publisher.
template <class T>
class InstancePublisher {
 public:
  virtual ~InstancePublisher() = default;
  // sourceTimestamp is passed to the subscribers as is; timeoutMs is accepted for
  // compatibility (rux never waits). The sample's key is replaced by the instance's.
  virtual void publish(double sourceTimestamp, const T& sample, std::int64_t timeoutMs = 0) = 0;
  void publish(double sourceTimestamp, const std::shared_ptr<T>& sample, std::int64_t timeoutMs = 0) {
    publish(sourceTimestamp, *sample, timeoutMs);
  }
  // A new empty value of the binding's implementation.
  virtual std::shared_ptr<T> createDataEntity() = 0;
  const std::shared_ptr<T>& getKey() const { return key_; }

 protected:
  explicit InstancePublisher(std::shared_ptr<T> key) : key_(std::move(key)) {}

 private:
  std::shared_ptr<T> key_;
};

// A topic publisher of value type T. Bound at creation (a port in use throws QuibException).
template <class T>
class Publisher {
 public:
  virtual ~Publisher() = default;
  // A new empty value of the binding's implementation.
  virtual std::shared_ptr<T> createDataEntity() = 0;
  // A publisher for the instance whose key `key` holds (only its key is used).
  virtual std::unique_ptr<InstancePublisher<T>> createInstancePublisher(const T& key) = 0;
  std::unique_ptr<InstancePublisher<T>> createInstancePublisher(const std::shared_ptr<T>& key) {
    return createInstancePublisher(*key);
  }
  // Samples dropped so far because a subscriber could not keep up.
  virtual std::uint64_t getDroppedCount() const { return 0; }
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
