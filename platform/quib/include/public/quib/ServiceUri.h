#ifndef QUIB_SERVICE_URI_H
#define QUIB_SERVICE_URI_H

#include <string>

namespace tavo {
namespace quib {

// The URI of the service at `servicePath` (e.g. "/viewer/RemoteControl") of the server at `uri`:
// the path follows the URI's own path, before its query and fragment. A URI of a scheme whose
// fragment names the nodes to reach (opc.rr, opc.ps) addresses them already and is returned as
// given. Any other text gets the path at its end; whether it is a URI is checked where it is used.
std::string serviceUri(const std::string& uri, const std::string& servicePath);

}  // namespace quib
}  // namespace tavo

#endif
