/*
 * Splits an opc.tcp URL into host and port, refusing with std::invalid_argument whatever lacks
 * either.
 */
#include "util/EndpointAddress.h"

#include <stdexcept>

namespace tavo {
namespace quib {
namespace util {

EndpointAddress parseEndpointAddress(const std::string& endpoint) {
  const std::string scheme = "opc.tcp://";
  auto invalid = [&endpoint](const std::string& what) {
    return std::invalid_argument(what + " in endpoint \"" + endpoint + "\"");
  };
  // Case-sensitive, and an endpoint shorter than the scheme compares unequal too.
  if (endpoint.compare(0, scheme.size(), scheme) != 0) {
    throw invalid("scheme other than opc.tcp");
  }
  const std::string rest = endpoint.substr(scheme.size());
  // Without a slash find gives npos and the whole rest is the authority.
  const std::string authority = rest.substr(0, rest.find('/'));
  std::size_t colon;
  EndpointAddress address;
  if (!authority.empty() && authority[0] == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) {
      throw invalid("unclosed IPv6 address");
    }
    address.host = authority.substr(1, close - 1);
    // In "[::1]:4840" the bracket closes at 4 and the colon is at 5. Anything else after the
    // bracket counts as no port.
    colon = close + 1 < authority.size() && authority[close + 1] == ':' ? close + 1 : std::string::npos;
  } else {
    // Without a colon the host becomes the whole authority, and the npos left in `colon` is
    // refused below.
    colon = authority.rfind(':');
    address.host = authority.substr(0, colon);
  }
  if (address.host.empty() || colon == std::string::npos) {
    throw invalid("no host and port");
  }
  const std::string port = authority.substr(colon + 1);
  // The length and digit checks come first, so std::stoi sees at most 99999 and cannot throw.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) < 1 || std::stoi(port) > 65535) {
    throw invalid("port outside 1..65535");
  }
  address.port = std::stoi(port);
  return address;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
