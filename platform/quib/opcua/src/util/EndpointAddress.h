#ifndef QUIB_OPCUA_UTIL_ENDPOINT_ADDRESS_H
#define QUIB_OPCUA_UTIL_ENDPOINT_ADDRESS_H

#include <string>

namespace tavo {
namespace quib {
namespace util {

struct EndpointAddress {
  std::string host;
  int port = 0;
};

// Host and port of "opc.tcp://host:port[/path]" (host may be a bracketed IPv6 address).
// Throws std::invalid_argument naming the endpoint.
EndpointAddress parseEndpointAddress(const std::string& endpoint);

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
