// The entry point by which libquib's transport registry loads the OPC UA middleware.
#include <quib/opcua/OpcUaQuib.h>
#include <quib/transport/TransportEntry.h>

extern "C" QUIB_TRANSPORT_ENTRY ::tavo::quib::JorvFactory* quib_transport_createFactory(QUIB_TRANSPORT_PARAMS) {
  return ::tavo::quib::newOpcUaJorvFactory(resolver, properties);
}
