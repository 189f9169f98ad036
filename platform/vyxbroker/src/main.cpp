// vyxBroker: the host program of the data broker.
#include "vyx/VyxDataBroker.h"

int main(int argc, char** argv) {
  VyxDataBroker broker;
  if (!broker.Init(argc, argv)) return broker.get_exit_status();
  return broker.Run();
}
