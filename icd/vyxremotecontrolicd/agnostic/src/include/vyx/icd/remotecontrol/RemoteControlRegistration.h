#ifndef VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_H
#define VYX_ICD_REMOTECONTROL_REMOTE_CONTROL_REGISTRATION_H

#include <quib/rr/RrEntity.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {

// A viewer's remote-control service, synchronous form: one command for one image widget,
// answered with the reply text.
class RemoteControlRegistration : public virtual ::tavo::quib::rr::RrEntity {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0x8e4c1c67u); }

  ~RemoteControlRegistration() override = default;

  virtual std::string HandleRemoteCommand(const std::string& image_widget_name,
                                          const std::string& command_name,
                                          const std::vector<std::string>& command_arguments) = 0;
};

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
