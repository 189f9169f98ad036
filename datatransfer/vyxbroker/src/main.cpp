// vyxBroker: the host program of the data broker.
#include <malloc.h>

#include <cstdio>

#include "HugePageHeap.h"
#include "vyx/VyxDataBroker.h"

int main(int argc, char** argv) {
  vyx::RestartWithHugePageHeap(argv);
  // Sample-sized buffers (copies of ring slots, middleware messages) come from the heap and
  // their pages stay with the process once freed, so that the next sample reuses them (see
  // HugePageHeap.h). Up to malloc's largest threshold; larger buffers stay mappings of their own.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  // Log lines reach a pipe or file as they are written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  VyxDataBroker broker;
  if (!broker.Init(argc, argv)) return broker.get_exit_status();
  return broker.Run();
}
