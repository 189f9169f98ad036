// Subscriber side of the broker service: local subscribers, refusals, heartbeat loss,
// connected brokers, the remote publisher check.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <ostream>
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

// A subscriber's subscription to the stream's notification topic, on its way to the topic when
// made; counts the NEW_DATA notices it receives.
class NotificationSubscription {
 public:
  NotificationSubscription(int port, const std::string& stream) {
    const network::uri uri("rux.ps://127.0.0.1:" + std::to_string(port) + "/" + stream);
    subscriber = tavo::quib::loadQuibForUri(uri, {})->getQuib(uri)->getSubscriber<NotificationSample>(
        uri, tavo::quib::ps::qos::QoSList(), {});
    subscription =
        subscriber->subscribeAsync(tavo::quib::ps::DataEventFilter<NotificationSample>(),
                                   [this](tavo::quib::ps::Subscriber<NotificationSample>&,
                                          const tavo::quib::ps::DataEvent<NotificationSample>& event) {
                                     if (event.hasValidData() && event.getData()->getNotification_type() == NEW_DATA)
                                       ++announced;
                                   });
  }
  std::atomic<int> announced{0};

 private:
  std::unique_ptr<tavo::quib::ps::Subscriber<NotificationSample>> subscriber;
  std::unique_ptr<tavo::quib::ps::Subscription> subscription;
};

// The warning of a join whose subscription did not reach the notification topic in time.
const char* const JOIN_WARNING = "VyxConnectionManager: Notification topic of ";

// A published stream that local subscribers join: each registers, subscribes to the stream's
// notifications and registers again.
class JoinTest : public SubscriberTest {
 protected:
  void SetUp() override { ASSERT_EQ(publisher.Register(), 1); }
  int32_t Register(const std::string& uuid) { return service().RegisterSubscriber(uuid, stream, "", 10000, 10); }
  int Port() { return service().get_notification_port(stream); }
  std::optional<size_t> Subscriptions() {
    return VyxPublisher::SubscriptionCount(VyxPublisher::NotificationUri(stream, Port()));
  }
  // Once the second registration has returned: the topic counts `subscriptions`, the next
  // notice reaches the subscription, and no join was warned of.
  void ExpectJoined(NotificationSubscription& subscription, size_t subscriptions) {
    EXPECT_EQ(Subscriptions(), std::optional<size_t>(subscriptions));
    const int announced = subscription.announced;
    publisher.Write(++written, "frame");
    EXPECT_TRUE(WaitUntil([&] { return subscription.announced == announced + 1; }));
    EXPECT_FALSE(broker.log.capture.contains(JOIN_WARNING)) << broker.log.capture.dump();
  }

  TestPublisher publisher{service(), stream, 100, 2};
  int written = 0;
};

// A subscriber registers a second time once it has subscribed to the stream's notifications:
// the answer comes when the notification topic has taken the subscription in, so that a notice
// published from then on reaches it.
TEST_F(JoinTest, RegistrationAgainReturnsOnceTheNotificationTopicHasTheSubscription) {
  const std::string uuid = UniqueName("uuid");
  ASSERT_EQ(Register(uuid), 1);
  ASSERT_EQ(Subscriptions(), std::optional<size_t>(0));
  NotificationSubscription subscription(Port(), stream);
  ASSERT_EQ(Register(uuid), 1);
  ExpectJoined(subscription, 1);
}

// What the stream's other local subscriber is doing while one joins.
enum class OtherSubscriber {
  JOINING,     // registered, not subscribed yet
  GONE,        // subscribed, then killed: its subscription ended, its registration not dropped yet
  SUBSCRIBED,  // registered and subscribed
};

struct JoinCase {
  const char* name;
  OtherSubscriber other;
  size_t subscriptions;  // of the topic once the joining subscriber's registration returned
};

void PrintTo(const JoinCase& c, std::ostream* os) { *os << c.name; }

class JoinBesideAnother : public JoinTest, public ::testing::WithParamInterface<JoinCase> {};

// The second registration waits for the joining subscriber's own subscription only: whatever
// the other subscriber does, it returns once the topic has taken that subscription in, without
// a warning (nor the second that a wait for the other's would take).
TEST_P(JoinBesideAnother, WaitsForItsOwnSubscriptionOnly) {
  const JoinCase& c = GetParam();
  const std::string other = UniqueName("uuid");
  ASSERT_EQ(Register(other), 1);
  std::optional<NotificationSubscription> other_subscription;
  if (c.other != OtherSubscriber::JOINING) {
    other_subscription.emplace(Port(), stream);
    ASSERT_EQ(Register(other), 1);
    ASSERT_EQ(Subscriptions(), std::optional<size_t>(1));
  }
  if (c.other == OtherSubscriber::GONE) {
    other_subscription.reset();
    ASSERT_TRUE(WaitUntil([&] { return Subscriptions() == std::optional<size_t>(0); }));
  }

  const std::string uuid = UniqueName("uuid");
  ASSERT_EQ(Register(uuid), 1);
  NotificationSubscription joining(Port(), stream);
  ASSERT_EQ(Register(uuid), 1);
  ExpectJoined(joining, c.subscriptions);
}

INSTANTIATE_TEST_SUITE_P(Other, JoinBesideAnother,
                         ::testing::Values(JoinCase{"Joining", OtherSubscriber::JOINING, 1},
                                           JoinCase{"Gone", OtherSubscriber::GONE, 1},
                                           JoinCase{"Subscribed", OtherSubscriber::SUBSCRIBED, 2}),
                         [](const ::testing::TestParamInfo<JoinCase>& param_info) { return param_info.param.name; });

// A subscriber that has joined and registers again (its broker connection came back) is
// registered again, its heartbeat recorded anew, and joins again: its next registration waits
// for its new subscription.
TEST_F(JoinTest, JoinedSubscriberRegisteringAgainIsRegisteredAndJoinsAgain) {
  const std::string uuid = UniqueName("uuid");
  ASSERT_EQ(Register(uuid), 1);
  {
    NotificationSubscription first(Port(), stream);
    ASSERT_EQ(Register(uuid), 1);
  }
  // Its connection lost, the subscription ended.
  ASSERT_TRUE(WaitUntil([&] { return Subscriptions() == std::optional<size_t>(0); }));
  broker.clock->Advance(5s);
  const auto before = broker.clock->now();
  ASSERT_EQ(Register(uuid), 1);
  const auto heartbeat = service().LastHeartbeat(uuid);
  ASSERT_TRUE(heartbeat.has_value());
  EXPECT_GE(*heartbeat, before);

  NotificationSubscription again(Port(), stream);
  ASSERT_EQ(Register(uuid), 1);
  ExpectJoined(again, 1);
  EXPECT_EQ(service().get_statistics(stream)[1], "1");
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
