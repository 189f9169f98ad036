/*
 * Declares the packet value as a thin layer over its wire message. The stream key and notification
 * type come from StreamKeyedValue; added here are the numeric fields and the nested sample.
 */
#ifndef VYX_ICD_DATATRANSFER_RUX_DATA_PACKET_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_DATA_PACKET_IMPL_H

#include <cstdint>
#include <memory>
#include <string>

#include "vyx/icd/datatransfer/DataPacket.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"
#include "vyx/icd/datatransfer/rux/SampleImpl.h"
#include "vyx/icd/datatransfer/rux/StreamKeyedValue.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// DataPacket over its wire message; the nested sample is a view of the message's sample.
class DataPacketImpl : public StreamKeyedValue<DataPacket, DataPacketImpl, wire::DataPacket> {
 public:
  DataPacketImpl();
  // Shares the caller's message, so later changes on either side are seen by both; the constructor
  // below works on a copy.
  explicit DataPacketImpl(std::shared_ptr<wire::DataPacket> message);
  explicit DataPacketImpl(const wire::DataPacket& message);
  DataPacketImpl(const std::string& data_stream_identifier, NotificationType notification_type,
                 std::int32_t sample_length, std::int32_t writer_index, std::uint64_t timestamp, const Sample& sample);
  DataPacketImpl(const DataPacketImpl& other);
  // Declaring this hides the interface's assignment, which the using line below brings back for
  // other DataPacket implementations.
  DataPacketImpl& operator=(const DataPacketImpl& other);
  using DataPacket::operator=;

  static std::int32_t typeHash() { return DataPacket::typeHash(); }

  std::int32_t getSample_length() const override;
  void setSample_length(std::int32_t sample_length) override;
  std::int32_t getWriter_index() const override;
  void setWriter_index(std::int32_t writer_index) override;
  std::uint64_t getTimestamp() const override;
  void setTimestamp(std::uint64_t timestamp) override;
  // Gives the live view: changes made through it change this packet.
  std::shared_ptr<Sample> getSample() const override;

 private:
  void makeView();

  // Must refer to the sample inside m_ruxObj at all times.
  std::shared_ptr<SampleImpl> m_sample;
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
