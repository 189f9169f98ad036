#ifndef VYX_TESTSUPPORT_SHARED_MEMORY_H
#define VYX_TESTSUPPORT_SHARED_MEMORY_H

#include <string>

namespace vyx {
namespace test {

// Removes every shared-memory segment whose name starts with `prefix` (what a stopped or
// killed broker of a test left behind).
void RemoveSegmentsWithPrefix(const std::string& prefix);

}  // namespace test
}  // namespace vyx

#endif
