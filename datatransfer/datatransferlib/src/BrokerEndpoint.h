#ifndef VYX_BROKER_ENDPOINT_H
#define VYX_BROKER_ENDPOINT_H

#include <string>

namespace vyx {

// True when two broker URIs reach one broker: the same scheme and port at hosts that share an
// address ("rux.rr://localhost:5001" and "rux.rr://127.0.0.1:5001/broker/Broker1"). False for a
// text that is no URI or a host that does not resolve.
bool SameBrokerEndpoint(const std::string& first, const std::string& second);

}  // namespace vyx

#endif
