/*
 * Reads a time in milliseconds out of a QoS list by looking up one policy type. An absent policy
 * gives a marker, NO_REPLY_TIME or -1, so callers must check before using it as a duration.
 */
#include <quib/util/QoSUtil.h>

namespace tavo {
namespace quib {

namespace util {

std::int64_t getReplyTimeQoS(const rr::qos::QoSList& qos) {
  const auto* replyTime = qos.find<rr::qos::ReplyTime>();
  return replyTime ? replyTime->getMilliseconds() : NO_REPLY_TIME;
}

std::int64_t getLatencyQoS(const ps::qos::QoSList& qos) {
  const auto* latency = qos.find<ps::qos::Latency>();
  return latency ? latency->getMilliseconds() : -1;
}

std::int64_t getDeadlineQoS(const ps::qos::QoSList& qos) {
  const auto* deadline = qos.find<ps::qos::Deadline>();
  return deadline ? deadline->getMilliseconds() : -1;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
