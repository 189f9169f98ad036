#ifndef QUIB_PS_QOS_QOS_H
#define QUIB_PS_QOS_QOS_H

#include <quib/detail/QoSList.h>

#include <cstdint>

namespace tavo {
namespace quib {
namespace ps {
namespace qos {

// Base of the publish/subscribe QoS settings; QoS::DEFAULT is the empty list.
class QoS : public detail::QoSBase<QoS> {};
using QoSList = detail::QoSList<QoS>;

// Expected delivery latency in milliseconds (carried; rux delivers as fast as it can).
class Latency : public QoS {
 public:
  explicit Latency(std::int64_t milliseconds) : ms_(milliseconds) {}
  std::int64_t getMilliseconds() const { return ms_; }

 private:
  std::int64_t ms_;
};

// Longest expected period between two samples of an instance, in milliseconds (carried).
class Deadline : public QoS {
 public:
  explicit Deadline(std::int64_t milliseconds) : ms_(milliseconds) {}
  std::int64_t getMilliseconds() const { return ms_; }

 private:
  std::int64_t ms_;
};

}  // namespace qos
}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
