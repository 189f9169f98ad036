// ZeroMQ+protobuf binding of the test interface, built as the plug-in
// libquib-icd-quibtest-rux.so on the framework's binding templates.
#include "QuibTestInterface.h"
#include "quibtest.pb.h"

#include <quib/rux/BlobImpl.h>
#include <quib/rux/ClientAsyncImpl.h>
#include <quib/rux/EntryPoints.h>
#include <quib/rux/RuxDataEntity.h>
#include <quib/rux/RuxServiceDispatcher.h>

#include <boost/functional/hash.hpp>

namespace quibtest {
namespace {

using tavo::quib::future;
namespace rr = tavo::quib::rr;
namespace ps = tavo::quib::ps;

// Server side of the Echo service: finds which member of the request's oneof is set and calls the
// matching method of the entity. Each invoke() gets one function that starts the call and one that
// writes its value into the reply member of the same name, which is where EchoAsyncImpl looks for
// it.
class AsyncEchoDispatcher : public rr::RuxServiceDispatcher<AsyncEcho, wire::Echo_Request, wire::Echo_Reply> {
 public:
  using RuxServiceDispatcher::RuxServiceDispatcher;

 protected:
  bool dispatch(const wire::Echo_Request& request, const std::shared_ptr<rr::RuxRequest>& context) override {
    // The call lambdas below capture by reference, so they are valid only while the request and
    // this stack frame live.
    const auto& call = request.data();
    switch (call.request_case()) {
      case wire::Echo_Call::kEcho:
        invoke<std::string>(
            context, "Echo::Echo", [&] { return m_entity->Echo(call.echo().text()); },
            [](Return& ret, const std::string& v) { ret.mutable_echo()->set_retval(v); });
        return true;
      case wire::Echo_Call::kRecord:
        // There is no value to store, yet mutable_record() is still needed: touching the member is
        // what selects it in the reply's oneof.
        invoke<void>(
            context, "Echo::Record", [&] { return m_entity->Record(call.record().tag()); },
            [](Return& ret) { ret.mutable_record(); });
        return true;
      case wire::Echo_Call::kFail:
        invoke<std::int32_t>(
            context, "Echo::Fail", [&] { return m_entity->Fail(call.fail().kind()); },
            [](Return& ret, std::int32_t v) { ret.mutable_fail()->set_retval(v); });
        return true;
      default:
        // Reached when the oneof is empty or holds a member without a case above. False tells the
        // caller that no method was started, so a new method in the interface needs its own case
        // here.
        return false;
    }
  }
};

// Client side of the same protocol: each method fills the request member that AsyncEchoDispatcher
// switches on and gives call() a function that takes the value out of the reply.
class EchoAsyncImpl : public rr::ClientAsyncImpl<EchoAsync, wire::Echo_Request, wire::Echo_Reply> {
 public:
  using ClientAsyncImpl::ClientAsyncImpl;

  future<std::string> Echo(const std::string& text) override {
    wire::Echo_Request request;
    // mutable_echo() selects the oneof member even when the text is empty, so an empty text still
    // reaches Echo on the server.
    request.mutable_data()->mutable_echo()->set_text(text);
    return call<std::string>("Echo", request, [](const wire::Echo_Reply& reply) {
      // A reply that carries another member gives an empty string, which the caller cannot tell
      // from an echoed empty text.
      return reply.data().has_echo() ? reply.data().echo().retval() : std::string();
    });
  }
  future<void> Record(const std::string& tag) override {
    wire::Echo_Request request;
    request.mutable_data()->mutable_record()->set_tag(tag);
    // No reply function is passed, because a void future has no value to extract.
    return call<void>("Record", request);
  }
  future<std::int32_t> Fail(std::int32_t kind) override {
    wire::Echo_Request request;
    request.mutable_data()->mutable_fail()->set_kind(kind);
    return call<std::int32_t>("Fail", request, [](const wire::Echo_Reply& reply) {
      // As in Echo, a reply without the expected member falls back to a default, here 0.
      return reply.data().has_fail() ? reply.data().fail().retval() : 0;
    });
  }
};

// The blocking form holds no protocol code of its own: each method starts the call on the
// asynchronous delegate and waits for its future. A change to the messages therefore belongs in
// EchoAsyncImpl alone.
class EchoSyncImpl : public rr::ClientSyncImpl<EchoSync, EchoAsyncImpl> {
 public:
  using ClientSyncImpl::ClientSyncImpl;
  std::string Echo(const std::string& text) override { return waitFor(m_delegate.Echo(text)); }
  void Record(const std::string& tag) override { waitFor(m_delegate.Record(tag)); }
  std::int32_t Fail(std::int32_t kind) override { return waitFor(m_delegate.Fail(kind)); }
};

std::size_t hashOf(const std::string& key) {
  std::size_t seed = 0;
  boost::hash_combine(seed, key);
  return seed;
}

// A Frame stored directly in its protobuf message: getters and setters work on m_ruxObj, and
// m_payload is a view of the payload inside that same message. The name alone is the key, so
// keyEquals(), cloneKey() and keyHash() must all keep to it.
class FrameImpl : public virtual Frame, public ps::RuxMessageEntity<Frame, wire::Frame> {
 public:
  FrameImpl() { init(); }
  // The bases are default-constructed on purpose and the contents are copied afterwards. A
  // memberwise copy would share m_payload with the source, so writing one frame's payload would
  // change the other's.
  FrameImpl(const FrameImpl& other) : Frame(), RuxMessageEntity() {
    init();
    copy(other);
  }

