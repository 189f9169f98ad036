#ifndef QUIB_RR_QOS_QOS_H
#define QUIB_RR_QOS_QOS_H

#include <quib/detail/QoSList.h>

#include <cstdint>

namespace tavo {
namespace quib {
namespace rr {
namespace qos {

// Base of the request/reply QoS settings; QoS::DEFAULT is the empty list.
class QoS : public detail::QoSBase<QoS> {};
using QoSList = detail::QoSList<QoS>;

// Longest wait for a reply, in milliseconds (64 bits: seconds x 1000 never overflows).
class ReplyTime : public QoS {
 public:
  explicit ReplyTime(std::int64_t milliseconds) : ms_(milliseconds) {}
  std::int64_t getMilliseconds() const { return ms_; }
  std::int64_t getValue() const { return ms_; }

 private:
  std::int64_t ms_;
};

}  // namespace qos
}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
