#ifndef VYX_ICD_DATATRANSFER_DATA_BROKER_REGISTRATION_SYNC_H
#define VYX_ICD_DATATRANSFER_DATA_BROKER_REGISTRATION_SYNC_H

#include <quib/rr/ClientRrEntity.h>

#include "vyx/icd/datatransfer/DataBrokerRegistration.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// Synchronous client of the broker service: each call waits at most the reply time.
class DataBrokerRegistrationSync : public virtual DataBrokerRegistration,
                                   public virtual ::tavo::quib::rr::ClientRrEntity {
 public:
  ~DataBrokerRegistrationSync() override = default;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
