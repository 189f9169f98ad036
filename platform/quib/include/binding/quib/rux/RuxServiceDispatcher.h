#ifndef QUIB_RUX_RUX_SERVICE_DISPATCHER_H
#define QUIB_RUX_RUX_SERVICE_DISPATCHER_H

#include <quib/Future.h>
#include <quib/Tracing.h>
#include <quib/rr/ServerContext.h>
#include <quib/rux/RuxRequest.h>
#include <quib/rux/RuxServer.h>

#include <exception>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

namespace tavo {
namespace quib {
namespace rr {

// Message of a failed service future or call: what() of a std::exception, else "Unknown".
std::string describeException(const boost::exception_ptr& error);
std::string describeException(const std::exception_ptr& error);

// Base of a binding's server dispatcher for the asynchronous service form Service (which has
// a static typeHash()), with the interface's wire messages Request (field 1 `header`,
// field 2 `data`: the _Call oneof) and Reply (field 1 `header`, field 2 `data`: _Return).
// The binding implements dispatch(): one case per operation, each calling invoke().
//
//   bool dispatch(const Request& req, const std::shared_ptr<RuxRequest>& ctx) override {
//     switch (req.data().request_case()) {
//       case Call::kGetShmId: {
//         const auto& in = req.data().get_shm_id();
//         invoke<std::string>(ctx, "DataBrokerRegistration::get_shm_id",
//             [&] { return m_entity->get_shm_id(in.data_stream_identifier()); },
//             [](Return& ret, const std::string& v) { ret.mutable_get_shm_id()->set_retval(v); });
//         return true;
//       }
//       ...
//       default: return false;   // answered with UNKNOWN_OPERATION (6), no text
//     }
//   }
template <class Service, class Request, class Reply>
class RuxServiceDispatcher : public RuxRrEntity {
 public:
  using Return = std::remove_pointer_t<decltype(std::declval<Reply&>().mutable_data())>;

  RuxServiceDispatcher(RuxServer& server, std::shared_ptr<Service> entity, std::shared_ptr<Quib> quib)
      : m_ruxServer(server), m_entity(std::move(entity)), m_quib(std::move(quib)), executor_(server.getExecutor()) {}

  std::uint32_t typeHash() const override { return static_cast<std::uint32_t>(Service::typeHash()); }

  void processRequest(const std::shared_ptr<RuxRequest>& request) final {
    Request message;
    if (request->payloadSize() == 0 || !request->parsePayload(message)) {
      request->sendError(::tavo::quib::rux::rr::INVALID_ARGUMENT, "Invalid Request: Request parsing failed");
      return;
    }
    if (!dispatch(message, request)) {
      request->sendError(::tavo::quib::rux::rr::UNKNOWN_OPERATION, "");
    }
  }

 protected:
  // Calls the operation for the request's oneof member through invoke(); false when none
  // (or an unknown one) is set.
  virtual bool dispatch(const Request& request, const std::shared_ptr<RuxRequest>& context) = 0;

  // Runs `call` (which calls the service and returns its future<R>) inside a server span named
  // spanName (only when the client sent a tracing context) with the request's ServerContext
  // installed, then replies once the future is ready: fill(Return&, const R&) (fill(Return&)
  // for R = void) builds the result; an exception in the future or thrown by `call` becomes
  // an UNKNOWN_EXCEPTION (7) reply with its what() ("Unknown" for a non-std exception).
  // A ready future is answered at once on this thread; a pending one from the thread that
  // completes it, through the server's pool; the request loop is never held up.
  template <class R, class Call, class Fill>
  void invoke(const std::shared_ptr<RuxRequest>& context, const char* spanName, Call&& call, Fill fill) {
    std::shared_ptr<opentracing::Span> span(tracing::startServerSpan(spanName, context->getTraceContext()));
    future<R> result;
    {
      tracing::ActiveSpanScope active(span.get());
      ServerContextProvider::setInstance(
          new ServerContextRux<R>(m_quib, context->getServiceName(), context->getClientId()));
      try {
        result = call();
      } catch (...) {
        ServerContextProvider::setInstance(nullptr);
        if (span) span->Finish();
        context->sendError(::tavo::quib::rux::rr::UNKNOWN_EXCEPTION, describeException(std::current_exception()));
        return;
      }
      ServerContextProvider::setInstance(nullptr);
    }
    if (result.is_ready() || !result.valid()) {
      complete<R>(context, span, std::move(result), fill);
      return;
    }
    RuxServer::Executor executor = executor_;
    result.then(boost::launch::sync, [executor, context, span, fill](future<R> done) mutable {
      auto shared = std::make_shared<future<R>>(std::move(done));
      executor([context, span, fill, shared]() mutable { complete<R>(context, span, std::move(*shared), fill); });
    });
  }

  RuxServer& m_ruxServer;  // valid while the server serves this dispatcher
  std::shared_ptr<Service> m_entity;
  std::shared_ptr<Quib> m_quib;

 private:
  RuxServer::Executor executor_;  // outlives the server (pending futures complete later)

  template <class R, class Fill>
  static void complete(const std::shared_ptr<RuxRequest>& context, const std::shared_ptr<opentracing::Span>& span,
                       future<R> done, Fill& fill) {
    Reply reply;
    try {
      if (!done.valid()) throw std::runtime_error("service returned no future");
      fillResult<R>(done, *reply.mutable_data(), fill);
    } catch (...) {
      if (span) span->Finish();
      context->sendError(::tavo::quib::rux::rr::UNKNOWN_EXCEPTION, describeException(std::current_exception()));
      return;
    }
    reply.mutable_header()->set_code(::tavo::quib::rux::rr::COMPLETED);
    if (span) span->Finish();
    context->sendReply(reply);
  }

  template <class R, class Fill>
  static std::enable_if_t<std::is_void<R>::value> fillResult(future<R>& done, Return& ret, Fill& fill) {
    done.get();
    fill(ret);
  }
  template <class R, class Fill>
  static std::enable_if_t<!std::is_void<R>::value> fillResult(future<R>& done, Return& ret, Fill& fill) {
    R value = done.get();
    fill(ret, value);
  }
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
