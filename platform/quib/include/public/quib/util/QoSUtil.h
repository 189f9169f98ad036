#ifndef QUIB_UTIL_QOS_UTIL_H
#define QUIB_UTIL_QOS_UTIL_H

#include <quib/ps/qos/QoS.h>
#include <quib/rr/qos/QoS.h>

#include <cstdint>

namespace tavo {
namespace quib {
namespace util {

// Value of getReplyTimeQoS when the list holds no reply time.
constexpr std::int64_t NO_REPLY_TIME = 0x7FFFFFFF;

// Reply time of the list in milliseconds; NO_REPLY_TIME (2147483647) when there is none.
std::int64_t getReplyTimeQoS(const rr::qos::QoSList& qos);
// Latency / deadline of the list in milliseconds; -1 when there is none.
std::int64_t getLatencyQoS(const ps::qos::QoSList& qos);
std::int64_t getDeadlineQoS(const ps::qos::QoSList& qos);

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