  std::unique_ptr<Frame> clone() const override { return std::unique_ptr<Frame>(new FrameImpl(*this)); }
  bool keyEquals(const Frame& other) const override { return getName() == other.getName(); }
  // Only the name is carried over; counter and payload stay as init() left them.
  std::unique_ptr<Frame> cloneKey() const override {
    auto key = std::unique_ptr<FrameImpl>(new FrameImpl());
    key->setName(getName());
    return key;
  }
  bool hasKey() const override { return true; }
  std::string getName() const override { return m_ruxObj->name(); }
  void setName(const std::string& name) override { m_ruxObj->set_name(name); }
  std::int32_t getCounter() const override { return m_ruxObj->counter(); }
  void setCounter(std::int32_t counter) override { m_ruxObj->set_counter(counter); }
  // Hands out the live payload, not a copy: what a caller writes through it changes this frame's
  // message.
  std::shared_ptr<tavo::quib::types::Blob> getPayload() override { return m_payload; }
  void copy(const Frame& from) override {
    // getPayload() is not const in the interface, hence the cast; the source is only read. The
    // payload is assigned by content, so m_payload keeps pointing into this frame's own message.
    auto& source = const_cast<Frame&>(from);
    setName(from.getName());
    setCounter(from.getCounter());
    *m_payload = *source.getPayload();
    copyTraceContext(from);
  }
  // Test convention: a frame with a negative counter is a notice.
  bool isNotice() const override { return m_ruxObj->counter() < 0; }
  // Hashes the same field that keyEquals() compares, so equal keys give equal hashes. Changing the
  // key means changing both.
  std::size_t keyHash() const { return hashOf(m_ruxObj->name()); }
  static std::int32_t typeHash() { return 0x5eed0002; }

 private:
  void init() {
    m_ruxObj->set_name("");
    m_ruxObj->set_counter(0);
    // The two-argument shared_ptr points at the payload but shares ownership of the whole message,
    // so a blob held by a caller keeps the message alive after the frame is gone. If m_ruxObj were
    // ever replaced, m_payload would have to be rebuilt, or it would go on writing to the old
    // message.
    m_payload = std::make_shared<tavo::quib::types::rux::BlobImpl>(
        std::shared_ptr<tavo::quib::types::rux::BlobMessage>(m_ruxObj, m_ruxObj->mutable_payload()));
  }
  std::shared_ptr<tavo::quib::types::rux::BlobImpl> m_payload;
};

// A Tick is nothing but its key: the value decides equality and hash, and cloneKey() is therefore
// a full clone.
class TickImpl : public virtual Tick, public ps::RuxMessageEntity<Tick, wire::Tick> {
 public:
  TickImpl() { m_ruxObj->set_value(0); }
  std::unique_ptr<Tick> clone() const override {
    // Starts from a default-constructed object and fills it through copy(), so the clone takes
    // over the value and the trace context and nothing else.
    auto copy = std::unique_ptr<TickImpl>(new TickImpl());
    copy->copy(*this);
    return copy;
  }
  bool keyEquals(const Tick& other) const override { return getValue() == other.getValue(); }
  std::unique_ptr<Tick> cloneKey() const override { return clone(); }
  bool hasKey() const override { return true; }
  std::int64_t getValue() const override { return m_ruxObj->value(); }
  void setValue(std::int64_t value) override { m_ruxObj->set_value(value); }
  void copy(const Tick& from) override {
    setValue(from.getValue());
    copyTraceContext(from);
  }
  // A negative value wraps to a large unsigned one, for example -1 to the largest size_t. That
  // does no harm to a hash, since equal values still give equal results.
  std::size_t keyHash() const { return static_cast<std::size_t>(m_ruxObj->value()); }
  static std::int32_t typeHash() { return 0x5eed0003; }
};

}  // namespace
}  // namespace quibtest

