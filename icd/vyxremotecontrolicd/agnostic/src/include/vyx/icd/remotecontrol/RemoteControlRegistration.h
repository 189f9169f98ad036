#ifndef VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_H
#define VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_H

#include <quib/rr/RrEntity.h>

#include <cstdint>

#include "vyx/icd/remotecontrol/RemoteControlOperations.h"
#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {

// A viewer's remote-control service, synchronous form: one command for one image widget,
// answered with the reply text; its operations are VYX_REMOTE_CONTROL_OPERATIONS
// (RemoteControlOperations.h).
class RemoteControlRegistration : public virtual ::tavo::quib::rr::RrEntity {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0x8e4c1c67u); }

  ~RemoteControlRegistration() override = default;

  VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_SYNC_OPERATION)
};

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
