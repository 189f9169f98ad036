#ifndef VYX_ICD_DATATRANSFER_ASYNC_DATA_BROKER_REGISTRATION_H
#define VYX_ICD_DATATRANSFER_ASYNC_DATA_BROKER_REGISTRATION_H

#include <quib/Future.h>
#include <quib/rr/RrEntity.h>

#include <cstdint>

#include "vyx/icd/datatransfer/DataBrokerOperations.h"
#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// The broker's request/reply service, asynchronous form: the operations of
// VYX_DATA_BROKER_OPERATIONS (DataBrokerOperations.h), each result a future, e.g.
//   virtual future<std::string> get_shm_id(const std::string& data_stream_identifier) = 0;
class AsyncDataBrokerRegistration : public virtual ::tavo::quib::rr::RrEntity {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0xaba722d0u); }

  ~AsyncDataBrokerRegistration() override = default;

  VYX_DATA_BROKER_OPERATIONS(VYX_ICD_ASYNC_OPERATION)
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
