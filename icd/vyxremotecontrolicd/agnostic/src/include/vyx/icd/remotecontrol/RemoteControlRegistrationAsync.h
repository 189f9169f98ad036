#ifndef VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_ASYNC_H
#define VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_ASYNC_H

#include <quib/rr/ClientRrEntity.h>

#include "vyx/icd/remotecontrol/AsyncRemoteControlRegistration.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {

// Asynchronous remote-control client: the reply text as a future.
class RemoteControlRegistrationAsync : public virtual AsyncRemoteControlRegistration,
                                       public virtual ::tavo::quib::rr::ClientRrEntity {
 public:
  ~RemoteControlRegistrationAsync() override = default;
};

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
