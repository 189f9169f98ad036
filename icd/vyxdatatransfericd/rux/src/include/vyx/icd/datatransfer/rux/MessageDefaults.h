#ifndef VYX_ICD_DATATRANSFER_RUX_MESSAGE_DEFAULTS_H
#define VYX_ICD_DATATRANSFER_RUX_MESSAGE_DEFAULTS_H

#include "vyx/icd/datatransfer/rux/DataTransferWire.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Every field of the value messages is required on the wire: these set each field that is
// not present to its default (0, "", NEW_DATA) and create the nested messages, so that a value
// can be sent whatever its user set. Present fields keep their values.
void completeMessage(wire::NotificationSample& message);
void completeMessage(wire::Sample& message);
void completeMessage(wire::DataPacket& message);

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
