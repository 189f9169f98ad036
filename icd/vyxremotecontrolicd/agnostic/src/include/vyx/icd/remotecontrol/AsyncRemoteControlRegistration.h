#ifndef VYX_ICD_REMOTECONTROL_ASYNC_REMOTE_CONTROL_REGISTRATION_H
#define VYX_ICD_REMOTECONTROL_ASYNC_REMOTE_CONTROL_REGISTRATION_H

#include <quib/Future.h>
#include <quib/rr/RrEntity.h>

#include <cstdint>

#include "vyx/icd/remotecontrol/RemoteControlOperations.h"
#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {

// A viewer's remote-control service, asynchronous form: the operations of
// VYX_REMOTE_CONTROL_OPERATIONS (RemoteControlOperations.h), the reply text as a future.
class AsyncRemoteControlRegistration : public virtual ::tavo::quib::rr::RrEntity {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0x8e4c1c67u); }

  ~AsyncRemoteControlRegistration() override = default;

  VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_ASYNC_OPERATION)
};

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
