#ifndef VYX_ICD_REMOTECONTROL_RUX_ASYNC_REMOTE_CONTROL_REGISTRATION_IMPL_WRAPPER_H
#define VYX_ICD_REMOTECONTROL_RUX_ASYNC_REMOTE_CONTROL_REGISTRATION_IMPL_WRAPPER_H

#include <memory>

#include "vyx/icd/remotecontrol/AsyncRemoteControlRegistration.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistration.h"
#include "vyx/icd/rux/ServiceCall.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {

// Serves a synchronous service through the asynchronous form: each call runs the service on
// the calling thread and returns a ready future (exceptions as icd::callAsFuture turns them).
class AsyncRemoteControlRegistrationImplWrapper : public AsyncRemoteControlRegistration {
 public:
  explicit AsyncRemoteControlRegistrationImplWrapper(std::shared_ptr<RemoteControlRegistration> entity);

  VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_OPERATION_AS_FUTURE)

 private:
  std::shared_ptr<RemoteControlRegistration> m_entity;
};

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
