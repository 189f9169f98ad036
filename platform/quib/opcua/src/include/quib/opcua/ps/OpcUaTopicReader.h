#ifndef QUIB_OPCUA_PS_OPCUA_TOPIC_READER_H
#define QUIB_OPCUA_PS_OPCUA_TOPIC_READER_H

#include <quib/opcua/ps/OpcUaPubSubBase.h>
#include <quib/util/RateLimitedLog.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavo {
namespace quib {
namespace ps {

// The reading half of a subscriber: reads all nodes of the topic every polling period
// ("opc.ps.usePollSubscriber" true), or after any data change of a node of an OPC UA
// subscription sampling at that period (the default). One read in flight, at most one waiting:
// bursts of changes coalesce. A read whose values all hold data (status Good, a value that is
// neither empty nor a null String or ByteString: a node nobody wrote forms no sample, a debug
// line says why) forms a sample unless its newest data time (the latest source timestamp, else
// the latest server timestamp) is not later than that of the last sample formed. Samples are
// handed over one at a time, in order, on the reader's own thread.
class OpcUaTopicReader : public OpcUaPubSubBase {
 public:
  // Rebuilds and delivers a sample from the read values; false when none was formed (the
  // values did not fit the type).
  using SampleHandler = std::function<bool(const std::vector<opcua::ua::DataValue>& values, double sourceTimestamp)>;

  // Reads "opc.ps.usePollSubscriber" (default false) and "opc.ps.pollingPeriodMs" (default
  // 1000); an unparsable value throws the property error.
  OpcUaTopicReader(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                   const std::shared_ptr<OpcUaQuib>& quib, std::size_t dataValueCount);
  ~OpcUaTopicReader() override;

  // Starts reading (the handler runs until close()). Waits for the session up to the call
  // submit time-out ("opc.asyncCallSubmitTimeoutMs"): a server that refuses it fails the start
  // with RefusedException "subscriber of <topic> refused: <refusal>", a connection that failed
  // otherwise (closed) with QuibException "subscriber of <topic> failed: <reason>". In
  // monitoring mode, when the session is active, waits for the server to create the
  // subscription and throws QuibException with what it refused. All are logged too; later
  // refusals, after a reconnection, are logged only.
  void startReading(SampleHandler handler);
  // Stops reading and waits for a handler call running on another thread.
  void close() override;

  bool isPolling() const { return m_polling; }

  // Samples that do not fit their type and listeners that throw are logged here.
  util::RateLimitedLog& sampleLog() { return m_sampleLog; }

  struct Reader;

 private:
  bool m_polling = false;
  std::int64_t m_pollingPeriodMs = 1000;
  std::shared_ptr<Reader> m_reader;
  util::RateLimitedLog m_sampleLog;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
