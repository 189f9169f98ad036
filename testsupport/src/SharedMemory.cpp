/*
 * Lists and removes the shared memory segments in /dev/shm whose names start with a prefix.
 */
#include "vyx/testsupport/SharedMemory.h"

#include <filesystem>
#include <system_error>

namespace vyx {
namespace test {

std::vector<std::string> SegmentsWithPrefix(const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ignored;
  // If the folder cannot be opened, the loop has no entries and the result is empty. An empty
  // prefix matches every name.
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

void RemoveSegmentsWithPrefix(const std::string& prefix) {
  std::error_code ignored;
  // The names are collected first, so the folder does not change while it is being listed.
  for (const std::string& name : SegmentsWithPrefix(prefix)) std::filesystem::remove("/dev/shm/" + name, ignored);
}

}  // namespace test
}  // namespace vyx
