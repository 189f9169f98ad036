/*
 * Implements the sample value on one wire message, with sample_id as its key. Numbers are read and
 * written directly in m_ruxObj; the two blobs are reached through views that makeViews ties to the
 * same message, so each constructor calls it once the base has set the message up.
 */
#include "vyx/icd/datatransfer/rux/SampleImpl.h"

#include <utility>

#include "vyx/icd/datatransfer/KeyHash.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

using ::tavo::quib::types::Blob;
using ::tavo::quib::types::rux::BlobImpl;
using ::tavo::quib::types::rux::BlobMessage;

SampleImpl::SampleImpl() { makeViews(); }

SampleImpl::SampleImpl(std::shared_ptr<wire::Sample> message) : RuxValue(std::move(message)) { makeViews(); }

SampleImpl::SampleImpl(const wire::Sample& message) : RuxValue(message) { makeViews(); }

SampleImpl::SampleImpl(std::int32_t topic_id, std::int32_t meta_data_length, const Blob& meta_data,
                       std::int32_t sample_id, std::int32_t data_length, const Blob& data) {
  // Needed before the blob assignments below, which write through the view pointers.
  makeViews();
  setTopic_id(topic_id);
  setMeta_data_length(meta_data_length);
  *m_meta_data = meta_data;
  setSample_id(sample_id);
  setData_length(data_length);
  *m_data = data;
}

// The base makes a new message, so the views are built on the copy and not taken from the other
// sample.
SampleImpl::SampleImpl(const SampleImpl& other) : RuxValue(other) { makeViews(); }

SampleImpl& SampleImpl::operator=(const SampleImpl& other) {
  copy(other);
  return *this;
}

// Both views share ownership of the message that holds the blobs, so a blob kept by a caller stays
// valid after the sample is gone. Run this again if m_ruxObj is ever pointed at another message.
void SampleImpl::makeViews() {
  m_meta_data = std::make_shared<BlobImpl>(std::shared_ptr<BlobMessage>(m_ruxObj, m_ruxObj->mutable_meta_data()));
  m_data = std::make_shared<BlobImpl>(std::shared_ptr<BlobMessage>(m_ruxObj, m_ruxObj->mutable_data()));
}

// Hashes the same single field that keyEquals compares; equal keys must give equal hashes.
std::size_t SampleImpl::keyHash() const { return sampleKeyHash(m_ruxObj->sample_id()); }

bool SampleImpl::keyEquals(const Sample& other) const { return other.getSample_id() == m_ruxObj->sample_id(); }

// Carries over the key alone: a sample with sample_id 7 and topic_id 3 gives one with sample_id 7,
// topic_id 0 and empty blobs.
std::unique_ptr<Sample> SampleImpl::cloneKey() const {
  auto key = std::make_unique<SampleImpl>();
  key->setSample_id(m_ruxObj->sample_id());
  return key;
}

std::int32_t SampleImpl::getTopic_id() const { return m_ruxObj->topic_id(); }
void SampleImpl::setTopic_id(std::int32_t topic_id) { m_ruxObj->set_topic_id(topic_id); }

std::int32_t SampleImpl::getMeta_data_length() const { return m_ruxObj->meta_data_length(); }
void SampleImpl::setMeta_data_length(std::int32_t meta_data_length) {
  m_ruxObj->set_meta_data_length(meta_data_length);
}

std::shared_ptr<Blob> SampleImpl::getMeta_data() const { return m_meta_data; }

std::int32_t SampleImpl::getSample_id() const { return m_ruxObj->sample_id(); }
void SampleImpl::setSample_id(std::int32_t sample_id) { m_ruxObj->set_sample_id(sample_id); }

std::int32_t SampleImpl::getData_length() const { return m_ruxObj->data_length(); }
void SampleImpl::setData_length(std::int32_t data_length) { m_ruxObj->set_data_length(data_length); }

std::shared_ptr<Blob> SampleImpl::getData() const { return m_data; }

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
