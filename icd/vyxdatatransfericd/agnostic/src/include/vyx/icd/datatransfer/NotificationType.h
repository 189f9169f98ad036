#ifndef VYX_ICD_DATATRANSFER_NOTIFICATION_TYPE_H
#define VYX_ICD_DATATRANSFER_NOTIFICATION_TYPE_H

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tavo {
namespace vyx {
namespace datatransfer {

// What happened to a stream; the broker's own notification enum uses the same values.
enum NotificationType : std::int32_t {
  NEW_DATA = 0,   // a new sample is in the stream's ring
  PUB_REG = 1,    // the stream's publisher registered
  PUB_UNREG = 2,  // the stream's publisher unregistered
  SHM_DEL = 3     // the stream's segment was deleted
};

inline bool isValidNotificationType(std::int64_t value) { return value >= NEW_DATA && value <= SHM_DEL; }

// Setters call this: a value outside the enum cannot be encoded on the wire.
inline void checkNotificationType(std::int64_t value) {
  if (!isValidNotificationType(value)) {
    throw std::invalid_argument("NotificationType out of range (0-3): " + std::to_string(value));
  }
}

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
