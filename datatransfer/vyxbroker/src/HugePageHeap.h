// The broker's heap on transparent huge pages.
#ifndef VYX_BROKER_HUGE_PAGE_HEAP_H
#define VYX_BROKER_HUGE_PAGE_HEAP_H

#include <string>

namespace vyx {

// GLIBC_TUNABLES `tunables` with the heap settings of a forwarding broker added: one arena
// (every thread reuses the same freed sample-sized blocks) whose growth malloc advises onto
// transparent huge pages. A setting the text has already keeps its value. Empty when nothing
// is to be added.
std::string WithHugePageHeapTunables(const std::string& tunables);

// Executes this program again with those settings in GLIBC_TUNABLES, once, before any thread
// starts: malloc reads its tunables only at start. Returns when they are set already, in
// sanitizer builds (their allocator replaces malloc's), and when the execution fails.
void RestartWithHugePageHeap(char** argv);

}  // namespace vyx

#endif
