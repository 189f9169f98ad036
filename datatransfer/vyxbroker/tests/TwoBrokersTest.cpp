// Two vyxBroker processes on loopback with disjoint port ranges: a stream published at broker
// a is received by a subscriber of broker b, also across a restart of a.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "vyx/brokertest/BrokerTestSupport.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

// Test programs send no heartbeats: long time-outs keep their registrations.
BrokerIni QuietIni(int first_port) {
  // The range includes both ends, so it holds eight ports: first_port 5000 gives 5000 to 5007. The
  // two brokers' ranges must not overlap, because both run on the same host.
  BrokerIni ini;
  ini.shm_timeout = 30;
  ini.heartbeat_timeout = 60;
  ini.min_port = first_port;
  ini.max_port = first_port + 7;
  return ini;
}

// Two brokers run side by side: the publisher registers at a, the subscriber at b while naming a's
// client URI, so a sample reaches the subscriber only by way of both.
class TwoBrokersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(a.Start()) << a.process().output();
    ASSERT_TRUE(b.Start()) << b.process().output();
    a_client = Connect(a);
    b_client = Connect(b);
    ASSERT_TRUE(a_client && b_client);
    publisher = std::make_unique<TestPublisher>(*a_client, stream, 512, 8);
    ASSERT_EQ(publisher->Register(), 1);
    subscriber = std::make_unique<TestSubscriber>(*b_client, UniqueName("uuid"), stream, a.ClientUri());
    ASSERT_EQ(subscriber->Register(), 1) << b.process().output();
  }

  void TearDown() override {
    // Publisher and subscriber are destroyed while both brokers still run; the brokers stop after
    // them.
    subscriber.reset();
    publisher.reset();
    for (TestBroker* broker : {&b, &a}) {  // b first: its client of a stays quiet
      broker->process().stop();
      EXPECT_FALSE(broker->SanitizerReported()) << broker->process().errors();
    }
  }

  // Writes samples until one arrives at b's subscriber.
  bool Forwarded(const std::string& bytes) {
    // A sample written before the forwarding is in place may be lost, so each attempt writes the
    // bytes anew. Forty waits of up to 500 ms bound the whole at about 20 s.
    for (int attempt = 0; attempt < 40; ++attempt) {
      publisher->Write(attempt, bytes);
      std::string read;
      if (subscriber->NextSample(&read, 500ms) && read == bytes) return true;
    }
    return false;
  }

  // Declared before the brokers because members are initialised in declaration order: a takes the
  // first eight of the 16 ports, b the eight from ranges + 8.
  int ranges = FreePortRange(16);
  TestBroker a{QuietIni(ranges)};
  TestBroker b{QuietIni(ranges + 8)};
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> a_client;
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> b_client;
  std::string stream = UniqueName("cam");
  std::unique_ptr<TestPublisher> publisher;
  std::unique_ptr<TestSubscriber> subscriber;
};

TEST_F(TwoBrokersTest, StreamAndPublisherNoticesAreForwarded) {
  EXPECT_EQ(b_client->get_statistics(stream)[6], a.ClientUri());
  EXPECT_EQ(a_client->GetConnectedBrokers(), std::vector<std::string>{b.BrokerUri()});
  for (int i = 0; i < 3; ++i) {
    const std::string bytes = "image-" + std::to_string(i);
    publisher->Write(i, bytes);
    std::string read;
    ASSERT_TRUE(subscriber->NextSample(&read)) << b.process().output();
    EXPECT_EQ(read, bytes);
  }
  // Read while the stream is still registered, then handed back on registering again, so that the
  // publisher returns under the same data topic.
  const std::string data_topic = a_client->get_publishing_uri(stream);
  a_client->UnregisterPublisher(stream);
  EXPECT_TRUE(subscriber->notifications().WaitFor(PUB_UNREG));
  ASSERT_EQ(publisher->Register(data_topic), 1);
  EXPECT_TRUE(subscriber->notifications().WaitFor(PUB_REG));
  EXPECT_TRUE(Forwarded("after PUB_REG"));
}

TEST_F(TwoBrokersTest, ForwardingResumesAfterTheRemoteBrokerRestarted) {
  ASSERT_TRUE(Forwarded("before"));
  const std::string data_topic = a_client->get_publishing_uri(stream);
  a_client.reset();
  EXPECT_EQ(a.process().stop(30s), 0);
  EXPECT_TRUE(b.process().waitForOutput("VyxClient: Broker connection aborted"));

  // The same TestBroker is started again, so b finds a at the URI it already knows.
  ASSERT_TRUE(a.Start()) << a.process().output();  // on the same port
  a_client = Connect(a);
  ASSERT_TRUE(a_client);
  publisher = std::make_unique<TestPublisher>(*a_client, stream, 512, 8);
  ASSERT_EQ(publisher->Register(data_topic), 1);
  // These waits follow b's recovery step by step. Only after b reports that it proceeds is a
  // sample expected to come through.
  EXPECT_TRUE(b.process().waitForOutput("VyxClient: Reregister at Broker...", 20s));
  EXPECT_TRUE(b.process().waitForOutput("VyxClient: proceeding", 30s)) << b.process().output();
  EXPECT_TRUE(Forwarded("after restart")) << b.process().output();
}

}  // namespace
}  // namespace test
}  // namespace vyx
