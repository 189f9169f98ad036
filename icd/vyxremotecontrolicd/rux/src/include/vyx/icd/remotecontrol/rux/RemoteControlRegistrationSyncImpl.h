#ifndef VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_SYNC_IMPL_H
#define VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_SYNC_IMPL_H

#include <quib/rux/ClientAsyncImpl.h>

#include <string>
#include <vector>

#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/remotecontrol/rux/RemoteControlRegistrationAsyncImpl.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

// Synchronous client: waits for the asynchronous delegate's reply at most the reply time.
class RemoteControlRegistrationSyncImpl
    : public ::tavo::quib::rr::ClientSyncImpl<RemoteControlRegistrationSync,
                                              RemoteControlRegistrationAsyncImpl> {
 public:
  using ClientSyncImpl::ClientSyncImpl;

  std::string HandleRemoteCommand(const std::string& image_widget_name,
                                  const std::string& command_name,
                                  const std::vector<std::string>& command_arguments) override;
};

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
