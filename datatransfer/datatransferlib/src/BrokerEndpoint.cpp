/*
 * Compares two broker URIs in steps of rising cost. Each text is reduced to scheme, host and port;
 * a text that cannot be parsed, or a differing scheme or port, answers false at once, and equal
 * host texts answer true without a lookup. Only then are both hosts resolved and their address
 * sets searched for a common entry, so a call may block on the resolver. Nothing is kept between
 * calls.
 */
#include "BrokerEndpoint.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <memory>
#include <network/uri.hpp>
#include <optional>
#include <set>

namespace vyx {

namespace {

struct Endpoint {
  std::string scheme;
  std::string host;
  std::string port;
};

std::optional<Endpoint> EndpointOf(const std::string& text) {
  try {
    const network::uri uri(text);
    if (!uri.has_scheme() || !uri.has_host() || !uri.has_port()) return std::nullopt;
    const std::string& port = uri.port();
    // Ports are compared as text later, so leading zeros go: "05001" becomes "5001", and "000"
    // becomes "0".
    const size_t digits = port.find_first_not_of('0');
    return Endpoint{uri.scheme(), uri.host(), digits == std::string::npos ? "0" : port.substr(digits)};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The host's addresses (family and address bytes); an IPv6 literal may stand in brackets.
std::set<std::string> AddressesOf(std::string host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::set<std::string> addresses;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return addresses;
  const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owned(found, &::freeaddrinfo);
  for (const addrinfo* at = found; at != nullptr; at = at->ai_next) {
    if (at->ai_family == AF_INET) {
      const auto& address = reinterpret_cast<const sockaddr_in*>(at->ai_addr)->sin_addr;
      addresses.insert("4:" + std::string(reinterpret_cast<const char*>(&address), sizeof address));
    } else if (at->ai_family == AF_INET6) {
      const auto& address = reinterpret_cast<const sockaddr_in6*>(at->ai_addr)->sin6_addr;
      addresses.insert("6:" + std::string(reinterpret_cast<const char*>(&address), sizeof address));
    }
  }
  return addresses;
}

}  // namespace

bool SameBrokerEndpoint(const std::string& first, const std::string& second) {
  const auto a = EndpointOf(first);
  const auto b = EndpointOf(second);
  if (!a || !b || a->scheme != b->scheme || a->port != b->port) return false;
  if (a->host == b->host) return true;
  const std::set<std::string> of_a = AddressesOf(a->host);
  for (const std::string& address : AddressesOf(b->host)) {
    if (of_a.count(address) != 0) return true;
  }
  return false;
}

}  // namespace vyx
