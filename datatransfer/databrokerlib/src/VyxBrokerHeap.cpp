/*
 * Tunes the C library's heap for a process that repeatedly allocates large sample buffers, so that
 * freed pages stay with the process. Some tunables are read only at program start, so the program
 * executes itself once more with them in its environment; the remaining thresholds are set by
 * mallopt in the process that then runs. Prefaulting relies on those thresholds, as touched pages
 * would otherwise go back on free.
 */
#include "vyx/VyxBrokerHeap.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "vyx/SanitizedBuild.h"

namespace vyx {

namespace {

const char* const TUNABLES[][2] = {{"glibc.malloc.hugetlb", "1"}, {"glibc.malloc.arena_max", "1"}};

// glibc's largest mmap threshold on 64-bit systems: larger blocks are always mappings of their own.
constexpr std::size_t ALWAYS_MAPPED = std::size_t{32} << 20;

// A ring copy, the message and its serialised and parsed forms.
constexpr int FORWARDED_COPIES_ALIVE = 4;

bool HasTunable(const std::string& tunables, const std::string& name) {
  const std::string prefix = name + "=";
  for (size_t at = 0; at <= tunables.size();) {
    // Names are compared only at the start of an entry: in "a=1:glibc.malloc.arena_max=2" the
    // second comparison is made at index 4.
    const size_t end = tunables.find(':', at);
    if (tunables.compare(at, prefix.size(), prefix) == 0) return true;
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return false;
}

}  // namespace

const char* const VyxBrokerHeap::SETTING = "VYX_BROKER_HEAP_POLICY";

std::optional<VyxBrokerHeap> VyxBrokerHeap::FromSetting(const char* value) {
  if (value == nullptr || std::strcmp(value, "") == 0 || std::strcmp(value, "on") == 0) return VyxBrokerHeap(true);
  if (std::strcmp(value, "off") == 0) return VyxBrokerHeap(false);
  return std::nullopt;
}

const VyxBrokerHeap& VyxBrokerHeap::OfThisProcess() {
  // Read once per process. An unknown value counts as "on" here, while ApplyBrokerHeapPolicy
  // refuses it.
  static const VyxBrokerHeap policy = FromSetting(std::getenv(SETTING)).value_or(VyxBrokerHeap(true));
  return policy;
}

void VyxBrokerHeap::Apply(char** argv) const {
  if (!on_) return;
  // Does not return when the execution succeeds. The thresholds come after it because mallopt
  // settings do not survive an exec.
  ExecuteWithTunables(argv);
  KeepFreedPages();
}

void VyxBrokerHeap::KeepFreedPages() const {
  if (!on_) return;
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(ALWAYS_MAPPED));
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

void VyxBrokerHeap::PrefaultForwardedSamples(std::size_t sample_bytes) const {
  Prefault(sample_bytes, FORWARDED_COPIES_ALIVE);
}

void VyxBrokerHeap::Prefault(std::size_t block_size, int blocks) const {
  // Blocks from 32 MiB up are unmapped when freed, so touching them beforehand would gain nothing.
  if (!on_ || block_size == 0 || block_size >= ALWAYS_MAPPED || blocks <= 0) return;
  const long page = ::sysconf(_SC_PAGESIZE);
  const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
  std::vector<void*> taken;
  taken.reserve(static_cast<std::size_t>(blocks));
  for (int i = 0; i < blocks; ++i) {
    void* block = std::malloc(block_size);
    if (block == nullptr) break;
    taken.push_back(block);
    // Volatile: the writes (and so the blocks) cannot be optimised away.
    volatile char* bytes = static_cast<volatile char*>(block);
    for (std::size_t at = 0; at < block_size; at += step) bytes[at] = 0;
    // The steps can miss the last page, since a block need not start on a page boundary.
    bytes[block_size - 1] = 0;
  }
  // Freed only after all were taken; otherwise malloc could hand out the same block each time.
  for (void* block : taken) std::free(block);
}

// Values already given win: "glibc.malloc.arena_max=4" becomes
// "glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1". An empty result means that nothing is to be
// added.
std::string VyxBrokerHeap::WithTunables(const std::string& tunables) {
  std::string added;
  for (const auto& tunable : TUNABLES) {
    if (HasTunable(tunables, tunable[0])) continue;
    added += std::string(added.empty() ? "" : ":") + tunable[0] + "=" + tunable[1];
  }
  if (added.empty()) return "";
  return tunables.empty() ? added : tunables + ":" + added;
}

void VyxBrokerHeap::ExecuteWithTunables(char** argv) const {
#ifdef VYX_SANITIZED_BUILD
  return;
#endif
  const char* given = std::getenv("GLIBC_TUNABLES");
  const bool had = given != nullptr;
  const std::string current = had ? given : "";
  const std::string tunables = WithTunables(current);
  // Ends the cycle: the newly executed program finds both tunables set and goes on from here.
  if (tunables.empty()) return;
  // The program's own path, so that the process keeps its name (not "exe").
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
  // A path that fills the buffer may have been cut off, so it is not executed.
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

bool ApplyBrokerHeapPolicy(char** argv) {
  const char* value = std::getenv(VyxBrokerHeap::SETTING);
  const auto policy = VyxBrokerHeap::FromSetting(value);
  if (!policy) {
    // The value cannot be null here, because FromSetting turns null into a policy.
    std::cerr << VyxBrokerHeap::SETTING << " = \"" << value << "\" is neither \"on\" nor \"off\"" << std::endl;
    return false;
  }
  policy->Apply(argv);
  return true;
}

}  // namespace vyx
