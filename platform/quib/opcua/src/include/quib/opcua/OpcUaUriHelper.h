#ifndef QUIB_OPCUA_OPCUA_URI_HELPER_H
#define QUIB_OPCUA_OPCUA_URI_HELPER_H

#include <network/uri.hpp>
#include <quib/opcua/ua/Types.h>

#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

// URIs of the OPC UA middleware: "opc.rr://host:port[/path]#<node ids>" (request/reply) and
// "opc.ps://host:port[/path]#<node ids>" (publish/subscribe). The fragment lists node ids in
// text form ("[ns=<n>;]i=<n>|s=<text>|g=<guid>|b=<base64>"), separated by raw commas, each
// percent-decoded after the split.
class OpcUaUriHelper {
 public:
  static bool isReqResUri(const network::uri& uri);
  static bool isPubSubUri(const network::uri& uri);
  // Scheme opc.rr or opc.ps, no user info, a host, a port 1..65535, a path and a fragment when
  // required, every node id parsable; else std::invalid_argument naming the problem and the URI.
  static void checkUri(const network::uri& uri, bool pathRequired, bool fragmentRequired);
  static std::vector<opcua::ua::NodeId> getNodeIds(const network::uri& uri);
  // "opc.tcp://" + authority as written + path.
  static std::string endpointOf(const network::uri& uri);
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
