/*
 * Passes the command unchanged to the asynchronous delegate and blocks in waitFor until the reply
 * is there, the call has failed or the reply time is over.
 */
#include "vyx/icd/remotecontrol/rux/RemoteControlRegistrationSyncImpl.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

std::string RemoteControlRegistrationSyncImpl::HandleRemoteCommand(
    const std::string& image_widget_name, const std::string& command_name,
    const std::vector<std::string>& command_arguments) {
  return waitFor(
      m_delegate.HandleRemoteCommand(image_widget_name, command_name, command_arguments));
}

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
