#ifndef VYX_UTC_TIMESTAMP_H
#define VYX_UTC_TIMESTAMP_H

#include <string>

namespace vyx {

// Current UTC time as "YYYY-MM-DD hh:mm:ss.uuuuuu".
std::string CurrentUtcTimestamp();

}  // namespace vyx

#endif
