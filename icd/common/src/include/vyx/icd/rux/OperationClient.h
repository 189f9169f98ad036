#ifndef VYX_ICD_RUX_OPERATION_CLIENT_H
#define VYX_ICD_RUX_OPERATION_CLIENT_H

#include <quib/Future.h>
#include <quib/rux/ClientAsyncImpl.h>

#include <tuple>
#include <type_traits>

#include "vyx/icd/rux/WireOperation.h"

namespace tavo {
namespace vyx {
namespace icd {

// Asynchronous client of an interface whose operations are listed (vyx/icd/OperationList.h),
// for the asynchronous client form I: one member per operation, made by
// VYX_ICD_RUX_CLIENT_OPERATION.
template <class I, class Request, class Reply>
class OperationClient : public ::tavo::quib::rr::ClientAsyncImpl<I, Request, Reply> {
  using Base = ::tavo::quib::rr::ClientAsyncImpl<I, Request, Reply>;

 public:
  using Base::Base;

 protected:
  using Interface = I;
  using Call = CallOf<Request>;
  using Return = ReturnOf<Reply>;

  // Sends the operation `Method` named `name` with `arguments` in a client span named after
  // the operation; the future receives its result (see ClientAsyncImpl::call), the result
  // type's default when the reply holds no result of this operation.
  template <auto Method, class... Arguments>
  auto send(const char* name, const std::tuple<Arguments...>& arguments) {
    const auto& wire = wireOperation<Call, Return, Method>(name);
    using Result = typename std::decay_t<decltype(wire)>::Result;
    Request request;
    std::apply([&](const auto&... values) { wire.fillCall(*request.mutable_data(), values...); }, arguments);
    if constexpr (std::is_void<Result>::value) {
      return this->template call<Result>(name, request);
    } else {
      return this->template call<Result>(name, request, [&wire](const Reply& reply) {
        return wire.result(reply.has_data() ? &reply.data() : nullptr);
      });
    }
  }
};

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

// Member makers for the bindings' clients (pass one to the interface's operation list):

// In an OperationClient: future<result> name(parameters) override, sending the request.
#define VYX_ICD_RUX_CLIENT_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS)  \
  ::tavo::quib::future<RESULT> NAME PARAMETERS override {                  \
    return send<&Interface::NAME>(#NAME, std::forward_as_tuple ARGUMENTS); \
  }

// In a ClientSyncImpl: result name(parameters) override, waiting for the delegate's reply.
#define VYX_ICD_RUX_SYNC_CLIENT_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS) \
  RESULT NAME PARAMETERS override { return waitFor(m_delegate.NAME ARGUMENTS); }

#endif
