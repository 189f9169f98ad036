/*
 * Implements the packet value on one wire message: plain fields are read and written directly in
 * m_ruxObj, while the nested sample is reached through m_sample, a view into that same message.
 * Each constructor first lets the base create, adopt or copy a message and then calls makeView,
 * which needs m_ruxObj to exist.
 */
#include "vyx/icd/datatransfer/rux/DataPacketImpl.h"

#include <utility>

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

DataPacketImpl::DataPacketImpl() { makeView(); }

DataPacketImpl::DataPacketImpl(std::shared_ptr<wire::DataPacket> message) : StreamKeyedValue(std::move(message)) {
  makeView();
}

DataPacketImpl::DataPacketImpl(const wire::DataPacket& message) : StreamKeyedValue(message) { makeView(); }

DataPacketImpl::DataPacketImpl(const std::string& data_stream_identifier, NotificationType notification_type,
                               std::int32_t sample_length, std::int32_t writer_index, std::uint64_t timestamp,
                               const Sample& sample) {
  // The view must come first, because the last step writes the sample's content through m_sample.
  makeView();
  setData_stream_identifier(data_stream_identifier);
  setNotification_type(notification_type);
  setSample_length(sample_length);
  setWriter_index(writer_index);
  setTimestamp(timestamp);
  *m_sample = sample;
}

DataPacketImpl::DataPacketImpl(const DataPacketImpl& other) : StreamKeyedValue(other) { makeView(); }

// Copies content into the existing message. As m_ruxObj is not replaced, m_sample stays valid; a
// member-wise assignment would make both packets share one message.
DataPacketImpl& DataPacketImpl::operator=(const DataPacketImpl& other) {
  copy(other);
  return *this;
}

// The aliasing shared_ptr points at the nested sample but shares ownership of the whole packet
// message, so a sample held by a caller outlives the packet object.
void DataPacketImpl::makeView() {
  m_sample = std::make_shared<SampleImpl>(std::shared_ptr<wire::Sample>(m_ruxObj, m_ruxObj->mutable_sample()));
}

std::int32_t DataPacketImpl::getSample_length() const { return m_ruxObj->sample_length(); }
void DataPacketImpl::setSample_length(std::int32_t sample_length) { m_ruxObj->set_sample_length(sample_length); }

std::int32_t DataPacketImpl::getWriter_index() const { return m_ruxObj->writer_index(); }
void DataPacketImpl::setWriter_index(std::int32_t writer_index) { m_ruxObj->set_writer_index(writer_index); }

std::uint64_t DataPacketImpl::getTimestamp() const { return m_ruxObj->timestamp(); }
void DataPacketImpl::setTimestamp(std::uint64_t timestamp) { m_ruxObj->set_timestamp(timestamp); }

std::shared_ptr<Sample> DataPacketImpl::getSample() const { return m_sample; }

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
