#ifndef VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_ASYNC_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_ASYNC_IMPL_H

#include "vyx/icd/datatransfer/DataBrokerRegistrationAsync.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"
#include "vyx/icd/rux/OperationClient.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Asynchronous client of the broker service: each call sends one request and returns the
// future of its reply.
class DataBrokerRegistrationAsyncImpl : public icd::OperationClient<DataBrokerRegistrationAsync, Request, Reply> {
 public:
  using OperationClient::OperationClient;

  VYX_DATA_BROKER_OPERATIONS(VYX_ICD_RUX_CLIENT_OPERATION)
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
