#include "vyx/testsupport/SharedMemory.h"

#include <filesystem>
#include <system_error>

namespace vyx {
namespace test {

void RemoveSegmentsWithPrefix(const std::string& prefix) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      std::filesystem::remove(entry.path(), ignored);
    }
  }
}

}  // namespace test
}  // namespace vyx
