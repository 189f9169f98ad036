#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "vyx/HeapPages.h"
#include "vyx/SanitizedBuild.h"

namespace vyx {
namespace {

long MinorFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Page faults of writing a fresh block of `size` bytes.
long FaultsOfABlock(std::size_t size) {
  const long before = MinorFaults();
  void* block = std::malloc(size);
  std::memset(block, 1, size);
  asm volatile("" : : "r"(block) : "memory");  // the writes stay
  const long faults = MinorFaults() - before;
  std::free(block);
  return faults;
}

// Under the broker's malloc settings a block of the prefaulted size needs no new pages.
TEST(HeapPages, PrefaultedBlocksAreReusedWithoutFaults) {
#ifdef VYX_SANITIZED_BUILD
  GTEST_SKIP() << "the sanitizer's allocator replaces malloc's";
#endif
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  const std::size_t size = std::size_t{6} << 20;  // 1536 pages of 4 KiB
  PrefaultHeap(size, 2);
  EXPECT_LT(FaultsOfABlock(size), 64);
  EXPECT_LT(FaultsOfABlock(2 * size), 64);  // the two blocks were freed together
  PrefaultHeap(std::size_t{32} << 20, 1);   // mapped on its own: left alone
  PrefaultHeap(0, 3);
}

}  // namespace
}  // namespace vyx
