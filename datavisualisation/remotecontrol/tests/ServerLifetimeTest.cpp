// The server over the middleware on loopback: serving, refusing, and being destroyed with a
// command pending or while its thread is still starting.

#include <gtest/gtest.h>
#include <quib/rr/qos/QoS.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <quib/Quib.hpp>
#include <string>
#include <thread>
#include <vector>

#include "RemoteTestSupport.h"
#include "vyx/VyxRemoteControl.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationAsync.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/TestLogger.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {
namespace {

using Arguments = std::vector<std::string>;
using tavo::vyx::remotecontrol::RemoteControlRegistrationAsync;

const auto REPLY_WAIT = boost::chrono::seconds(30);

class ServerLifetimeTest : public ::testing::Test {
 protected:
  ServerLifetimeTest() : uri(LoopbackServerUri(FreePort())) {}

  // A started server whose handler records the commands and never answers.
  std::unique_ptr<VyxRemoteControl> startServer() {
    auto server = std::make_unique<VyxRemoteControl>(uri, &log->logger);
    server->remote_command_signal.connect(
        [this](const std::string&, const std::string&, const Arguments&) { ++handed_over; });
    server->StartRemoteControlServer();
    EXPECT_TRUE(log->capture.waitFor("Remote Control Server ready", std::chrono::seconds(60))) << log->capture.dump();
    return server;
  }

  std::unique_ptr<RemoteControlRegistrationAsync> client(std::int64_t reply_time_ms = 30000) {
    const network::uri service(uri + "/viewer/RemoteControl");
    return tavo::quib::loadQuibForUri(service, {})
        ->getClient<RemoteControlRegistrationAsync>(service, {tavo::quib::rr::qos::ReplyTime(reply_time_ms)}, {});
  }

  static std::string Get(tavo::quib::future<std::string>& reply) {
    if (reply.wait_for(REPLY_WAIT) != boost::future_status::ready) return "<no reply>";
    return reply.get();
  }

  std::string uri;
  std::unique_ptr<TestLogger> log = std::make_unique<TestLogger>();
  std::atomic<int> handed_over{0};
};

TEST_F(ServerLifetimeTest, ServesOverTheMiddlewareAndLogsItsStart) {
  auto server = startServer();
  EXPECT_TRUE(log->capture.contains("Remote Control Server URI :" + uri + "/viewer"));
  auto remote = client();
  auto help = remote->HandleRemoteCommand("vyxImageWidget", "list_commands", {});
  EXPECT_EQ(ExpectedCommandList(), Get(help));
  auto first = remote->HandleRemoteCommand("vyxImageWidget", "statistics", {});
  ASSERT_TRUE(WaitUntil([&] { return handed_over == 1; }));
  auto other = client();
  auto second = other->HandleRemoteCommand("vyxImageWidget", "zoom", {"i"});
  EXPECT_EQ("Server is active! Another remote command is in process.", Get(second));
  server->ProcessResponse("OK: 1 1 4 3 0 11 5.5 3.4 12");
  EXPECT_EQ("OK: 1 1 4 3 0 11 5.5 3.4 12", Get(first));
  EXPECT_EQ(1, handed_over.load());
}

// The pending command gets its empty reply from the destructor, long before its reply time;
// the server thread's last line is logged before the destructor returns, while the logger lives.
TEST_F(ServerLifetimeTest, DestructionAnswersThePendingCommandAndJoinsTheThread) {
  auto server = startServer();
  auto remote = client();
  auto pending = remote->HandleRemoteCommand("vyxImageWidget", "pick", {});
  ASSERT_TRUE(WaitUntil([&] { return handed_over == 1; }));

  server.reset();
  EXPECT_EQ("", Get(pending));
  const auto lines = log->capture.messages();
  auto at = [&](const std::string& text) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  };
  const int stopping = at("VyxRemoteControl: Stopping Remote Control Server...");
  const int finished = at("Remote Control Server finished");
  const int stopped = at("VyxRemoteControl: Remote Control Server stopped");
  EXPECT_LT(-1, stopping) << log->capture.dump();
  EXPECT_LT(stopping, finished);
  EXPECT_LT(finished, stopped);  // the thread's last line came before the destructor returned
  log.reset();                   // nothing may log through it any more
}

// Destroyed at every stage of the server thread's start, each time with a logger that goes right
// after the object: the thread never outlives either.
TEST_F(ServerLifetimeTest, DestructionWhileTheServerThreadStarts) {
  for (int round = 0; round < 12; ++round) {
    auto own_log = std::make_unique<TestLogger>();
    {
      VyxRemoteControl server(LoopbackServerUri(FreePort()), &own_log->logger);
      server.StartRemoteControlServer();
      std::this_thread::sleep_for(std::chrono::microseconds(round * round * 150));
    }
    const int stopped = own_log->capture.count("Remote Control Server stopped");
    const int stopping = own_log->capture.count("Stopping Remote Control Server");
    EXPECT_EQ(stopping, stopped);
    own_log.reset();
  }
  VyxRemoteControl never_started(uri, &log->logger);
}

TEST_F(ServerLifetimeTest, FailedStartIsLoggedAndTheObjectLivesOn) {
  struct Case {
    const char* name;
    std::string uri;
    const char* logged;
  };
  // The port of a running server: the second bind fails.
  auto running = startServer();
  const Case cases[] = {
      {"no URI", "not a uri", "VyxRemoteControl: EXCEPTION: "},
      {"unknown middleware", "opc.nothing://127.0.0.1:1", "VyxRemoteControl: EXCEPTION: "},
      {"port taken", uri, "VyxRemoteControl: EXCEPTION: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLogger own_log;
    VyxRemoteControl server(c.uri, &own_log.logger);
    server.StartRemoteControlServer();
    EXPECT_TRUE(own_log.capture.waitFor(c.logged)) << own_log.capture.dump();
    auto reply = server.HandleRemoteCommand("w", "list_commands", {});
    EXPECT_EQ(ExpectedCommandList(), reply.get());
  }
}

// The owner learns whether the server serves, or why it does not, before it goes on.
TEST_F(ServerLifetimeTest, WaitForStartGivesTheOutcome) {
  struct Case {
    const char* name;
    std::string uri;
    std::string failure;  // part of the failure; empty: the server serves
  };
  auto running = startServer();
  const Case cases[] = {
      {"serves", LoopbackServerUri(FreePort()), ""},
      {"port out of range", "rux.rr://127.0.0.1:99999", "no port in 1..65535 in URI rux.rr://127.0.0.1:99999/viewer"},
      {"port taken", uri, "cannot bind " + uri + "/viewer"},
      {"unknown middleware", "opc.nothing://127.0.0.1:1", "opc.nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestLogger own_log;
    VyxRemoteControl server(c.uri, &own_log.logger);
    server.StartRemoteControlServer();
    const std::string failure = server.WaitForStart();
    if (c.failure.empty()) {
      EXPECT_EQ(failure, "");
      EXPECT_TRUE(own_log.capture.contains("Remote Control Server ready"));
    } else {
      EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
      EXPECT_TRUE(own_log.capture.contains("VyxRemoteControl: EXCEPTION: " + failure)) << own_log.capture.dump();
    }
  }
  VyxRemoteControl never_started(uri, &log->logger);
  EXPECT_EQ(never_started.WaitForStart(), "the server was not started");
}

}  // namespace
}  // namespace test
}  // namespace vyx
