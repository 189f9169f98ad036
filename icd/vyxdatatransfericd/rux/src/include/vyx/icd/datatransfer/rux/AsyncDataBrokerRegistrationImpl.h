#ifndef VYX_ICD_DATATRANSFER_RUX_ASYNC_DATA_BROKER_REGISTRATION_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_ASYNC_DATA_BROKER_REGISTRATION_IMPL_H

#include <memory>

#include "vyx/icd/datatransfer/AsyncDataBrokerRegistration.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"
#include "vyx/icd/rux/OperationDispatcher.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Server dispatcher: turns a request into a call of the served asynchronous broker service
// and replies once its future is ready.
class AsyncDataBrokerRegistrationImpl : public icd::OperationDispatcher<AsyncDataBrokerRegistration, Request, Reply> {
 public:
  using OperationDispatcher::OperationDispatcher;

 protected:
  bool dispatch(const Request& request, const std::shared_ptr<::tavo::quib::rr::RuxRequest>& context) override;
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
