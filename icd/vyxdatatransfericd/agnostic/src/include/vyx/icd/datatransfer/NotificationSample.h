/*
 * Declares the notice that a stream's subscribers receive as an abstract value, with the stream
 * identifier as key and a notification type beside it. A binding derives from it and supplies the
 * storage. Assignment is written here once, through the virtual getters and setters, so it also
 * works between values of two different bindings.
 */
#ifndef VYX_ICD_DATATRANSFER_NOTIFICATION_SAMPLE_H
#define VYX_ICD_DATATRANSFER_NOTIFICATION_SAMPLE_H

#include <quib/ps/DataEntity.h>

#include <cstdint>
#include <string>

#include "vyx/icd/datatransfer/NotificationType.h"
#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// Tells a stream's subscribers what happened to the stream. Key: data_stream_identifier.
class NotificationSample : public ::tavo::quib::ps::DataEntity<NotificationSample> {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0x31e2d56bu); }

  ~NotificationSample() override = default;

  virtual std::string getData_stream_identifier() const = 0;
  virtual void setData_stream_identifier(const std::string& data_stream_identifier) = 0;
  virtual NotificationType getNotification_type() const = 0;
  // Throws std::invalid_argument for a value outside NEW_DATA..SHM_DEL.
  virtual void setNotification_type(NotificationType notification_type) = 0;

  NotificationSample& operator=(const NotificationSample& other) {
    if (this != &other) {
      setData_stream_identifier(other.getData_stream_identifier());
      // Going through the setter keeps its range check on this path: a source value of 4 would
      // throw std::invalid_argument.
      setNotification_type(other.getNotification_type());
    }
    return *this;
  }

 protected:
  NotificationSample() = default;
  NotificationSample(const NotificationSample&) = default;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