using namespace quibtest;

// The exported names end in the name that QuibTypeTraits gives for the type, here
// `quibtest_AsyncEcho`, and extern "C" keeps them unmangled so that they can be found by that
// string. Renaming one side requires renaming the other.
extern "C" QUIB_RUX_ENTRY void generated_rux_Server_registerService_quibtest_AsyncEcho(QUIB_RUX_SERVER_PARAMS) {
  (void)instanceName;
  tavo::quib::rr::registerDispatcher<AsyncEcho, AsyncEchoDispatcher>(
      server, rrEntity, serviceName, quib, "Invalid service implementation. Should be: ::quibtest::AsyncEcho");
}
// The object leaves as void*, so its type is lost. The caller has to cast back to exactly the type
// that was converted, because with virtual bases a pointer to another base may have a different
// address.
extern "C" QUIB_RUX_ENTRY void* generated_rux_Client_quibtest_EchoAsync(QUIB_RUX_CLIENT_PARAMS) {
  return tavo::quib::rr::newClient<EchoAsync, EchoAsyncImpl>(uri, standardQoS, quibSpecificProperties, ruxQuib);
}
extern "C" QUIB_RUX_ENTRY void* generated_rux_Client_quibtest_EchoSync(QUIB_RUX_CLIENT_PARAMS) {
  return tavo::quib::rr::newClient<EchoSync, EchoSyncImpl>(uri, standardQoS, quibSpecificProperties, ruxQuib);
}
extern "C" QUIB_RUX_ENTRY void* generated_rux_Publisher_quibtest_Frame(QUIB_RUX_PS_PARAMS) {
  return tavo::quib::ps::newPublisher<Frame, FrameImpl>(uri, standardQoS, quibSpecificProperties, quib);
}
extern "C" QUIB_RUX_ENTRY void* generated_rux_Subscriber_quibtest_Frame(QUIB_RUX_PS_PARAMS) {
  return tavo::quib::ps::newSubscriber<Frame, FrameImpl>(uri, standardQoS, quibSpecificProperties, quib);
}
extern "C" QUIB_RUX_ENTRY void* generated_rux_MrvSubscriber_quibtest_Frame(QUIB_RUX_PS_PARAMS) {
  return tavo::quib::ps::newMrvSubscriber<Frame, FrameImpl>(uri, standardQoS, quibSpecificProperties, quib);
}
extern "C" QUIB_RUX_ENTRY void* generated_rux_DataEntity_quibtest_Frame() {
  return tavo::quib::ps::newDataEntity<Frame, FrameImpl>();
}
extern "C" QUIB_RUX_ENTRY void* generated_rux_Publisher_quibtest_Tick(QUIB_RUX_PS_PARAMS) {
  return tavo::quib::ps::newPublisher<Tick, TickImpl>(uri, standardQoS, quibSpecificProperties, quib);
}
extern "C" QUIB_RUX_ENTRY void* generated_rux_Subscriber_quibtest_Tick(QUIB_RUX_PS_PARAMS) {
  return tavo::quib::ps::newSubscriber<Tick, TickImpl>(uri, standardQoS, quibSpecificProperties, quib);
}
// A function looked up by name carries no type, so a wrong signature would show only at run time.
// This compares the parameters from QUIB_RUX_CLIENT_PARAMS with ClientEntry while compiling.
static_assert(std::is_same<decltype(&generated_rux_Client_quibtest_EchoSync), tavo::quib::rux::ClientEntry>::value,
              "entry point type");
