#ifndef VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_SYNC_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_SYNC_IMPL_H

#include <quib/rux/ClientAsyncImpl.h>

#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/icd/datatransfer/rux/DataBrokerRegistrationAsyncImpl.h"
#include "vyx/icd/rux/OperationClient.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Synchronous client of the broker service: waits for the asynchronous delegate's reply at
// most the reply time.
class DataBrokerRegistrationSyncImpl
    : public ::tavo::quib::rr::ClientSyncImpl<DataBrokerRegistrationSync, DataBrokerRegistrationAsyncImpl> {
 public:
  using ClientSyncImpl::ClientSyncImpl;

  VYX_DATA_BROKER_OPERATIONS(VYX_ICD_RUX_SYNC_CLIENT_OPERATION)
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
