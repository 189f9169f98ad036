/*
 * Reads thread and descriptor counts, thread states and CPU time of processes from /proc and the
 * process clock. The two counts share CountEntries, while the queries about a single thread cover
 * the calling process only.
 */
#include "vyx/testsupport/ProcessResources.h"

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace vyx {
namespace test {

namespace {

int CountEntries(pid_t pid, const char* folder) {
  // A pid of 0 stands for the calling process.
  const std::string path = (pid == 0 ? std::string("/proc/self") : "/proc/" + std::to_string(pid)) + "/" + folder;
  std::error_code error;
  int count = 0;
  // The error code overloads report a vanished process as -1 instead of throwing. When a process
  // lists its own "fd" folder, the descriptor opened for the listing is counted too.
  for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) ++count;
  return error ? -1 : count;
}

}  // namespace

int ThreadCount(pid_t pid) { return CountEntries(pid, "task"); }

int OpenDescriptorCount(pid_t pid) { return CountEntries(pid, "fd"); }

pid_t CurrentThreadId() { return ::gettid(); }

bool ThreadSleeps(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  // "<tid> (<name>) <state> ...": the name may hold spaces and parentheses.
  const std::size_t name_end = line.rfind(')');
  // The state follows the last parenthesis and a space: in "12 (a) b) S" that parenthesis is at 8
  // and the state at 10. Only 'S', interruptible sleep, counts as sleeping.
  return name_end != std::string::npos && name_end + 2 < line.size() && line[name_end + 2] == 'S';
}

bool ThreadExists(pid_t tid) {
  std::error_code error;
  return tid > 0 && std::filesystem::exists("/proc/self/task/" + std::to_string(tid), error);
}

std::chrono::nanoseconds ProcessCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace test
}  // namespace vyx
