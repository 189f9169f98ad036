#ifndef QUIB_RUX_CLIENT_ASYNC_IMPL_H
#define QUIB_RUX_CLIENT_ASYNC_IMPL_H

#include <quib/Future.h>
#include <quib/QuibException.h>
#include <quib/Tracing.h>
#include <quib/rr/ClientRrEntity.h>
#include <quib/rux/RuxClientConnection.h>
#include <quib/rux/RuxQuib.h>
#include <quib/util/Deadline.h>

#include <boost/throw_exception.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace tavo {
namespace quib {
namespace rr {

// Builds the exception of a reply whose header code is not COMPLETED (0): "Code:<code>
// Message:<exceptionmessage or 'Unknown error message'>", UnhandledRemoteException for
// code 7, RefusedException otherwise. Null for code 0.
boost::exception_ptr replyCodeException(int code, bool hasMessage, const std::string& message);

// Client core of an asynchronous client form I (e.g. DataBrokerRegistrationAsync; I has a
// static typeHash() and the virtual base ClientRrEntity) over the interface's wire messages
// Request (field 1 `header`: RequestHeader) and Reply (field 1 `header`: ReplyHeader).
// Implements the ClientRrEntity operations; the binding adds one method per operation:
//
//   future<std::string> get_shm_id(const std::string& s) override {
//     Request req;
//     req.mutable_data()->mutable_get_shm_id()->set_data_stream_identifier(s);
//     return call<std::string>("get_shm_id", req, [](const Reply& r) {
//       return r.data().has_get_shm_id() ? r.data().get_shm_id().retval() : std::string();
//     });
//   }
//   future<void> UpdateHeartbeat(const std::string& id) override { ...; return call<void>("UpdateHeartbeat", req); }
//
// Constructor arguments are those of the Client entry point. Destroying closes.
template <class I, class Request, class Reply>
class ClientAsyncImpl : public virtual I {
 public:
  ClientAsyncImpl(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                  const std::shared_ptr<RuxQuib>& quib)
      : connection_(std::make_shared<RuxClientConnection>(quib, uri, static_cast<std::uint32_t>(I::typeHash()), qos,
                                                          properties)) {}
  ~ClientAsyncImpl() override { connection_->close(); }

  std::shared_ptr<Quib> getQuib() override { return connection_->getQuib(); }
  void close() override { connection_->close(); }
  future<void> asyncConnect() override { return connection_->asyncConnect(); }
  ListenerRegistration registerConnectionListener(ConnectionListener listener) override {
    return connection_->addConnectionListener(std::move(listener));
  }
  std::int64_t getReplyTimeMs() const { return connection_->getReplyTimeMs(); }
  // For the synchronous client's own delegate, see RuxClientConnection::completeOnIoThread.
  void completeOnIoThread() { connection_->completeOnIoThread(); }

 protected:
  // Sends the request (its header is set here) inside a client span named after the
  // operation; the future receives extract(reply) computed on the completion pool, or the
  // exception of an error reply (see replyCodeException), TimeoutException "timeout" when no
  // reply came within the reply time, QuibException for a reply that does not parse or a lost
  // connection. extract is not needed for R = void.
  template <class R, class Extract>
  future<R> call(const char* operation, Request& request, Extract extract) {
    auto result = std::make_shared<promise<R>>();
    future<R> f = result->get_future();
    sendRequest(
        operation, request, [result, extract](const Reply& reply) mutable { setValue<R>(*result, extract, reply); },
        [result](const boost::exception_ptr& error) { result->set_exception(error); });
    return f;
  }
  template <class R>
  future<R> call(const char* operation, Request& request) {
    static_assert(std::is_void<R>::value, "an operation with a result needs an extractor");
    return call<R>(operation, request, [](const Reply&) {});
  }

  // Lower level: onReply(const Reply&) for a reply with code COMPLETED, onError(exception)
  // otherwise; both run on the completion pool. An exception thrown by onReply goes to
  // onError.
  template <class OnReply, class OnError>
  void sendRequest(const char* operation, Request& request, OnReply onReply, OnError onError) {
    request.mutable_header();
    std::unique_ptr<opentracing::Span> span = tracing::startClientSpan(operation);
    std::string context = tracing::serializeContext(span.get());
    zmq::message_t payload(request.ByteSizeLong());
    request.SerializePartialToArray(payload.data(), static_cast<int>(payload.size()));
    std::shared_ptr<opentracing::Span> shared(std::move(span));
    connection_->send(
        std::move(payload), context, [onReply, onError, shared](RuxClientConnection::Outcome& outcome) mutable {
          if (shared) shared->Finish();
          if (outcome.error) {
            onError(outcome.error);
            return;
          }
          Reply reply;
          if (!reply.ParseFromArray(outcome.payload.data(), static_cast<int>(outcome.payload.size()))) {
            onError(boost::copy_exception(QuibException("Invalid Reply: Reply parsing failed")));
            return;
          }
          const int code = reply.has_header() ? reply.header().code() : 0;
          if (code != 0) {
            onError(replyCodeException(code, reply.header().has_exceptionmessage(), reply.header().exceptionmessage()));
            return;
          }
          try {
            onReply(reply);
          } catch (...) {
            onError(boost::current_exception());
          }
        });
  }

  RuxClientConnection& connection() { return *connection_; }

 private:
  template <class R, class Extract>
  static std::enable_if_t<std::is_void<R>::value> setValue(promise<R>& p, Extract& extract, const Reply& reply) {
    extract(reply);
    p.set_value();
  }
  template <class R, class Extract>
  static std::enable_if_t<!std::is_void<R>::value> setValue(promise<R>& p, Extract& extract, const Reply& reply) {
    p.set_value(extract(reply));
  }

  std::shared_ptr<RuxClientConnection> connection_;
};

// Client core of a synchronous client form ISync over the asynchronous implementation
// AsyncImpl (a ClientAsyncImpl subclass). Each operation waits for the delegate's future:
//
//   std::string get_shm_id(const std::string& s) override { return waitFor(m_delegate.get_shm_id(s)); }
template <class ISync, class AsyncImpl>
class ClientSyncImpl : public virtual ISync {
 public:
  ClientSyncImpl(const network::uri& uri, const qos::QoSList& qos, const QuibProperties& properties,
                 const std::shared_ptr<RuxQuib>& quib)
      : m_delegate(uri, qos, properties, quib), m_timeoutMs(m_delegate.getReplyTimeMs()) {
    m_delegate.completeOnIoThread();  // only waitFor waits for its futures
  }

  std::shared_ptr<Quib> getQuib() override { return m_delegate.getQuib(); }
  void close() override { m_delegate.close(); }
  future<void> asyncConnect() override { return m_delegate.asyncConnect(); }
  ListenerRegistration registerConnectionListener(ConnectionListener listener) override {
    return m_delegate.registerConnectionListener(std::move(listener));
  }

 protected:
  // The future's value (or its exception, type kept); TimeoutException "timeout" when it is
  // not ready within the reply time (which saturates: beyond 100 days it waits without limit).
  template <class R>
  R waitFor(future<R>&& f) {
    const util::Deadline deadline = util::Deadline::after(m_timeoutMs);
    if (deadline.isNever()) {
      f.wait();
    } else if (f.wait_for(boost::chrono::milliseconds(deadline.remainingMs())) != boost::future_status::ready) {
      boost::throw_exception(TimeoutException("timeout"));
    }
    return f.get();
  }

  AsyncImpl m_delegate;
  std::int64_t m_timeoutMs;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
