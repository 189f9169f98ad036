#ifndef VYX_HEAP_PAGES_H
#define VYX_HEAP_PAGES_H

#include <cstddef>

namespace vyx {

// Faults in the pages of `blocks` heap blocks of `block_size` bytes, then frees them. Under a
// malloc that keeps freed memory in its heap (one arena, a high trim threshold), later blocks of
// up to that much reuse these pages instead of faulting in fresh ones where they are needed
// fast (a fresh page can cost 10 us on a virtual machine). Blocks that malloc would map on
// their own (32 MiB or more) are left alone: their pages go back when freed.
void PrefaultHeap(std::size_t block_size, int blocks);

}  // namespace vyx

#endif
