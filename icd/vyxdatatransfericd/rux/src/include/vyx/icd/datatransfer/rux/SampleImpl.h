/*
 * Declares the sample value, keyed by sample_id, over a wire message that may stand alone or be
 * part of a packet's message.
 */
#ifndef VYX_ICD_DATATRANSFER_RUX_SAMPLE_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_SAMPLE_IMPL_H

#include <quib/rux/BlobImpl.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "vyx/icd/datatransfer/Sample.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"
#include "vyx/icd/datatransfer/rux/RuxValue.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Sample over its wire message; the two blobs are views of the message's nested blobs.
class SampleImpl : public RuxValue<Sample, SampleImpl, wire::Sample> {
 public:
  SampleImpl();
  // Used by DataPacketImpl with a pointer into its own message, so writes to this sample land in
  // the packet.
  explicit SampleImpl(std::shared_ptr<wire::Sample> message);
  explicit SampleImpl(const wire::Sample& message);
  SampleImpl(std::int32_t topic_id, std::int32_t meta_data_length, const ::tavo::quib::types::Blob& meta_data,
             std::int32_t sample_id, std::int32_t data_length, const ::tavo::quib::types::Blob& data);
  SampleImpl(const SampleImpl& other);
  // The using line below restores assignment from a plain Sample, which DataPacketImpl's field
  // constructor relies on.
  SampleImpl& operator=(const SampleImpl& other);
  using Sample::operator=;

  static std::int32_t typeHash() { return Sample::typeHash(); }
  std::size_t keyHash() const;

  // Reads the other key through its accessor, so it works with any Sample implementation.
  bool keyEquals(const Sample& other) const override;
  std::unique_ptr<Sample> cloneKey() const override;

  std::int32_t getTopic_id() const override;
  void setTopic_id(std::int32_t topic_id) override;
  // A stored number, not computed from the blob; setting one leaves the other unchanged.
  std::int32_t getMeta_data_length() const override;
  void setMeta_data_length(std::int32_t meta_data_length) override;
  std::shared_ptr<::tavo::quib::types::Blob> getMeta_data() const override;
  std::int32_t getSample_id() const override;
  void setSample_id(std::int32_t sample_id) override;
  std::int32_t getData_length() const override;
  void setData_length(std::int32_t data_length) override;
  std::shared_ptr<::tavo::quib::types::Blob> getData() const override;

 private:
  void makeViews();

  // Both pointers must keep referring to the blobs inside m_ruxObj.
  std::shared_ptr<::tavo::quib::types::rux::BlobImpl> m_meta_data;
  std::shared_ptr<::tavo::quib::types::rux::BlobImpl> m_data;
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
