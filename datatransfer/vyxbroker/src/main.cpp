// vyxBroker: the host program of the data broker.
#include <cstdio>

#include "vyx/VyxBrokerHeap.h"
#include "vyx/VyxDataBroker.h"

int main(int argc, char** argv) {
  if (!vyx::ApplyBrokerHeapPolicy(argv)) return 1;
  // Log lines reach a pipe or file as they are written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  VyxDataBroker broker;
  if (!broker.Init(argc, argv)) return broker.get_exit_status();
  return broker.Run();
}
