#ifndef VYX_UUID_H
#define VYX_UUID_H

#include <string>

namespace vyx {

// A random version-4 UUID (RFC 4122) from the operating system's random source, in the
// 36-character lower-case text form. Raises std::runtime_error when the source fails.
std::string NewUuid();

}  // namespace vyx

#endif
