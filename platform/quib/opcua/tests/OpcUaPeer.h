#ifndef QUIB_OPCUA_TESTS_OPCUA_PEER_H
#define QUIB_OPCUA_TESTS_OPCUA_PEER_H

#include <vyx/testsupport/ChildProcess.h>
#include <vyx/testsupport/TempDir.h>

#include <memory>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

// Server settings of the peer, as plants set them (0: node-opcua's default).
struct OpcUaPeerSettings {
  int maxSessions = 0;
  int maxSubscriptionsPerSession = 0;
  int tokenLifetimeMs = 0;
  bool signAndEncryptOnly = false;  // no endpoint of security None
  bool anonymousRefused = false;    // user name and password only
  // "Sign" or "SignAndEncrypt": the None channel and the session are served, but CreateSession
  // lists only endpoints of that mode.
  std::string listedSecurity{};
  bool messageLimitsIgnored = false;  // answers over the client's MaxMessageSize or MaxChunkCount
};

// The node-opcua test server (tests/opcua-peer/peer.js) on 127.0.0.1 and a free port, with its
// certificates in a folder of its own. Started by the constructor (three tries on other ports if
// it exits first), stopped by the destructor, which removes the folder.
class OpcUaPeer {
 public:
  explicit OpcUaPeer(OpcUaPeerSettings settings = {});
  ~OpcUaPeer();
  OpcUaPeer(const OpcUaPeer&) = delete;
  OpcUaPeer& operator=(const OpcUaPeer&) = delete;

  int port() const { return port_; }
  std::string endpoint() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }
  // Lines "CALL <echo>" printed so far.
  std::string calls() const;
  // Read requests so far that named the node (in text form: "i=2258", "ns=1;s=Packet.0").
  int reads(const std::string& nodeId) const;
  void stop();
  // Starts it again on the same port.
  void restart();

  // Runs the peer's "--status-codes" listing and returns its output.
  static std::string statusCodeListing();

 private:
  bool start();
  // The lines of its output that begin with the prefix.
  std::vector<std::string> linesStartingWith(const std::string& prefix) const;

  vyx::test::TempDir pki_;
  OpcUaPeerSettings settings_;
  int port_ = 0;
  std::unique_ptr<vyx::test::ChildProcess> process_;
};

// One peer shared by the cases of a test program (started on first use, stopped at exit).
OpcUaPeer& sharedPeer();

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
