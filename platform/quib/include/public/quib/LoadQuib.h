#ifndef QUIB_LOAD_QUIB_H
#define QUIB_LOAD_QUIB_H

#include <quib/JorvFactory.h>

#include <memory>
#include <string>

namespace tavo {
namespace quib {

// The factory of the middleware that the URI's scheme selects: "rux.rr" and "rux.ps" select
// ZeroMQ+protobuf (libquib-rux), "opc.rr" and "opc.ps" OPC UA (libquib-opcua); the transport
// library is loaded on first use. Throws QuibException for another scheme or a transport
// library that cannot be loaded, network::uri_syntax_error for a text that is no URI. One
// factory per middleware and process (made with the properties of the first call).
std::shared_ptr<JorvFactory> loadQuibForUri(const std::string& uri, const QuibProperties& properties);
std::shared_ptr<JorvFactory> loadQuibForUri(const network::uri& uri, const QuibProperties& properties);

}  // namespace quib
}  // namespace tavo

#endif
