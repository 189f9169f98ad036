#ifndef VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_WIRE_H
#define VYX_ICD_REMOTECONTROL_RUX_REMOTE_CONTROL_WIRE_H

#include "Vyxremotecontrolicd.pb.h"

namespace tavo {
namespace vyx {
namespace remotecontrol {
namespace rux {

// Messages of the remote-control wire schema.
namespace wire = ::generated::rux::tavo::vyx::remotecontrol;
using Request = wire::RemoteControlRegistration_Request;
using Reply = wire::RemoteControlRegistration_Reply;
using Call = wire::RemoteControlRegistration_Call;
using Return = wire::RemoteControlRegistration_Return;

}  // namespace rux
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

#endif
