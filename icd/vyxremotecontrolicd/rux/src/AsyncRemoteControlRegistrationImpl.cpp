#include "vyx/icd/remotecontrol/rux/AsyncRemoteControlRegistrationImpl.h"

#include <string>

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

bool AsyncRemoteControlRegistrationImpl::dispatch(const Request& request,
                                                  const std::shared_ptr<::tavo::quib::rr::RuxRequest>& context) {
  const std::string& operation = icd::setMemberName(request.data());
  // One line per operation: the call member named as the operation calls it.
#define VYX_REMOTE_CONTROL_SERVE(RESULT, NAME, PARAMETERS, ARGUMENTS)                                        \
  if (operation == #NAME) {                                                                                  \
    return serve<&AsyncRemoteControlRegistration::NAME>(context, #NAME, "RemoteControlRegistration::" #NAME, \
                                                        request.data());                                     \
  }
  VYX_REMOTE_CONTROL_OPERATIONS(VYX_REMOTE_CONTROL_SERVE)
#undef VYX_REMOTE_CONTROL_SERVE
  return false;
}

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
