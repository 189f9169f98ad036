#ifndef VYX_ICD_DATATRANSFER_RUX_ASYNC_DATA_BROKER_REGISTRATION_IMPL_WRAPPER_H
#define VYX_ICD_DATATRANSFER_RUX_ASYNC_DATA_BROKER_REGISTRATION_IMPL_WRAPPER_H

#include <memory>

#include "vyx/icd/datatransfer/AsyncDataBrokerRegistration.h"
#include "vyx/icd/datatransfer/DataBrokerRegistration.h"
#include "vyx/icd/rux/ServiceCall.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// Serves a synchronous broker service through the asynchronous form: each call runs the
// service on the calling thread and returns a ready future (exceptions as icd::callAsFuture
// turns them).
class AsyncDataBrokerRegistrationImplWrapper : public AsyncDataBrokerRegistration {
 public:
  explicit AsyncDataBrokerRegistrationImplWrapper(std::shared_ptr<DataBrokerRegistration> entity);

  VYX_DATA_BROKER_OPERATIONS(VYX_ICD_OPERATION_AS_FUTURE)

 private:
  std::shared_ptr<DataBrokerRegistration> m_entity;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
