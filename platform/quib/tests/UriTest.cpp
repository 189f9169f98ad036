// The URI class over liburiparser: parts as written, no normalisation, syntax errors; the URI
// of a service below a server URI.
#include <network/uri.hpp>
#include <quib/ServiceUri.h>

#include <gtest/gtest.h>

namespace {

struct UriCase {
  std::string text, scheme, host, port, path, query, fragment, authority;
};

// Each case must come back exactly as written. `/a/../b//c/./d` keeps its dots and double slash,
// `HOST` keeps its capitals, and the brackets of `[::1]` are dropped by host() but kept by
// authority(). An empty expected string stands for a part that the text does not have.
TEST(Uri, PartsAsWritten) {
  const std::vector<UriCase> cases = {
      {"rux.rr://127.0.0.1:12081/broker/Broker1", "rux.rr", "127.0.0.1", "12081", "/broker/Broker1", "", "",
       "127.0.0.1:12081"},
      {"rux.ps://*:5100/stream", "rux.ps", "*", "5100", "/stream", "", "", "*:5100"},
      {"rux.rr://host:1/a/../b//c/./d", "rux.rr", "host", "1", "/a/../b//c/./d", "", "", "host:1"},
      {"rux.rr://HOST:1/Viewer/RemoteControl?x=1#frag", "rux.rr", "HOST", "1", "/Viewer/RemoteControl", "x=1", "frag",
       "HOST:1"},
      {"rux.rr://[::1]:7000/p", "rux.rr", "::1", "7000", "/p", "", "", "[::1]:7000"},
      {"rux.rr://127.0.0.1:12081", "rux.rr", "127.0.0.1", "12081", "", "", "", "127.0.0.1:12081"},
      {"opc.tcp://u@h:4840/x#ns=1;i=2,ns=1;i=3", "opc.tcp", "h", "4840", "/x", "", "ns=1;i=2,ns=1;i=3", "u@h:4840"},
  };
  for (const auto& c : cases) {
    const network::uri u(c.text);
    EXPECT_EQ(u.string(), c.text);
    EXPECT_EQ(u.scheme(), c.scheme) << c.text;
    EXPECT_EQ(u.host(), c.host) << c.text;
    EXPECT_EQ(u.port(), c.port) << c.text;
    EXPECT_EQ(u.path(), c.path) << c.text;
    EXPECT_EQ(u.query(), c.query) << c.text;
    EXPECT_EQ(u.fragment(), c.fragment) << c.text;
    EXPECT_EQ(u.authority(), c.authority) << c.text;
  }
  // The templated port() converts the text, so the result is the number 12081, not the string the
  // table above compares.
  EXPECT_EQ(network::uri("rux.rr://h:12081/x").port<int>(), 12081);
}

TEST(Uri, SyntaxErrors) {
  // Each text breaks the syntax in one place, for example a space in the host, scheme or path, a
  // port that is not a number, or an IPv6 bracket left open.
  for (const std::string text :
       {"rux.rr://bad host:1", "rux rr://h:1", "rux.rr://h:1/a b", "rux.rr://h:x1/", "::", "rux.rr://[::1:1/"}) {
    // The braces matter: with parentheses this statement would declare a variable named text
    // instead of constructing a URI from the string.
    EXPECT_THROW(network::uri{text}, network::uri_syntax_error) << text;
  }
  // A URI without a port is valid and parses. Only the request for a numeric port throws, with the
  // same type as a syntax error, so code that may meet such a URI has to ask has_port() first.
  EXPECT_THROW(network::uri("rux.rr://h/p").port<int>(), network::uri_syntax_error);
  EXPECT_FALSE(network::uri("rux.rr://h/p").has_port());
}

// The service path joins the server's path, never the fragment or the query; a URI whose
// fragment names the nodes (opc.rr, opc.ps) reaches exactly those.
TEST(Uri, ServiceUriKeepsQueryFragmentAndNamedNodes) {
  // The path begins with a slash, and the expected results show it joined without a second one:
  // `/plant` becomes `/plant/viewer/RemoteControl`.
  const std::string path = "/viewer/RemoteControl";
  const std::pair<std::string, std::string> cases[] = {
      {"rux.rr://127.0.0.1:12081", "rux.rr://127.0.0.1:12081/viewer/RemoteControl"},
      {"rux.rr://127.0.0.1:12081/plant", "rux.rr://127.0.0.1:12081/plant/viewer/RemoteControl"},
      {"rux.rr://h:1/p?x=1#f", "rux.rr://h:1/p/viewer/RemoteControl?x=1#f"},
      {"rux.rr://h:1#f", "rux.rr://h:1/viewer/RemoteControl#f"},
      {"opc.rr://127.0.0.1:4840#ns=1;s=Viewer,ns=1;s=Viewer.HandleRemoteCommand",
       "opc.rr://127.0.0.1:4840#ns=1;s=Viewer,ns=1;s=Viewer.HandleRemoteCommand"},
      {"opc.rr://127.0.0.1:4840/plant#i=1,i=2", "opc.rr://127.0.0.1:4840/plant#i=1,i=2"},
      {"opc.ps://h:4840#s=a,s=b", "opc.ps://h:4840#s=a,s=b"},
      {"no uri at all", "no uri at all/viewer/RemoteControl"},  // refused where it is parsed
  };
  // The expected values are complete strings, so a path inserted after the `?` or the `#` would
  // fail here even though the result might still parse.
  for (const auto& [server, service] : cases) {
    EXPECT_EQ(tavo::quib::serviceUri(server, path), service) << server;
  }
}

}  // namespace
