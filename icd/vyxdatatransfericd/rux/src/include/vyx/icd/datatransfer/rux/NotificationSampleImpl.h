/*
 * Declares the notification value with only its constructors, assignment and type hash, because
 * its fields, key and notice rule are inherited from StreamKeyedValue.
 */
#ifndef VYX_ICD_DATATRANSFER_RUX_NOTIFICATION_SAMPLE_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_NOTIFICATION_SAMPLE_IMPL_H

#include <cstdint>
#include <memory>
#include <string>

#include "vyx/icd/datatransfer/NotificationSample.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"
#include "vyx/icd/datatransfer/rux/StreamKeyedValue.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// NotificationSample over its wire message.
class NotificationSampleImpl
    : public StreamKeyedValue<NotificationSample, NotificationSampleImpl, wire::NotificationSample> {
 public:
  NotificationSampleImpl();
  explicit NotificationSampleImpl(std::shared_ptr<wire::NotificationSample> message);
  explicit NotificationSampleImpl(const wire::NotificationSample& message);
  NotificationSampleImpl(const std::string& data_stream_identifier, NotificationType notification_type);
  NotificationSampleImpl(const NotificationSampleImpl& other);
  // Written out because the default would share the other value's message. It hides the
  // interface's assignment, so the using line below makes that one available again.
  NotificationSampleImpl& operator=(const NotificationSampleImpl& other);
  using NotificationSample::operator=;

  // Forwards to the interface, so both types give the same hash.
  static std::int32_t typeHash() { return NotificationSample::typeHash(); }
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
