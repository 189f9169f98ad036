/*
 * Turns samples of a value type into serialized payloads and queues them on a topic's endpoint.
 * The publisher creates the endpoint, and its instance publishers share it, each bound to one key.
 * A sample is checked against that key, serialized through the binding class and queued with a
 * tracing context. Destroying an instance publisher queues the disposal of its key.
 */
#ifndef QUIB_RUX_RUX_PUBLISHER_H
#define QUIB_RUX_RUX_PUBLISHER_H

#include <boost/throw_exception.hpp>
#include <quib/QuibException.h>
#include <quib/Tracing.h>
#include <quib/ps/Publisher.h>
#include <quib/rux/RuxDataEntity.h>
#include <quib/rux/RuxPublisherEndpoint.h>
#include <quib/rux/RuxQuib.h>

#include <memory>
#include <utility>

namespace tavo {
namespace quib {
namespace ps {

// Instance publisher of value type T with binding class Impl (derived from T and
// RuxDataEntity<T>). A sample whose key differs from the instance's throws QuibException.
template <class T, class Impl>
class RuxInstancePublisher : public InstancePublisher<T> {
 public:
  RuxInstancePublisher(std::shared_ptr<RuxPublisherEndpoint> endpoint, std::shared_ptr<T> key)
      : InstancePublisher<T>(std::move(key)), endpoint_(std::move(endpoint)) {}
  // The disposal's payload is the key object in the same encoding as a sample, with source
  // timestamp 0.0. It is sent as a notice whatever isNotice() says; if the key does not serialize,
  // nothing is sent.
  ~RuxInstancePublisher() override {
    zmq::message_t payload;
    bool notice = false;
    if (serialize(*this->getKey(), payload, notice)) endpoint_->send(std::move(payload), 0.0, true, true, "");
  }

  // The timeout is unused because sending only queues the payload and never blocks.
  void publish(double sourceTimestamp, const T& sample, std::int64_t /*timeoutMs*/) override {
    if (!this->getKey()->keyEquals(sample)) {
      boost::throw_exception(
          QuibException("sample key differs from the instance key of topic " + endpoint_->getTopic()));
    }
    std::unique_ptr<opentracing::Span> span = tracing::startProducerSpan(endpoint_->getTopic());
    zmq::message_t payload;
    bool notice = false;
    if (!serialize(sample, payload, notice)) {
      boost::throw_exception(QuibException("sample of topic " + endpoint_->getTopic() + " cannot be serialized"));
    }
    // The context sent is that of the span started above, not one stored in the sample.
    endpoint_->send(std::move(payload), sourceTimestamp, false, notice, tracing::serializeContext(span.get()));
    if (span) span->Finish();
  }
  using InstancePublisher<T>::publish;
  std::shared_ptr<T> createDataEntity() override { return std::make_shared<Impl>(); }

 private:
  // A sample that is itself a binding object is serialized in place; a plain T is first copied
  // field by field into a temporary Impl. `notice` is set in both cases, even when serialization
  // fails.
  static bool serialize(const T& sample, zmq::message_t& payload, bool& notice) {
    if (auto entity = dynamic_cast<const RuxDataEntity<T>*>(&sample)) {
      notice = entity->isNotice();
      return entity->toByteArray(payload);
    }
    Impl copy;
    copy.copy(sample);
    notice = copy.isNotice();
    return copy.toByteArray(payload);
  }

  // Shared ownership lets the destructor still send its disposal after the publisher is gone.
  std::shared_ptr<RuxPublisherEndpoint> endpoint_;
};

// Publisher of value type T with binding class Impl; bound at construction. Samples for which
// the binding's isNotice() holds, and disposals, are sent as notices (never dropped).
template <class T, class Impl>
class RuxPublisher : public Publisher<T> {
 public:
  // The QoS list is ignored. The cast keeps the hash's bits, so a typeHash() of -1 becomes
  // 4294967295.
  RuxPublisher(const network::uri& uri, const qos::QoSList& /*qos*/, const QuibProperties& properties,
               const std::shared_ptr<RuxQuib>& quib)
      : endpoint_(std::make_shared<RuxPublisherEndpoint>(quib, uri, static_cast<std::uint32_t>(Impl::typeHash()),
                                                         properties)) {}

  std::shared_ptr<T> createDataEntity() override { return std::make_shared<Impl>(); }
  std::unique_ptr<InstancePublisher<T>> createInstancePublisher(const T& key) override {
    // The instance keeps its own clone, so the caller's key may change or go away afterwards.
    std::shared_ptr<T> ownKey(key.cloneKey());
    return std::unique_ptr<InstancePublisher<T>>(new RuxInstancePublisher<T, Impl>(endpoint_, std::move(ownKey)));
  }
  using Publisher<T>::createInstancePublisher;
  std::uint64_t getDroppedCount() const override { return endpoint_->getDroppedCount(); }

 private:
  std::shared_ptr<RuxPublisherEndpoint> endpoint_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
