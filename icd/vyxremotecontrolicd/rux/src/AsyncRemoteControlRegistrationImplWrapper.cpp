#include "vyx/icd/remotecontrol/rux/AsyncRemoteControlRegistrationImplWrapper.h"

#include <utility>

#include "vyx/icd/rux/ServiceCall.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {

AsyncRemoteControlRegistrationImplWrapper::AsyncRemoteControlRegistrationImplWrapper(
    std::shared_ptr<RemoteControlRegistration> entity)
    : m_entity(std::move(entity)) {}

::tavo::quib::future<std::string> AsyncRemoteControlRegistrationImplWrapper::HandleRemoteCommand(
    const std::string& image_widget_name, const std::string& command_name,
    const std::vector<std::string>& command_arguments) {
  return icd::callAsFuture<std::string>([&] {
    return m_entity->HandleRemoteCommand(image_widget_name, command_name, command_arguments);
  });
}

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
