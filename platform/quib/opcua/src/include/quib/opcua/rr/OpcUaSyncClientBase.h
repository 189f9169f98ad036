#ifndef QUIB_OPCUA_RR_OPCUA_SYNC_CLIENT_BASE_H
#define QUIB_OPCUA_RR_OPCUA_SYNC_CLIENT_BASE_H

#include <quib/QuibException.h>
#include <quib/opcua/OpcUaQuib.h>
#include <quib/opcua/util/SaturatingDeadline.h>
#include <quib/rr/ClientRrEntity.h>
#include <quib/rr/qos/QoS.h>
#include <quib/util/QoSUtil.h>

#include <boost/throw_exception.hpp>

#include <optional>

namespace tavo {
namespace quib {
namespace rr {

// The synchronous form of an OPC UA client: waits for its asynchronous delegate's futures at
// most the reply time (without limit when the QoS list holds none).
class OpcUaSyncClientBase : public virtual ClientRrEntity {
 public:
  OpcUaSyncClientBase(const qos::QoSList& standardQoS, const std::shared_ptr<OpcUaQuib>& quib) : m_quib(quib) {
    const std::int64_t replyTime = util::getReplyTimeQoS(standardQoS);
    if (replyTime != util::NO_REPLY_TIME) {
      m_timeout = replyTime;
    }
  }

  std::shared_ptr<Quib> getQuib() override { return m_quib; }

 protected:
  template <class R>
  R wait(future<R> result) {
    if (m_timeout) {
      const std::int64_t ms = *m_timeout < 0 ? 0 : *m_timeout;
      if (ms <= util::NO_LIMIT_ABOVE_MS &&  // longer counts as no limit
          result.wait_for(boost::chrono::milliseconds(ms)) != boost::future_status::ready) {
        boost::throw_exception(TimeoutException("timeout when waiting for data"));
      }
    }
    return result.get();
  }

  std::shared_ptr<OpcUaQuib> m_quib;
  std::optional<std::int64_t> m_timeout;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
