#include "vyx/HeapPages.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vyx {

namespace {
// glibc's largest mmap threshold on 64-bit systems.
constexpr std::size_t ALWAYS_MAPPED = std::size_t{32} << 20;
}  // namespace

void PrefaultHeap(std::size_t block_size, int blocks) {
  if (block_size == 0 || block_size >= ALWAYS_MAPPED || blocks <= 0) return;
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
    bytes[block_size - 1] = 0;
  }
  for (void* block : taken) std::free(block);
}

}  // namespace vyx
