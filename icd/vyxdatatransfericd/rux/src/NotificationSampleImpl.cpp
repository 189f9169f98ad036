/*
 * Implements the notification value, whose two fields and key rules live in StreamKeyedValue.
 * There is no nested message and so no view to build, which leaves the constructors little more
 * than forwarding to the base.
 */
#include "vyx/icd/datatransfer/rux/NotificationSampleImpl.h"

#include <utility>

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

NotificationSampleImpl::NotificationSampleImpl() = default;

NotificationSampleImpl::NotificationSampleImpl(std::shared_ptr<wire::NotificationSample> message)
    : StreamKeyedValue(std::move(message)) {}

NotificationSampleImpl::NotificationSampleImpl(const wire::NotificationSample& message) : StreamKeyedValue(message) {}

NotificationSampleImpl::NotificationSampleImpl(const std::string& data_stream_identifier,
                                               NotificationType notification_type) {
  setData_stream_identifier(data_stream_identifier);
  // Throws std::invalid_argument for a value outside the enum, so no object is created.
  setNotification_type(notification_type);
}

NotificationSampleImpl::NotificationSampleImpl(const NotificationSampleImpl& other) : StreamKeyedValue(other) {}

// Writes into the existing message instead of sharing the other value's.
NotificationSampleImpl& NotificationSampleImpl::operator=(const NotificationSampleImpl& other) {
  copy(other);
  return *this;
}

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
