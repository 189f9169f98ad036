// VyxRemoteClient's start-up in-process, against an in-process server.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RemoteTestSupport.h"
#include "vyx/VyxRemoteClient.h"
#include "vyx/VyxRemoteControl.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/TestLogger.h"

namespace vyx {
namespace test {
namespace {

// Each test gets its own server on a free loopback port, already serving when the test body
// starts.
class RemoteClientInitTest : public ::testing::Test {
 protected:
  RemoteClientInitTest() : uri(LoopbackServerUri(FreePort())), server(uri, &log.logger) {
    server.StartRemoteControlServer();
    // This line is logged after the service is registered, so a client that connects from here on
    // finds it.
    EXPECT_TRUE(log.capture.waitFor("Remote Control Server ready"));
  }

  // Takes the arguments by value because the argv pointers refer to the characters of these
  // strings; args must not change once they are collected.
  bool Init(VyxRemoteClient& client, std::vector<std::string> args) {
    args.insert(args.begin(), "vyxRemoteClient");
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    // The count leaves out the closing null pointer, as for main.
    return client.Init(static_cast<int>(args.size()), argv.data());
  }

  std::string uri;
  // Declared before server, which keeps a pointer to the logger: members are destroyed in reverse
  // order, so the server stops while the logger still exists.
  TestLogger log;
  VyxRemoteControl server;
};

TEST_F(RemoteClientInitTest, ReplyTimeAndServiceUri) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string path;  // appended to the server URI given with -s
    int timeout;
  };
  // With "-t 5 -f" the infinite flag replaces the 5 by 86400 seconds while connecting; a time of 0
  // is accepted, since only negative values are refused.
  const Case cases[] = {
      {"default", {}, "", 3},          {"seconds", {"-t", "7"}, "", 7},
      {"no wait", {"-t", "0"}, "", 0}, {"infinite wins", {"-t", "5", "-f"}, "", 86400},
      {"path kept", {}, "/viewer", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VyxRemoteClient client;
    std::vector<std::string> args{"-s", uri + c.path, "-i", "w", "-c", "zoom"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_TRUE(Init(client, args));
    EXPECT_EQ(c.timeout, client.get_timeout());
    // The service path is appended to the path given, so "/viewer" leads to
    // "/viewer/viewer/RemoteControl".
    EXPECT_EQ(uri + c.path + "/viewer/RemoteControl", client.get_server_uri());
    EXPECT_EQ(VyxRemoteClient::EXIT_NORMAL, client.get_exit_status());
  }
}

// The command line itself is well formed, so the status is that of a failed start and not
// EXIT_USAGE.
TEST_F(RemoteClientInitTest, BadServerUriFailsTheStart) {
  VyxRemoteClient client;
  EXPECT_FALSE(Init(client, {"-s", "no uri at all", "-i", "w", "-c", "zoom"}));
  EXPECT_EQ(VyxRemoteClient::EXIT_STARTUP_FAILED, client.get_exit_status());
}

TEST_F(RemoteClientInitTest, RunReturnsTheServersReply) {
  server.remote_command_signal.connect(
      [this](const std::string& widget, const std::string& command, const std::vector<std::string>& arguments) {
        // Answers inside the signal, so the reply is complete before HandleRemoteCommand returns
        // its future.
        server.ProcessResponse("OK: " + widget + " " + command + " " + arguments.at(0));
      });
  VyxRemoteClient client;
  ASSERT_TRUE(Init(client, {"-s", uri, "-i", "vyxImageWidget", "-c", "scale", "-a", "[1/10]"}));
  EXPECT_EQ("OK: vyxImageWidget scale [1/10]", client.Run());
  EXPECT_FALSE(server.is_busy());
}

}  // namespace
}  // namespace test
}  // namespace vyx
