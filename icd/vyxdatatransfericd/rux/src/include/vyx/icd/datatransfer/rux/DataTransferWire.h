#ifndef VYX_ICD_DATATRANSFER_RUX_DATA_TRANSFER_WIRE_H
#define VYX_ICD_DATATRANSFER_RUX_DATA_TRANSFER_WIRE_H

#include "Vyxdatatransfericd.pb.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Messages of the data-transfer wire schema.
namespace wire = ::generated::rux::tavo::vyx::datatransfer;
using Request = wire::DataBrokerRegistration_Request;
using Reply = wire::DataBrokerRegistration_Reply;
using Call = wire::DataBrokerRegistration_Call;
using Return = wire::DataBrokerRegistration_Return;

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
