#ifndef QUIB_OPCUA_PS_OPCUA_PUBLISHER_H
#define QUIB_OPCUA_PS_OPCUA_PUBLISHER_H

#include <quib/opcua/ps/OpcUaDataEntity.h>
#include <quib/opcua/ps/OpcUaPubSubBase.h>
#include <quib/ps/Publisher.h>
#include <quib/util/RateLimitedLog.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace tavo {
namespace quib {
namespace ps {

// Writes a flattened value to the topic's nodes in one Write request.
class OpcUaPublisherBase : public OpcUaPubSubBase {
 public:
  // Reads "opc.asyncCallSubmitTimeoutMs" besides what the base reads.
  OpcUaPublisherBase(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                     const std::shared_ptr<OpcUaQuib>& quib, std::size_t dataValueCount);

  // Node k gets data value k with the source time of `sourceTimestamp` (seconds since the Unix
  // epoch). The payload is in the request before this returns. timeoutMs > 0: waits for the
  // response until then (else TimeoutException "timeout when publishing") and throws
  // QuibException "write of <node id> failed: <status>" for a refused node; 0: the write waits
  // for the session as a call does ("opc.asyncCallSubmitTimeoutMs"), its response is checked
  // when it arrives and a failure is logged.
  void writeValues(const opcua::ua::DataValue* values, double sourceTimestamp, std::int64_t timeoutMs);

 protected:
  // The value as the publisher's OPC UA form, else IllegalStateException (logged).
  [[noreturn]] void refuseValue() const;

 private:
  std::int64_t m_submitTimeoutMs;
  // Failures of unwaited writes; shared with their completions, which may outlive the publisher.
  std::shared_ptr<util::RateLimitedLog> m_failureLog = std::make_shared<util::RateLimitedLog>();
};

// The publisher of value type T whose OPC UA form is ST.
template <class T, class ST>
class OpcUaPublisher : public OpcUaPublisherBase {
 public:
  OpcUaPublisher(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                 const std::shared_ptr<OpcUaQuib>& quib)
      : OpcUaPublisherBase(uri, qos, properties, quib, ST().getDataValueCount()) {}

  void publish(double sourceTimestamp, const T& value, std::int64_t timeoutMs) {
    checkInitialized("publisher");
    const ST* form = dynamic_cast<const ST*>(&value);
    if (!form) {
      refuseValue();
    }
    writeValues(form->getOpcUaDataValues(), sourceTimestamp, timeoutMs);
  }
};

// An instance publisher: its calls are serialised.
template <class T, class ST>
class OpcUaInstancePublisher : public InstancePublisher<T> {
 public:
  OpcUaInstancePublisher(std::shared_ptr<OpcUaPublisher<T, ST>> publisher, std::shared_ptr<T> key)
      : InstancePublisher<T>(std::move(key)), m_publisher(std::move(publisher)) {}

  void publish(double sourceTimestamp, const T& sample, std::int64_t timeoutMs) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_publisher->publish(sourceTimestamp, sample, timeoutMs);
  }
  using InstancePublisher<T>::publish;
  std::shared_ptr<T> createDataEntity() override { return std::make_shared<ST>(); }

 private:
  std::shared_ptr<OpcUaPublisher<T, ST>> m_publisher;
  std::mutex m_mutex;
};

// The framework's Publisher of T over a shared OpcUaPublisher.
template <class T, class ST>
class OpcUaPublisherDelegator : public Publisher<T> {
 public:
  explicit OpcUaPublisherDelegator(std::shared_ptr<OpcUaPublisher<T, ST>> publisher)
      : m_publisher(std::move(publisher)) {}

  std::shared_ptr<T> createDataEntity() override { return std::make_shared<ST>(); }
  std::unique_ptr<InstancePublisher<T>> createInstancePublisher(const T& key) override {
    return std::make_unique<OpcUaInstancePublisher<T, ST>>(m_publisher, std::shared_ptr<T>(key.cloneKey()));
  }
  using Publisher<T>::createInstancePublisher;

 private:
  std::shared_ptr<OpcUaPublisher<T, ST>> m_publisher;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
