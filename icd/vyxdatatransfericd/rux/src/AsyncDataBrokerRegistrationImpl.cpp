#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImpl.h"

#include <string>

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

bool AsyncDataBrokerRegistrationImpl::dispatch(const Request& request,
                                               const std::shared_ptr<::tavo::quib::rr::RuxRequest>& context) {
  const std::string& operation = icd::setMemberName(request.data());
  // One line per operation: the call member named as the operation calls it.
#define VYX_DATA_BROKER_SERVE(RESULT, NAME, PARAMETERS, ARGUMENTS)                                     \
  if (operation == #NAME) {                                                                            \
    return serve<&AsyncDataBrokerRegistration::NAME>(context, #NAME, "DataBrokerRegistration::" #NAME, \
                                                     request.data());                                  \
  }
  VYX_DATA_BROKER_OPERATIONS(VYX_DATA_BROKER_SERVE)
#undef VYX_DATA_BROKER_SERVE
  return false;
}

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
