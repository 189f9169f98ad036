#ifndef QUIB_PS_PUBLISHER_H
#define QUIB_PS_PUBLISHER_H

#include <cstdint>
#include <memory>

namespace tavo {
namespace quib {
namespace ps {

// Sends the samples of one instance (key) of a topic. Thread-safe; it may outlive its
// Publisher. What holds depends on the binding:
//   rux (ZeroMQ): publishing never blocks: samples wait in a queue bounded in bytes, where data
//     that does not fit pushes out the oldest queued data (subscriber too slow); notices (as
//     the binding marks them) and disposals are never dropped. A sample whose key differs from
//     the instance's throws QuibException. Destroying it disposes the instance: subscribers
//     get REMOVED.
//   OPC UA: a topic is a set of server nodes holding one value. Each publish writes the sample
//     as given (its key is not checked); destroying it disposes nothing, and subscribers never
//     get REMOVED.
template <class T>
class InstancePublisher {
 public:
  virtual ~InstancePublisher() = default;
  // sourceTimestamp is passed to the subscribers as is. rux accepts timeoutMs for
  // compatibility and never waits; OPC UA waits up to timeoutMs for the server to confirm the
  // write (else TimeoutException "timeout when publishing"; a refused node throws
  // QuibException), and with 0 does not wait (a failure is logged).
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

// A topic publisher of value type T. rux binds at creation (a port in use throws
// QuibException); OPC UA connects to the topic's server in the background.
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
  // Samples dropped so far because a subscriber could not keep up (rux; OPC UA drops none).
  virtual std::uint64_t getDroppedCount() const { return 0; }
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
