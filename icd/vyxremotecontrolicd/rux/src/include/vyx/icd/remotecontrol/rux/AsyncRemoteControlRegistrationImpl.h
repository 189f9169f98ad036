#ifndef VYX_ICD_REMOTECONTROL_RUX_ASYNC_REMOTE_CONTROL_REGISTRATION_IMPL_H
#define VYX_ICD_REMOTECONTROL_RUX_ASYNC_REMOTE_CONTROL_REGISTRATION_IMPL_H

#include <memory>

#include "vyx/icd/remotecontrol/AsyncRemoteControlRegistration.h"
#include "vyx/icd/remotecontrol/rux/RemoteControlWire.h"
#include "vyx/icd/rux/OperationDispatcher.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

// Server dispatcher: turns a request into a call of the served asynchronous service and
// replies once its future is ready.
class AsyncRemoteControlRegistrationImpl
    : public icd::OperationDispatcher<AsyncRemoteControlRegistration, Request, Reply> {
 public:
  using OperationDispatcher::OperationDispatcher;

 protected:
  bool dispatch(const Request& request, const std::shared_ptr<::tavo::quib::rr::RuxRequest>& context) override;
};

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
