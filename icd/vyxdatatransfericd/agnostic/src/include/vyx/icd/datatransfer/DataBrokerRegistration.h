#ifndef VYX_ICD_DATATRANSFER_DATA_BROKER_REGISTRATION_H
#define VYX_ICD_DATATRANSFER_DATA_BROKER_REGISTRATION_H

#include <quib/rr/RrEntity.h>

#include <cstdint>

#include "vyx/icd/datatransfer/DataBrokerOperations.h"
#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// The broker's request/reply service, synchronous form: one member per operation of
// VYX_DATA_BROKER_OPERATIONS (DataBrokerOperations.h), e.g.
//   virtual std::string get_shm_id(const std::string& data_stream_identifier) = 0;
class DataBrokerRegistration : public virtual ::tavo::quib::rr::RrEntity {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0xaba722d0u); }

  ~DataBrokerRegistration() override = default;

  VYX_DATA_BROKER_OPERATIONS(VYX_ICD_SYNC_OPERATION)
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
