#ifndef VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_SYNC_IMPL_H
#define VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_SYNC_IMPL_H

#include <quib/rux/ClientAsyncImpl.h>

#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/remotecontrol/rux/RemoteControlRegistrationAsyncImpl.h"
#include "vyx/icd/rux/OperationClient.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

// Synchronous client: waits for the asynchronous delegate's reply at most the reply time.
class RemoteControlRegistrationSyncImpl
    : public ::tavo::quib::rr::ClientSyncImpl<RemoteControlRegistrationSync, RemoteControlRegistrationAsyncImpl> {
 public:
  using ClientSyncImpl::ClientSyncImpl;

  VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_RUX_SYNC_CLIENT_OPERATION)
};

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
