#ifndef VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_SYNC_H
#define VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_SYNC_H

#include <quib/rr/ClientRrEntity.h>

#include "vyx/icd/remotecontrol/RemoteControlRegistration.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {

// Synchronous remote-control client: each call waits at most the reply time.
class RemoteControlRegistrationSync : public virtual RemoteControlRegistration,
                                      public virtual ::tavo::quib::rr::ClientRrEntity {
 public:
  ~RemoteControlRegistrationSync() override = default;
};

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
