#ifndef VYX_TESTSUPPORT_MEMORY_USE_H
#define VYX_TESTSUPPORT_MEMORY_USE_H

// Memory figures of the test process, for tests that bound what a load may allocate:
//   const long long before = PeakResidentBytes();
//   buffer.LoadFile(hostile, 0);
//   EXPECT_LT(PeakResidentBytes() - before, 4 * file_size + (16 << 20));

#include <malloc.h>
#include <sys/resource.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of live heap bytes (declared here: its headers are not installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace vyx {
namespace test {

// Highest resident memory of the process so far, in bytes (a high-water mark).
inline long long PeakResidentBytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// Heap bytes allocated and not yet freed (the sanitizer's count under ASan, else malloc's).
inline long long HeapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 info = mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
#endif
}

}  // namespace test
}  // namespace vyx

#endif
