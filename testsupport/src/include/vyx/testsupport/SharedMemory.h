#ifndef VYX_TESTSUPPORT_SHARED_MEMORY_H
#define VYX_TESTSUPPORT_SHARED_MEMORY_H

#include <string>
#include <vector>

namespace vyx {
namespace test {

// The names of the shared-memory segments in /dev/shm that start with `prefix`.
std::vector<std::string> SegmentsWithPrefix(const std::string& prefix);

// Removes every shared-memory segment whose name starts with `prefix` (what a stopped or
// killed broker of a test left behind).
void RemoveSegmentsWithPrefix(const std::string& prefix);

}  // namespace test
}  // namespace vyx

#endif
