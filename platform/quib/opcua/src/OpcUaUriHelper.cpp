/*
 * Validates middleware URIs and splits them into the node ids of the fragment and the endpoint to
 * connect to. checkUri tests the parts from scheme to fragment and finishes by parsing the node
 * ids, so a URI it accepts can be given to getNodeIds later without a parse error.
 */
#include <quib/opcua/OpcUaUriHelper.h>

#include <stdexcept>

namespace tavo {
namespace quib {
namespace util {

namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecoded(const std::string& text, const network::uri& uri) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%2" at the end fails here, while "%2C" gives 2 and
    // 12, hence 2 * 16 + 12 = 44, a comma.
    const int high = i + 2 < text.size() ? hexDigit(text[i + 1]) : -1;
    const int low = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
    if (high < 0 || low < 0) {
      throw std::invalid_argument("invalid percent encoding in node id \"" + text + "\" of URI " + uri.string());
    }
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return out;
}

}  // namespace

bool OpcUaUriHelper::isReqResUri(const network::uri& uri) { return uri.scheme() == "opc.rr"; }

bool OpcUaUriHelper::isPubSubUri(const network::uri& uri) { return uri.scheme() == "opc.ps"; }

void OpcUaUriHelper::checkUri(const network::uri& uri, bool pathRequired, bool fragmentRequired) {
  auto fail = [&uri](const std::string& what) { return std::invalid_argument(what + " in URI " + uri.string()); };
  if (!isReqResUri(uri) && !isPubSubUri(uri)) {
    throw fail("scheme other than opc.rr and opc.ps");
  }
  if (uri.has_user_info()) {
    throw fail("user info");
  }
  if (!uri.has_host() || uri.host().empty()) {
    throw fail("no host");
  }
  const std::string& port = uri.port();
  // The length and digit tests come before stoi, which therefore converts at most 99999 and cannot
  // overflow.
  if (!uri.has_port() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(port) < 1 || std::stoi(port) > 65535) {
    throw fail("no port in 1..65535");
  }
  if (pathRequired && (uri.path().empty() || uri.path() == "/")) {
    throw fail("no path");
  }
  if (uri.has_query()) {
    throw fail("a query");
  }
  if (fragmentRequired && uri.fragment().empty()) {
    throw fail("no node ids");
  }
  // Called for its exceptions; the ids are discarded. An empty fragment passes here, so
  // fragmentRequired has to be tested separately.
  getNodeIds(uri);
}

std::vector<opcua::ua::NodeId> OpcUaUriHelper::getNodeIds(const network::uri& uri) {
  std::vector<opcua::ua::NodeId> ids;
  const std::string& fragment = uri.fragment();
  if (fragment.empty()) {
    return ids;
  }
  std::size_t begin = 0;
  while (true) {
    const std::size_t comma = fragment.find(',', begin);
    // Splitting precedes decoding, so "s=a%2Cb,i=7" yields the two ids "s=a,b" and "i=7". For the
    // last piece comma is npos, and substr cuts the huge count to the rest of the text.
    const std::string piece = percentDecoded(fragment.substr(begin, comma - begin), uri);
    if (piece.compare(0, 4, "nsu=") == 0) {
      throw std::invalid_argument("namespace URI in node id \"" + piece + "\" of URI " + uri.string());
    }
    try {
      ids.push_back(opcua::ua::NodeId::parse(piece));
    } catch (const std::invalid_argument& e) {
      throw std::invalid_argument(std::string(e.what()) + " in URI " + uri.string());
    }
    if (comma == std::string::npos) {
      break;
    }
    begin = comma + 1;
  }
  return ids;
}

std::string OpcUaUriHelper::endpointOf(const network::uri& uri) { return "opc.tcp://" + uri.authority() + uri.path(); }

}  // namespace util
}  // namespace quib
}  // namespace tavo
