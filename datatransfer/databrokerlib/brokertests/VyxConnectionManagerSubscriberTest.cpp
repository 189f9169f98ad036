// Subscriber side of the broker service: local subscribers, refusals, heartbeat loss,
// connected brokers, the remote publisher check.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "quib/LoadQuib.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxPublisher.h"
#include "vyx/brokertest/ServiceFixture.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;
using tavo::vyx::datatransfer::NotificationSample;

class SubscriberTest : public ::testing::Test {
 protected:
  InspectableService& service() { return *broker.service; }

  ServiceUnderTest broker;
  std::string stream = UniqueName("cam");
};

TEST_F(SubscriberTest, RefusedWithoutPublisher) {
  EXPECT_EQ(service().RegisterSubscriber(UniqueName("uuid"), stream, "", 10000, 10), -1);
  EXPECT_TRUE(broker.log.capture.contains("VyxConnectionManager: No local Publisher for this data stream exists"));
  EXPECT_EQ(service().get_notification_port(stream), -1);
}

TEST_F(SubscriberTest, SubscribersShareTheStreamsNotificationTopic) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  const std::string first = UniqueName("uuid");
  ASSERT_EQ(service().RegisterSubscriber(first, stream, "", 10000, 10), 1);
  EXPECT_TRUE(broker.log.capture.contains("VyxConnectionManager: Local Subscriber with uuid " + first +
                                          " registered for data stream " + stream));
  const int port = service().get_notification_port(stream);
  EXPECT_GE(port, ServiceUnderTest::ProcessIni().min_port);
  EXPECT_LE(port, ServiceUnderTest::ProcessIni().max_port);
  ASSERT_EQ(service().RegisterSubscriber(UniqueName("uuid"), stream, "", 10000, 10), 1);
  ASSERT_EQ(service().RegisterSubscriber(first, stream, "", 10000, 10), 1);  // known uuid
  EXPECT_EQ(service().get_notification_port(stream), port);
  EXPECT_EQ(service().get_statistics(stream)[1], "2");
}

// A subscriber registers a second time once it has subscribed to the stream's notifications:
// the answer comes when the notification topic has taken the subscription in, so that a notice
// published from then on reaches it.
TEST_F(SubscriberTest, RegistrationAgainReturnsOnceTheNotificationTopicHasTheSubscription) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  const std::string uuid = UniqueName("uuid");
  ASSERT_EQ(service().RegisterSubscriber(uuid, stream, "", 10000, 10), 1);
  const int port = service().get_notification_port(stream);
  const std::string topic = VyxPublisher::NotificationUri(stream, port);
  ASSERT_EQ(VyxPublisher::SubscriptionCount(topic), std::optional<size_t>(0));
  // The subscriber's own subscription, on its way to the topic.
  const network::uri uri("rux.ps://127.0.0.1:" + std::to_string(port) + "/" + stream);
  const auto subscriber = tavo::quib::loadQuibForUri(uri, {})->getQuib(uri)->getSubscriber<NotificationSample>(
      uri, tavo::quib::ps::qos::QoSList(), {});
  std::atomic<int> announced{0};
  const auto subscription = subscriber->subscribeAsync(
      tavo::quib::ps::DataEventFilter<NotificationSample>(),
      [&](tavo::quib::ps::Subscriber<NotificationSample>&, const tavo::quib::ps::DataEvent<NotificationSample>& event) {
        if (event.hasValidData() && event.getData()->getNotification_type() == NEW_DATA) ++announced;
      });
  ASSERT_EQ(service().RegisterSubscriber(uuid, stream, "", 10000, 10), 1);
  EXPECT_EQ(VyxPublisher::SubscriptionCount(topic), std::optional<size_t>(1));
  publisher.Write(1, "frame");
  EXPECT_TRUE(WaitUntil([&] { return announced == 1; }));
  EXPECT_FALSE(broker.log.capture.contains("subscriptions of local Subscribers")) << broker.log.capture.dump();
}

