// The broker service under faults: publishers that leave together, two publishers of one stream,
// hostile stream names, ports in TIME_WAIT and remote brokers that cannot be reached.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>
#include <vector>

#include "vyx/VyxDataProducer.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/brokertest/ServiceFixture.h"
#include "vyx/testsupport/ProcessResources.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

class ServiceFaultTest : public ::testing::Test {
 protected:
  InspectableService& service() { return *broker.service; }
  ServiceUnderTest broker;
};

// Publishers of different streams leave at the same moment (a host losing the network, a group
// of programs stopped together): every segment is freed, none stays for a publisher that never
// returns. Each round registers them anew.
TEST_F(ServiceFaultTest, PublishersLeavingTogetherFreeEverySegment) {
  const int STREAMS = 12;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::unique_ptr<TestPublisher>> publishers;
    std::vector<std::string> names;
    for (int i = 0; i < STREAMS; ++i) {
      names.push_back(UniqueName("cam"));
      publishers.push_back(std::make_unique<TestPublisher>(service(), names.back(), 100, 2));
    }
    std::vector<std::future<int32_t>> registered;
    for (auto& publisher : publishers) {
      registered.push_back(std::async(std::launch::async, [&publisher] { return publisher->Register(); }));
    }
    for (auto& result : registered) ASSERT_EQ(result.get(), 1);
    std::vector<std::thread> leaving;
    for (const auto& name : names) leaving.emplace_back([&, name] { service().UnregisterPublisher(name); });
    for (auto& t : leaving) t.join();
    for (const auto& name : names) {
      EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(service().get_shm_id(name)); }, 10s))
          << "round " << round << ": " << name;
    }
  }
}

// Two programs start a publisher of the same stream at the same moment: one is registered, the
// other refused with -1, and the stream keeps one writer.
TEST_F(ServiceFaultTest, SecondPublisherOfAStreamIsRefused) {
  const std::string stream = UniqueName("cam");
  TestPublisher first(service(), stream, 100, 2);
  TestPublisher second(service(), stream, 100, 2);
  auto one = std::async(std::launch::async, [&] { return first.Register(); });
  auto two = std::async(std::launch::async, [&] { return second.Register(); });
  const std::vector<int32_t> answers{one.get(), two.get()};
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 1), 1);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), -1), 1);
  EXPECT_EQ(broker.log.capture.count("VyxConnectionManager: Data stream " + stream +
                                     " has a registered Publisher. Publisher refused"),
            1);
  // A later start is refused as well while the first publisher's heartbeat is fresh.
  TestPublisher third(service(), stream, 100, 2);
  EXPECT_EQ(third.Register(), -1);
  EXPECT_FALSE(service().CheckPubRegistrationPermitted(stream));
}

// Names outside letters, digits and ._- (or too long) are refused by every registration, and by
// the question whether a publisher may register, with one log line that names the rule and does
// not repeat them; nothing is made for them.
TEST_F(ServiceFaultTest, UnsafeStreamNamesAreRefused) {
  const std::string unsafe[] = {"",
                                "cam\nVyxConnectionManager: forged line",
                                "cam one",
                                "cam/one",
                                "../cam",
                                "cam\t1",
                                std::string(201, 'c'),
                                std::string("cam\0one", 7)};
  for (const auto& name : unsafe) {
    broker.log.capture.clear();
    EXPECT_FALSE(service().CheckPubRegistrationPermitted(name));
    EXPECT_EQ(service().RegisterPublisher(name, 10000, 10, 100, 2, false, ""), -1);
    EXPECT_EQ(service().RegisterSubscriber(UniqueName("uuid"), name, "", 10000, 10), -1);
    EXPECT_EQ(service().RegisterRemoteSubscriber("rux.rr://127.0.0.1:1/broker", UniqueName("uuid"), name, 10000, 10),
              -1);
    EXPECT_EQ(broker.log.capture.count("Invalid data stream identifier (letters, digits and ._- up to 200 characters)"),
              4);
    EXPECT_FALSE(broker.log.capture.contains("forged line"));
    EXPECT_FALSE(service().CheckPublisherExists(name));
    EXPECT_EQ(service().get_notification_port(name), -1);
  }
  EXPECT_TRUE(service().GetRegisteredStreams().empty());
  const std::string safe = "Cam_1.raw-" + UniqueName("x");
  TestPublisher publisher(service(), safe, 100, 2);
  EXPECT_EQ(publisher.Register(), 1);
}

