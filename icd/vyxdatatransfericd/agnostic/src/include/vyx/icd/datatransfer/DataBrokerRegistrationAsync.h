#ifndef VYX_ICD_DATATRANSFER_DATA_BROKER_REGISTRATION_ASYNC_H
#define VYX_ICD_DATATRANSFER_DATA_BROKER_REGISTRATION_ASYNC_H

#include <quib/rr/ClientRrEntity.h>

#include "vyx/icd/datatransfer/AsyncDataBrokerRegistration.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// Asynchronous client of the broker service: each call returns a future of its reply.
class DataBrokerRegistrationAsync : public virtual AsyncDataBrokerRegistration,
                                    public virtual ::tavo::quib::rr::ClientRrEntity {
 public:
  ~DataBrokerRegistrationAsync() override = default;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
