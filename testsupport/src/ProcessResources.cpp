#include "vyx/testsupport/ProcessResources.h"

#include <time.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace vyx {
namespace test {

namespace {

int CountEntries(pid_t pid, const char* folder) {
  const std::string path = (pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid)) + "/" + folder;
  std::error_code error;
  int count = 0;
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) ++count;
  return error ? -1 : count;
}

}  // namespace

int ThreadCount(pid_t pid) { return CountEntries(pid, "task"); }

int OpenDescriptorCount(pid_t pid) { return CountEntries(pid, "fd"); }

std::chrono::nanoseconds ProcessCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace test
}  // namespace vyx
