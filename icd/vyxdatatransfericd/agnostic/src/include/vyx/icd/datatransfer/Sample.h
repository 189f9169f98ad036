#ifndef VYX_ICD_DATATRANSFER_SAMPLE_H
#define VYX_ICD_DATATRANSFER_SAMPLE_H

#include <quib/ps/DataEntity.h>
#include <quib/types/Blob.h>

#include <cstdint>
#include <memory>

#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// One data sample: the serialized metadata record (meta_data_length valid bytes of meta_data)
// and the sample bytes (data_length bytes of data). Key: sample_id. The two blobs belong to
// the sample and are changed in place.
class Sample : public ::tavo::quib::ps::DataEntity<Sample> {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0x4b7420d1u); }

  ~Sample() override = default;

  virtual std::int32_t getTopic_id() const = 0;
  virtual void setTopic_id(std::int32_t topic_id) = 0;
  virtual std::int32_t getMeta_data_length() const = 0;
  virtual void setMeta_data_length(std::int32_t meta_data_length) = 0;
  virtual std::shared_ptr<::tavo::quib::types::Blob> getMeta_data() const = 0;
  virtual std::int32_t getSample_id() const = 0;
  virtual void setSample_id(std::int32_t sample_id) = 0;
  virtual std::int32_t getData_length() const = 0;
  virtual void setData_length(std::int32_t data_length) = 0;
  virtual std::shared_ptr<::tavo::quib::types::Blob> getData() const = 0;

  Sample& operator=(const Sample& other) {
    if (this != &other) {
      setTopic_id(other.getTopic_id());
      setMeta_data_length(other.getMeta_data_length());
      *getMeta_data() = *other.getMeta_data();
      setSample_id(other.getSample_id());
      setData_length(other.getData_length());
      *getData() = *other.getData();
    }
    return *this;
  }

 protected:
  Sample() = default;
  Sample(const Sample&) = default;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
