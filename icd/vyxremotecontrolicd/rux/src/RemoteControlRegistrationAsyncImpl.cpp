/*
 * Packs a command's three arguments into a request, sends it and returns a future of the text
 * taken from the reply.
 */
#include "vyx/icd/remotecontrol/rux/RemoteControlRegistrationAsyncImpl.h"

#include "vyx/icd/rux/ListConversion.h"
#include "vyx/icd/rux/ResultExtract.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

::tavo::quib::future<std::string> RemoteControlRegistrationAsyncImpl::HandleRemoteCommand(
    const std::string& image_widget_name, const std::string& command_name,
    const std::vector<std::string>& command_arguments) {
  Request request;
  // The server's dispatcher picks the operation by the member set here, not by the name given to
  // call().
  auto* in = request.mutable_data()->mutable_handleremotecommand();
  in->set_image_widget_name(image_widget_name);
  in->set_command_name(command_name);
  icd::fillList(in->mutable_command_arguments(), command_arguments);
  // The case and the accessor must belong to the same operation.
  return call<std::string>(
      "HandleRemoteCommand", request,
      icd::resultFrom<std::string>(Return::kHandleRemoteCommand, &Return::handleremotecommand));
}

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
