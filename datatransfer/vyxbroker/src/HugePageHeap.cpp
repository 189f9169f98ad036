#include "HugePageHeap.h"

#include <unistd.h>

#include <cstdlib>

#include "vyx/SanitizedBuild.h"

namespace vyx {

namespace {

// Sample-sized blocks (ring copies, middleware messages) pass through the heap of a broker
// that forwards streams; a fresh 4 KiB page costs about 10 us at its first touch on virtual
// machines (10 ms per 4 MiB block), a fresh huge page about 0.15 ms per 2 MiB.
const char* const HEAP_TUNABLES[][2] = {{"glibc.malloc.hugetlb", "1"}, {"glibc.malloc.arena_max", "1"}};

// `tunables` is "name=value:name=value...".
bool HasTunable(const std::string& tunables, const std::string& name) {
  const std::string prefix = name + "=";
  for (size_t at = 0; at <= tunables.size();) {
    const size_t end = tunables.find(':', at);
    if (tunables.compare(at, prefix.size(), prefix) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

}  // namespace

std::string WithHugePageHeapTunables(const std::string& tunables) {
  std::string added;
  for (const auto& tunable : HEAP_TUNABLES) {
    if (HasTunable(tunables, tunable[0])) continue;
    added += std::string(added.empty() ? "" : ":") + tunable[0] + "=" + tunable[1];
  }
  if (added.empty()) return "";
  return tunables.empty() ? added : tunables + ":" + added;
}

void RestartWithHugePageHeap(char** argv) {
#ifdef VYX_SANITIZED_BUILD
  return;
#endif
  const char* given = std::getenv("GLIBC_TUNABLES");
  const bool had = given != nullptr;
  const std::string current = had ? given : "";
  const std::string tunables = WithHugePageHeapTunables(current);
  if (tunables.empty()) return;
  // The program's own path, so that the process keeps its name (not "exe").
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof(path) - 1) return;
  path[length] = '\0';
  if (::setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
  ::execv(path, argv);
  // Not executed: go on with the heap as it is.
  if (had) {
    ::setenv("GLIBC_TUNABLES", current.c_str(), 1);
  } else {
    ::unsetenv("GLIBC_TUNABLES");
  }
}

}  // namespace vyx
