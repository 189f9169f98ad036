/*
 * Shares ownership of the synchronous service, so that it lives at least as long as the wrapper
 * forwarding to it.
 */
#include "vyx/icd/remotecontrol/rux/AsyncRemoteControlRegistrationImplWrapper.h"

#include <utility>

namespace tavo {
namespace vyx {
namespace remotecontrol {

AsyncRemoteControlRegistrationImplWrapper::AsyncRemoteControlRegistrationImplWrapper(
    std::shared_ptr<RemoteControlRegistration> entity)
    : m_entity(std::move(entity)) {}

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