// A closed connection of a topic port waits out TIME_WAIT for a minute; the port still serves a
// new topic (one free port in the range here, so that a counted TIME_WAIT would refuse it).
TEST(TopicPorts, PortInTimeWaitServesANewTopic) {
  CapturedLogger log;
  const int port = FreePortRange(4);
  {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int one = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    const int accepted = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(accepted, 0);
    ::close(accepted);  // this side closes first: its end (the topic port) goes to TIME_WAIT
    char byte = 0;
    ASSERT_EQ(::read(client, &byte, 1), 0);
    ::close(client);
    ::close(listener);
  }
  // The other ports of the range are taken.
  BrokerIni ini;
  ini.min_port = port;
  ini.max_port = port + 3;
  BrokerConfigFolder folder(ini);
  folder.Use();
  const int taken[] = {::socket(AF_INET, SOCK_STREAM, 0), ::socket(AF_INET, SOCK_STREAM, 0),
                       ::socket(AF_INET, SOCK_STREAM, 0)};
  for (int i = 1; i <= 3; ++i) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port + i));
    const int fd = taken[i - 1];
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(fd, 1), 0);
  }
  VyxPublisher::set_bind_host("127.0.0.1");
  std::string uri;
  EXPECT_NO_THROW(uri = VyxDataProducer(UniqueName("cam"), 10000, 10, "", &log.logger).get_publishing_uri());
  EXPECT_EQ(uri.rfind("rux.ps://*:" + std::to_string(port) + "/", 0), 0u) << uri;
  VyxPublisher::set_bind_host("");
  for (const int fd : taken) ::close(fd);
  ServiceUnderTest::ProcessConfig().Use();
}

// A subscription naming a broker that cannot be reached leaves no client behind (threads and
// descriptors go with it), and the number of remote-broker clients is bounded.
TEST_F(ServiceFaultTest, UnreachableRemoteBrokerLeavesNoClient) {
  const std::string unreachable = "rux.rr://127.0.0.1:" + std::to_string(FreePort()) + "/broker/Broker1";
  // The middleware's own threads and descriptors start with its first client and stay.
  EXPECT_FALSE(service().CheckRemotePublisherExists(unreachable, UniqueName("cam")));
  const int threads = ThreadCount();
  const int descriptors = OpenDescriptorCount();
  EXPECT_EQ(service().RegisterSubscriber(UniqueName("uuid"), UniqueName("cam"), unreachable, 10000, 10), -1);
  EXPECT_EQ(service().RemoteBrokerClients(), 0u);
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads && OpenDescriptorCount() <= descriptors; }, 10s))
      << ThreadCount() << " threads (" << threads << " before), " << OpenDescriptorCount() << " descriptors ("
      << descriptors << " before)";

  // At the limit the subscriber's answer tells why, so that the subscribing program can say so.
  service().LimitRemoteBrokerClients(0);
  EXPECT_EQ(service().RegisterSubscriber(UniqueName("uuid"), UniqueName("cam"), unreachable, 10000, 10),
            REMOTE_BROKERS_ERROR);
  EXPECT_TRUE(
      broker.log.capture.contains("VyxConnectionManager: Clients of 0 remote Brokers in use. Subscriber refused"));
  EXPECT_EQ(service().RemoteBrokerClients(), 0u);
}

}  // namespace
}  // namespace test
}  // namespace vyx
