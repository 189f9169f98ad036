// vyxRemoteClient against OPC UA servers: the node-opcua test peer, whose object "Viewer" has the
// method "Viewer.HandleRemoteCommand" (namespace 1) that the README's example names.

#include <OpcUaPeer.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RemoteTestSupport.h"
#include "vyx/VyxRemoteClient.h"

namespace vyx {
namespace test {
namespace {

using tavo::quib::opcua::test::OpcUaPeer;
using tavo::quib::opcua::test::OpcUaPeerSettings;
using ::testing::HasSubstr;
using ::testing::Not;

const std::string RESPONSE = "Response received: ";
const std::string STOPPED = "VyxRemoteClient stopped\n";

// "opc.rr://127.0.0.1:<port>#<fragment>": the method pair of the fragment at the peer.
std::string ServerUri(const OpcUaPeer& peer, const std::string& fragment) {
  return "opc.rr://127.0.0.1:" + std::to_string(peer.port()) + "#" + fragment;
}

class RemoteClientOpcUaTest : public ::testing::Test {
 protected:
  ClientRun Run(const std::string& server_uri, const std::vector<std::string>& more) const {
    std::vector<std::string> args{"-s", server_uri, "-i", "vyxImageWidget"};
    args.insert(args.end(), more.begin(), more.end());
    return Finish(*runner.start(args));
  }

  RemoteClientRunner runner;
  OpcUaPeer& peer = tavo::quib::opcua::test::sharedPeer();
};

// The URI of the README's example (with the peer's port) reaches the method its fragment names:
// no service path is joined to it.
TEST_F(RemoteClientOpcUaTest, ReadmeExampleCallsTheMethodItNames) {
  const std::string uri = ServerUri(peer, "ns=1;s=Viewer,ns=1;s=Viewer.HandleRemoteCommand");
  const ClientRun result = Run(uri, {"-c", "zoom", "-a", "i"});
  const std::string echo = "HandleRemoteCommand(\"vyxImageWidget\",\"zoom\",[\"i\"])";
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(runner.configurationLine() + RESPONSE + echo + "\n" + STOPPED, result.out);
  EXPECT_THAT(result.err, HasSubstr("VyxRemoteClient: Server URI: " + uri + "\n"));
  EXPECT_THAT(peer.calls(), HasSubstr("CALL " + echo + "\n"));
}

// A call the server refuses is reported with the server's status and is not withdrawn.
TEST_F(RemoteClientOpcUaTest, RefusedCallIsReportedByItsStatus) {
  struct Case {
    const char* name;
    std::string fragment;
    std::string status;
  };
  const Case cases[] = {
      {"unknown object", "ns=1;s=Nowhere,ns=1;s=Nowhere.HandleRemoteCommand", "BadNodeIdUnknown"},
      {"service path in the method's id (a method it does not have)",
       "ns=1;s=Viewer,ns=1;s=Viewer.HandleRemoteCommand/viewer/RemoteControl", "BadMethodInvalid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClientRun result = Run(ServerUri(peer, c.fragment), {"-c", "flip", "-a", "h", "-t", "20"});
    EXPECT_EQ(VyxRemoteClient::EXIT_REFUSED, result.status) << result.err;
    EXPECT_EQ(runner.configurationLine() + RESPONSE + "Command refused: RPC call failed: " + c.status + "\n" + STOPPED,
              result.out);
  }
  EXPECT_THAT(peer.calls(), Not(HasSubstr("stop_remote")));
}

// A server that refuses the session ends the start with its reason.
TEST_F(RemoteClientOpcUaTest, ServerRefusingAnonymousUsersFailsTheStart) {
  OpcUaPeerSettings settings;
  settings.anonymousRefused = true;
  OpcUaPeer refusing(settings);
  const ClientRun result =
      Run(ServerUri(refusing, "ns=1;s=Viewer,ns=1;s=Viewer.HandleRemoteCommand"), {"-c", "detach"});
  EXPECT_EQ(VyxRemoteClient::EXIT_STARTUP_FAILED, result.status);
  EXPECT_EQ(runner.configurationLine() + STOPPED, result.out);
  EXPECT_THAT(result.err, HasSubstr("EXCEPTION: BadIdentityTokenInvalid: no anonymous endpoint of security None"));
  EXPECT_THAT(result.err, Not(HasSubstr("Server connection established")));
}

// An answer over the client's limits from a server that does not keep to them is a refused
// command, named by the status (not a time-out).
TEST_F(RemoteClientOpcUaTest, AnswerOverTheClientsLimitsIsRefusedByName) {
  OpcUaPeerSettings settings;
  settings.messageLimitsIgnored = true;  // it answers in chunks of 8 KiB
  OpcUaPeer sized(settings);
  const ClientRun result = Run(ServerUri(sized, "ns=1;s=Sized,ns=1;s=Sized.HandleRemoteCommand"),
                               {"-c", "answer", "-a", "34000000", "-t", "3600"});
  EXPECT_EQ(VyxRemoteClient::EXIT_REFUSED, result.status) << result.err;
  EXPECT_EQ(runner.configurationLine() + RESPONSE +
                "Command refused: BadResponseTooLarge: response over the client's limit of 4096 chunks\n" + STOPPED,
            result.out);
  EXPECT_THAT(result.err, Not(HasSubstr("unknown request")));
}

}  // namespace
}  // namespace test
}  // namespace vyx
