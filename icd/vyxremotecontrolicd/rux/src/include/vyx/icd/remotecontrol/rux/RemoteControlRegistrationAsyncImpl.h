#ifndef VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_ASYNC_IMPL_H
#define VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_ASYNC_IMPL_H

#include "vyx/icd/remotecontrol/RemoteControlRegistrationAsync.h"
#include "vyx/icd/remotecontrol/rux/RemoteControlWire.h"
#include "vyx/icd/rux/OperationClient.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

// Asynchronous client: each call sends one request and returns the future of its reply.
class RemoteControlRegistrationAsyncImpl : public icd::OperationClient<RemoteControlRegistrationAsync, Request, Reply> {
 public:
  using OperationClient::OperationClient;

  VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_RUX_CLIENT_OPERATION)
};

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