TEST_F(SubscriberTest, FirstSubscriberWithoutSegmentIsRefused) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  ASSERT_TRUE(broker.memory_manager->DeleteSharedMemory(stream));
  EXPECT_EQ(service().RegisterSubscriber(UniqueName("uuid"), stream, "", 10000, 10), -1);
  EXPECT_TRUE(broker.log.capture.contains("VyxConnectionManager: Shared memory does not exist!"));
  EXPECT_EQ(service().get_notification_port(stream), -1);
}

// A stream published here cannot be received from another broker: refused before any
// connection attempt.
TEST_F(SubscriberTest, RemoteRoadForALocallyPublishedStreamIsRefused) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(service().RegisterSubscriber(UniqueName("uuid"), stream, "rux.rr://127.0.0.1:1/broker/Broker1", 10000, 10),
            STREAM_ID_ERROR);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_FALSE(broker.log.capture.contains("VyxClient"));
}

TEST_F(SubscriberTest, MissingHeartbeatUnregistersTheSubscriber) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  const std::string uuid = UniqueName("uuid");
  ASSERT_EQ(service().RegisterSubscriber(uuid, stream, "", 10000, 10), 1);
  broker.clock->Advance(11s);
  service().UpdateHeartbeat(stream);  // the publisher stays
  EXPECT_TRUE(broker.log.capture.waitFor("VyxConnectionManager: Missing Heartbeat for client: " + uuid));
  EXPECT_TRUE(broker.log.capture.waitFor("VyxConnectionManager: Subscriber with uuid " + uuid + " unregistered"));
  EXPECT_EQ(service().get_notification_port(stream), -1);  // last subscriber: consumer gone
  EXPECT_TRUE(service().CheckPublisherExists(stream));
}

TEST_F(SubscriberTest, UnregisteringFromAStreamWithoutSubscribersChangesNothing) {
  const std::string uuid = UniqueName("uuid");
  EXPECT_EQ(service().UnregisterSubscriber(stream, uuid), 1);
  EXPECT_FALSE(broker.log.capture.contains(uuid)) << broker.log.capture.dump();
  EXPECT_FALSE(broker.log.capture.contains("Consumer object deleted"));
}

TEST_F(SubscriberTest, ConnectedBrokersAreListedOnceInOrder) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  service().RegisterRemoteSubscriber("rux.rr://b:1/broker", "u1", stream, 10000, 10);
  service().RegisterRemoteSubscriber("rux.rr://b:1/broker", "u2", stream, 10000, 10);
  service().RegisterRemoteSubscriber("rux.rr://a:1/broker", "u3", stream, 10000, 10);
  EXPECT_EQ(service().GetConnectedBrokers(), (std::vector<std::string>{"rux.rr://a:1/broker", "rux.rr://b:1/broker"}));
  // The stream is now forwarded on the producer's data topic.
  service().UnregisterSubscriber(stream, "u1");
  service().UnregisterSubscriber(stream, "u2");
  EXPECT_EQ(service().GetConnectedBrokers(), std::vector<std::string>{"rux.rr://a:1/broker"});
}

TEST_F(SubscriberTest, SubscriptionUriTakesHostFromBrokerAndPortFromTopic) {
  EXPECT_EQ(service().CreateSubscriptionUri("rux.ps://*:5102/cam1", "rux.rr://hostb:5001/broker/Broker1"),
            "rux.ps://hostb:5102/cam1");
  EXPECT_THROW(service().CreateSubscriptionUri("rux.ps://*:5102/cam1", "hostb"), std::out_of_range);
  EXPECT_THROW(service().CreateSubscriptionUri("", "rux.rr://hostb:5001/broker/Broker1"), std::out_of_range);
}

TEST_F(SubscriberTest, RemotePublisherCheckWithoutBroker) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(service().CheckRemotePublisherExists(
      "rux.rr://127.0.0.1:" + std::to_string(FreePort()) + "/broker/Broker1", stream));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
  EXPECT_TRUE(broker.log.capture.contains("VyxConnectionManager: Remote Broker connection failed"));
}

}  // namespace
}  // namespace test
}  // namespace vyx
