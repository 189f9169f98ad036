#ifndef VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_ASYNC_IMPL_H
#define VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_REGISTRATION_ASYNC_IMPL_H

#include <quib/rux/ClientAsyncImpl.h>

#include <string>
#include <vector>

#include "vyx/icd/remotecontrol/RemoteControlRegistrationAsync.h"
#include "vyx/icd/remotecontrol/rux/RemoteControlWire.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

// Asynchronous client: each call sends one request and returns the future of its reply.
class RemoteControlRegistrationAsyncImpl
    : public ::tavo::quib::rr::ClientAsyncImpl<RemoteControlRegistrationAsync, Request, Reply> {
 public:
  using ClientAsyncImpl::ClientAsyncImpl;

  ::tavo::quib::future<std::string> HandleRemoteCommand(
      const std::string& image_widget_name, const std::string& command_name,
      const std::vector<std::string>& command_arguments) override;
};

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
