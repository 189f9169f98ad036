#ifndef VYX_ICD_RUX_OPERATION_DISPATCHER_H
#define VYX_ICD_RUX_OPERATION_DISPATCHER_H

#include <quib/rux/RuxServiceDispatcher.h>

#include <exception>
#include <memory>
#include <tuple>

#include "vyx/icd/rux/WireOperation.h"

namespace tavo {
namespace vyx {
namespace icd {

// Server dispatcher of an interface whose operations are listed (vyx/icd/OperationList.h):
// its dispatch() serves the request's operation with serve(), one line per operation:
//
//   bool dispatch(const Request& request, const std::shared_ptr<RuxRequest>& context) override {
//     const std::string& operation = setMemberName(request.data());
//     if (operation == "get_shm_id")
//       return serve<&Service::get_shm_id>(context, "get_shm_id",
//                                          "DataBrokerRegistration::get_shm_id", request.data());
//     ...
//     return false;  // no or an unknown operation: answered with UNKNOWN_OPERATION (6)
//   }
template <class Service, class Request, class Reply>
class OperationDispatcher : public ::tavo::quib::rr::RuxServiceDispatcher<Service, Request, Reply> {
  using Base = ::tavo::quib::rr::RuxServiceDispatcher<Service, Request, Reply>;

 public:
  using Base::Base;

 protected:
  using Call = CallOf<Request>;
  using Return = ReturnOf<Reply>;

  // Calls the service's operation `Method` named `name` with the arguments in `call` inside a
  // server span named `spanName` and replies with its result (see RuxServiceDispatcher::invoke).
  // Always true: the request is answered.
  template <auto Method>
  bool serve(const std::shared_ptr<::tavo::quib::rr::RuxRequest>& context, const char* name, const char* spanName,
             const Call& call) {
    using Wire = WireOperation<Call, Return, decltype(Method)>;
    const Wire* wire = nullptr;
    try {
      wire = &wireOperation<Call, Return, Method>(name);
    } catch (const std::exception& e) {
      context->sendError(::tavo::quib::rux::rr::UNKNOWN_EXCEPTION, e.what());
      return true;
    }
    this->template invoke<typename Wire::Result>(
        context, spanName,
        [&] {
          return std::apply([&](const auto&... arguments) { return (this->m_entity.get()->*Method)(arguments...); },
                            wire->arguments(call));
        },
        [wire](Return& ret, const auto&... result) { wire->fillReturn(ret, result...); });
    return true;
  }
};

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

#endif
