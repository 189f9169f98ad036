// The broker's client of a remote broker: heartbeats of its listed subscribers, registering
// them again after a reconnection, stopping its threads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "vyx/VyxClient.h"
#include "vyx/brokertest/ServiceFixture.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

class VyxClientTest : public ::testing::Test {
 protected:
  std::unique_ptr<VyxClient> Client(const std::string& remote_uri, int heartbeat_interval) {
    return std::make_unique<VyxClient>(remote_uri, 6, heartbeat_interval, 10, "rux.rr://127.0.0.1:1/broker",
                                       &log.logger);
  }
  // Lists the subscriber and registers it at the remote broker, as the broker service does.
  void Registered(VyxClient& client, const std::string& uuid) {
    client.AddUuid(uuid, stream);
    EXPECT_EQ(client.RegisterRemoteSubscriber(uuid, stream, 10000, 10), 1);
  }

  CapturedLogger log;
  std::string stream = UniqueName("cam");
};

TEST_F(VyxClientTest, HeartbeatOfEveryListedSubscriber) {
  ServedService remote;
  auto client = Client(remote.ClientUri(), 1);
  EXPECT_TRUE(log.capture.contains("VyxClient: Broker connection established"));
  Registered(*client, "u1");
  Registered(*client, "u2");
  client->AddUuid("u1", "other");  // a listed uuid keeps its stream
  client->AddUuid("u3", stream);   // no heartbeat before its first registration there
  EXPECT_TRUE(WaitUntil([&] {
    return remote.service->HeartbeatCount("u1") >= 2 && remote.service->HeartbeatCount("u2") >= 2;
  })) << log.capture.dump()
      << remote.log.capture.dump();
  EXPECT_EQ(remote.service->HeartbeatCount("u3"), 0);
  client->UnregisterSubscriber("u1");
  client->UnregisterSubscriber("u2");
  client->UnregisterSubscriber("u3");
  EXPECT_TRUE(client->CheckIfEmpty());
}

TEST_F(VyxClientTest, HeartbeatOff) {
  ServedService remote;
  auto client = Client(remote.ClientUri(), 0);
  Registered(*client, "u1");
  EXPECT_TRUE(log.capture.contains("VyxClient: Heartbeat not activated!"));
  // A client with heartbeats beside it: by its second heartbeat the first would have sent one.
  auto beating = Client(remote.ClientUri(), 1);
  Registered(*beating, "u2");
  EXPECT_TRUE(WaitUntil([&] { return remote.service->HeartbeatCount("u2") >= 2; }));
  EXPECT_EQ(remote.service->HeartbeatCount("u1"), 0);
  beating->UnregisterSubscriber("u2");
}

// The remote broker is down when the client is made and comes up without the stream's
// publisher: the client keeps trying to register its subscriber there, past its ten attempts,
// until the publisher is back.
TEST_F(VyxClientTest, ReregistersUntilThePublisherIsBack) {
  const int port = FreePort();
  auto client = Client("rux.rr://127.0.0.1:" + std::to_string(port) + "/broker/Broker1", 1);
  EXPECT_TRUE(log.capture.contains("VyxClient: Broker connection failed"));
  client->AddUuid("gone", stream);
  client->UnregisterSubscriber("gone");  // not connected: only forgotten
  EXPECT_TRUE(client->CheckIfEmpty());
  client->AddUuid("u1", stream);

  ServedService remote(ServiceUnderTest::QuickIni(), port);
  EXPECT_TRUE(log.capture.waitFor("VyxClient: Reregister at Broker...", 20s));
  EXPECT_TRUE(log.capture.waitFor("VyxClient: Subscriber u1 not reregistered after 10 attempts", 30s));
  TestPublisher publisher(*remote.service, stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  EXPECT_TRUE(log.capture.waitFor("VyxClient: proceeding", 20s));
  EXPECT_EQ(remote.service->get_statistics(stream)[1], "1");
  EXPECT_TRUE(WaitUntil([&] { return remote.service->HeartbeatCount("u1") >= 1; }));
}

// The remote broker drops a subscriber (its heartbeats came too late there): the heartbeat's
// answer tells the client, which registers the subscriber again.
TEST_F(VyxClientTest, SubscriberDroppedByTheRemoteBrokerIsRegisteredAgain) {
  BrokerIni ini = ServiceUnderTest::QuickIni();
  ini.reply_time = 2;  // a registration waits at most 1 s for the data topic's subscription
  ServedService remote(ini);
  TestPublisher publisher(*remote.service, stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  auto client = Client(remote.ClientUri(), 1);
  Registered(*client, "u1");
  ASSERT_EQ(remote.service->UnregisterSubscriber(stream, "u1"), 1);  // as the heartbeat check does
  EXPECT_TRUE(log.capture.waitFor("VyxClient: The remote Broker has dropped Subscriber u1: registering it again"))
      << log.capture.dump();
  EXPECT_TRUE(log.capture.waitFor("VyxClient: proceeding")) << log.capture.dump();
  EXPECT_EQ(remote.log.capture.count("Remote Subscriber with uuid u1 registered for data stream " + stream), 2);
  const int beats = remote.service->HeartbeatCount("u1");
  EXPECT_TRUE(WaitUntil([&] { return remote.service->HeartbeatCount("u1") >= beats + 2; }));
  EXPECT_FALSE(log.capture.contains("thrown in VyxClient: HeartbeatThread()")) << log.capture.dump();
  client->UnregisterSubscriber("u1");
}

// Destroying the client stops its re-registration at once, also in the middle of a retry.
TEST_F(VyxClientTest, DestructionEndsTheReregistration) {
  const int port = FreePort();
  auto remote = std::make_unique<ServedService>(ServiceUnderTest::QuickIni(), port);
  auto client = Client(remote->ClientUri(), 1);
  client->AddUuid("u1", stream);
  remote.reset();
  EXPECT_TRUE(log.capture.waitFor("VyxClient: Broker connection aborted", 20s));
  remote = std::make_unique<ServedService>(ServiceUnderTest::QuickIni(), port);
  ASSERT_TRUE(log.capture.waitFor("VyxClient: Reregister at Broker...", 20s));
  const auto start = std::chrono::steady_clock::now();
  client.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace test
}  // namespace vyx
