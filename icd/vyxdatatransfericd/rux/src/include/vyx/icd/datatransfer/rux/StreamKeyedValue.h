#ifndef VYX_ICD_DATATRANSFER_RUX_STREAM_KEYED_VALUE_H
#define VYX_ICD_DATATRANSFER_RUX_STREAM_KEYED_VALUE_H

#include <cstddef>
#include <memory>
#include <string>

#include "vyx/icd/datatransfer/KeyHash.h"
#include "vyx/icd/datatransfer/NotificationType.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"
#include "vyx/icd/datatransfer/rux/RuxValue.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// The fields and key rules shared by the values keyed by their stream (NotificationSample,
// DataPacket): data_stream_identifier (the key) and notification_type.
template <class T, class Impl, class Msg>
class StreamKeyedValue : public RuxValue<T, Impl, Msg> {
 public:
  std::size_t keyHash() const { return streamKeyHash(this->m_ruxObj->data_stream_identifier()); }

  bool keyEquals(const T& other) const override {
    return other.getData_stream_identifier() == this->m_ruxObj->data_stream_identifier();
  }
  std::unique_ptr<T> cloneKey() const override {
    auto key = std::make_unique<Impl>();
    key->setData_stream_identifier(this->m_ruxObj->data_stream_identifier());
    return key;
  }

  std::string getData_stream_identifier() const override { return this->m_ruxObj->data_stream_identifier(); }
  void setData_stream_identifier(const std::string& data_stream_identifier) override {
    this->m_ruxObj->set_data_stream_identifier(data_stream_identifier);
  }
  NotificationType getNotification_type() const override {
    return static_cast<NotificationType>(this->m_ruxObj->notification_type());
  }
  // Refuses a value outside the enum (std::invalid_argument): it could not be sent.
  void setNotification_type(NotificationType notification_type) override {
    checkNotificationType(notification_type);
    this->m_ruxObj->set_notification_type(static_cast<wire::NotificationType>(notification_type));
  }
  // Registration and deletion notices ride the topics of the data: the framework never drops
  // them when it drops data.
  bool isNotice() const override { return this->m_ruxObj->notification_type() != wire::NEW_DATA; }

 protected:
  using RuxValue<T, Impl, Msg>::RuxValue;
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
