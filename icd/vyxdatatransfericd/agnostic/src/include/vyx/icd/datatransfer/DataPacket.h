#ifndef VYX_ICD_DATATRANSFER_DATA_PACKET_H
#define VYX_ICD_DATATRANSFER_DATA_PACKET_H

#include <quib/ps/DataEntity.h>

#include <cstdint>
#include <memory>
#include <string>

#include "vyx/icd/datatransfer/NotificationType.h"
#include "vyx/icd/datatransfer/Sample.h"
#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// One sample of a stream, or a registration notice, sent from one broker to another, with the
// ring slot's sample_length, writer_index and timestamp (milliseconds since the epoch).
// Key: data_stream_identifier. The nested sample belongs to the packet and is changed in place.
class DataPacket : public ::tavo::quib::ps::DataEntity<DataPacket> {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0xbc2a99deu); }

  ~DataPacket() override = default;

  virtual std::string getData_stream_identifier() const = 0;
  virtual void setData_stream_identifier(const std::string& data_stream_identifier) = 0;
  virtual NotificationType getNotification_type() const = 0;
  // Throws std::invalid_argument for a value outside NEW_DATA..SHM_DEL.
  virtual void setNotification_type(NotificationType notification_type) = 0;
  virtual std::int32_t getSample_length() const = 0;
  virtual void setSample_length(std::int32_t sample_length) = 0;
  virtual std::int32_t getWriter_index() const = 0;
  virtual void setWriter_index(std::int32_t writer_index) = 0;
  virtual std::uint64_t getTimestamp() const = 0;
  virtual void setTimestamp(std::uint64_t timestamp) = 0;
  virtual std::shared_ptr<Sample> getSample() const = 0;

  DataPacket& operator=(const DataPacket& other) {
    if (this != &other) {
      setData_stream_identifier(other.getData_stream_identifier());
      setNotification_type(other.getNotification_type());
      setSample_length(other.getSample_length());
      setWriter_index(other.getWriter_index());
      setTimestamp(other.getTimestamp());
      *getSample() = *other.getSample();
    }
    return *this;
  }

 protected:
  DataPacket() = default;
  DataPacket(const DataPacket&) = default;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
