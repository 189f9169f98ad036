#include "vyx/icd/remotecontrol/rux/AsyncRemoteControlRegistrationImpl.h"

#include <string>

#include "vyx/icd/rux/ListConversion.h"
#include "vyx/icd/rux/ResultFill.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

bool AsyncRemoteControlRegistrationImpl::dispatch(
    const Request& request, const std::shared_ptr<::tavo::quib::rr::RuxRequest>& context) {
  const Call& call = request.data();
  switch (call.request_case()) {
    case Call::kHandleRemoteCommand: {
      const auto& in = call.handleremotecommand();
      invoke<std::string>(
          context, "RemoteControlRegistration::HandleRemoteCommand",
          [&] {
            return m_entity->HandleRemoteCommand(in.image_widget_name(), in.command_name(),
                                                 icd::toVector(in.command_arguments()));
          },
          icd::resultInto(&Return::mutable_handleremotecommand));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
