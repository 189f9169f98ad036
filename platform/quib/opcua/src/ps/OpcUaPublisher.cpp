/*
 * Publishes a sample as one OPC UA Write with one value per node of the topic. writeValues()
 * stamps the values with the sample's source time and sends them; with a positive timeout it waits
 * and throws on failure, otherwise it returns without waiting and a continuation logs what went
 * wrong. Both ways judge the answer with checkWrite().
 */
#include <quib/opcua/ps/OpcUaPublisher.h>

#include <quib/QuibException.h>
#include <quib/opcua/util/CallSubmitTimeout.h>
#include <quib/opcua/util/SaturatingDeadline.h>
#include <quib/opcua/util/SourceTime.h>
#include <quib/util/RateLimitedLog.h>

#include <boost/throw_exception.hpp>

#include "ua/Services.h"

#include <vector>

namespace tavo {
namespace quib {
namespace ps {

namespace ua = opcua::ua;

namespace {

constexpr std::int64_t UNWAITED_REPLY_TIME_MS = 10000;

// Throws for a refused Write: the service result, a result count other than the node count,
// or a node whose status is not Good.
void checkWrite(const ua::WriteResponse& response, const std::vector<ua::NodeId>& nodes, const std::string& topic) {
  // The service result comes first since it covers the whole request; the count check then keeps
  // indexing the results by node in range.
  if (response.responseHeader.serviceResult != ua::STATUS_GOOD) {
    boost::throw_exception(
        QuibException("write of " + topic + " failed: " + ua::statusCodeName(response.responseHeader.serviceResult)));
  }
  if (response.results.size() != nodes.size()) {
    boost::throw_exception(QuibException("write of " + topic + " failed: " + std::to_string(response.results.size()) +
                                         " results for " + std::to_string(nodes.size()) + " nodes"));
  }
  for (std::size_t k = 0; k < nodes.size(); ++k) {
    if (response.results[k] != ua::STATUS_GOOD) {
      boost::throw_exception(
          QuibException("write of " + nodes[k].toString() + " failed: " + ua::statusCodeName(response.results[k])));
    }
  }
}

}  // namespace

OpcUaPublisherBase::OpcUaPublisherBase(const network::uri& uri, const qos::QoSList& qos,
                                       const QuibProperties& properties, const std::shared_ptr<OpcUaQuib>& quib,
                                       std::size_t dataValueCount)
    : OpcUaPubSubBase(uri, qos, properties, quib, dataValueCount),
      m_submitTimeoutMs(util::callSubmitTimeoutMs(properties)) {}

void OpcUaPublisherBase::refuseValue() const {
  const std::string text = "data type for instance or value is incorrect. Not a OpcUa supported type";
  util::writeLog(log::Severity::Error, text);
  boost::throw_exception(IllegalStateException(text));
}

void OpcUaPublisherBase::writeValues(const ua::DataValue* values, double sourceTimestamp, std::int64_t timeoutMs) {
  const util::SourceTime time = util::toSourceTime(sourceTimestamp);
  std::vector<ua::WriteValue> writes(m_nodeIds.size());
  // `values` must hold at least one entry per node, as the loop reads m_nodeIds.size() of them.
  for (std::size_t k = 0; k < writes.size(); ++k) {
    writes[k].nodeId = m_nodeIds[k];
    writes[k].value = values[k];
    writes[k].value.hasSourceTimestamp = true;
    writes[k].value.sourceTimestamp = time.ticks;
    writes[k].value.hasSourcePicoseconds = true;
    writes[k].value.sourcePicoseconds = time.picoseconds;
  }
  // A positive timeout bounds both sending and answering: 250 gives 250 ms each. With 0 or less,
  // sending may take m_submitTimeoutMs and the answer 10000 ms.
  const std::int64_t replyTime = timeoutMs > 0 ? timeoutMs : UNWAITED_REPLY_TIME_MS;
  const std::int64_t submitWait = timeoutMs > 0 ? timeoutMs : m_submitTimeoutMs;
  // The body is encoded before writeAsync returns, so `writes` and the fields its values point to
  // need not outlive the call.
  auto response = m_client->writeAsync(writes.data(), writes.size(), util::deadlineAfter(submitWait), replyTime);
  if (timeoutMs <= 0) {
    // The continuation captures copies instead of `this`, as it can run after the publisher is
    // gone; f.get() rethrows a failed request, so that is logged too.
    response.then(boost::launch::sync,
                  [nodes = m_nodeIds, topic = m_topic, log = m_failureLog](future<ua::WriteResponse> f) {
                    try {
                      checkWrite(f.get(), nodes, topic);
                    } catch (const std::exception& e) {
                      log->write(log::Severity::Error, "publish to " + topic + ": " + e.what());
                    }
                  });
    return;
  }
  // Nothing here withdraws the request on a timeout, so the server may still carry out the write.
  if (response.wait_for(boost::chrono::milliseconds(timeoutMs)) != boost::future_status::ready) {
    boost::throw_exception(TimeoutException("timeout when publishing"));
  }
  ua::WriteResponse written;
  // The client's own deadlines can fail the future before the wait ends; both cases give the
  // caller the same message.
  try {
    written = response.get();
  } catch (const TimeoutException&) {
    boost::throw_exception(TimeoutException("timeout when publishing"));
  }
  checkWrite(written, m_nodeIds, m_topic);
}

}  // namespace ps
}  // namespace quib
}  // namespace tavo
