// The broker's heap policy: its setting, its tunables and the prefaulting of heap pages.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "vyx/SanitizedBuild.h"
#include "vyx/VyxBrokerHeap.h"

namespace vyx {
namespace {

constexpr std::size_t MIB = std::size_t{1} << 20;

const VyxBrokerHeap ON = *VyxBrokerHeap::FromSetting("on");
const VyxBrokerHeap OFF = *VyxBrokerHeap::FromSetting("off");

long MinorFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

long FaultsOf(const std::function<void()>& action) {
  const long before = MinorFaults();
  action();
  return MinorFaults() - before;
}

// Page faults of writing a fresh block of `size` bytes.
long FaultsOfABlock(std::size_t size) {
  void* block = nullptr;
  const long faults = FaultsOf([&] {
    block = std::malloc(size);
    std::memset(block, 1, size);
    asm volatile("" : : "r"(block) : "memory");  // the writes stay
  });
  std::free(block);
  return faults;
}

struct SettingCase {
  const char* value;  // nullptr: not set
  bool valid;
  bool on;
};

TEST(VyxBrokerHeap, SettingTurnsThePolicyOnOrOff) {
  const SettingCase cases[] = {
      {nullptr, true, true}, {"", true, true},       {"on", true, true},  {"off", true, false},
      {"OFF", false, false}, {"off ", false, false}, {"0", false, false}, {"false", false, false},
  };
  for (const auto& c : cases) {
    const char* shown = c.value == nullptr ? "(unset)" : c.value;
    const auto policy = VyxBrokerHeap::FromSetting(c.value);
    ASSERT_EQ(policy.has_value(), c.valid) << shown;
    if (policy) {
      EXPECT_EQ(policy->on(), c.on) << shown;
    }
  }
}

struct TunablesCase {
  const char* given;
  const char* result;
};

// A user's own value of a tunable is kept, also when it differs from the policy's.
TEST(VyxBrokerHeap, TunablesAddedUnlessGiven) {
  const TunablesCase cases[] = {
      {"", "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
      {"glibc.malloc.tcache_count=3", "glibc.malloc.tcache_count=3:glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
      {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0:glibc.malloc.arena_max=1"},
      {"glibc.malloc.arena_max=4:glibc.malloc.hugetlbx=2",
       "glibc.malloc.arena_max=4:glibc.malloc.hugetlbx=2:glibc.malloc.hugetlb=1"},
      {"xglibc.malloc.arena_max=4", "xglibc.malloc.arena_max=4:glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
      {"glibc.malloc.arena_max=4:glibc.malloc.hugetlb=2", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(VyxBrokerHeap::WithTunables(c.given), c.result) << c.given;
}

// Under the policy's malloc thresholds, the copies of a forwarded sample, alone or all alive at
// once, need no new pages after the prefault.
TEST(VyxBrokerHeap, PrefaultedBlocksAreReusedWithoutFaults) {
#ifdef VYX_SANITIZED_BUILD
  GTEST_SKIP() << "the sanitizer's allocator replaces malloc's";
#endif
  ON.KeepFreedPages();
  const std::size_t sample = 4 * MIB;  // 1024 pages of 4 KiB
  ON.PrefaultForwardedSamples(sample);
  EXPECT_LT(FaultsOfABlock(sample), 64);
  EXPECT_LT(FaultsOfABlock(4 * sample), 64);  // the copies were freed together
}

struct UntouchedCase {
  const char* name;
  std::function<void()> prefault;
};

// Blocks that malloc maps on their own, empty blocks, and everything while the policy is off
// leave the heap as it is: the prefault touches no page (a block of the size would fault in
// thousands).
TEST(VyxBrokerHeap, PrefaultLeavesAloneWhatItCannotPrepare) {
  const UntouchedCase cases[] = {
      {"mapped on its own", [] { ON.Prefault(32 * MIB, 1); }},
      {"no bytes", [] { ON.Prefault(0, 3); }},
      {"no blocks", [] { ON.Prefault(4 * MIB, 0); }},
      {"off", [] { OFF.Prefault(24 * MIB, 1); }},
      {"off, forwarded samples", [] { OFF.PrefaultForwardedSamples(6 * MIB); }},
  };
  for (const auto& c : cases) EXPECT_LT(FaultsOf(c.prefault), 64) << c.name;
}

}  // namespace
}  // namespace vyx
