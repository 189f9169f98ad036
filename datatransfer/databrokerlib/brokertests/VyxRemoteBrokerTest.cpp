// Broker-to-broker subscription between two broker services in one process: broker `a`
// publishes the stream and serves it to broker `b`, where the subscribers are.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxPublisher.h"
#include "vyx/brokertest/ServiceFixture.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

class RemoteBrokerTest : public ::testing::Test {
 protected:
  explicit RemoteBrokerTest(const BrokerIni& ini = ServiceUnderTest::QuickIni()) : a(ini), b(ini) {}
  void SetUp() override { ASSERT_EQ(publisher.Register(), 1); }

  // A subscriber at b of the stream published at a.
  std::unique_ptr<TestSubscriber> Subscriber() {
    return std::make_unique<TestSubscriber>(*b.service, UniqueName("uuid"), stream, a.ClientUri());
  }
  std::string ShmIdAtB() { return b.service->get_shm_id(stream); }
  std::string Logs() { return "\nb:\n" + b.log.capture.dump() + "\na:\n" + a.log.capture.dump(); }

  ServedService a;
  ServiceUnderTest b;
  std::string stream = UniqueName("cam");
  TestPublisher publisher{*a.service, stream, 1000, 4, true};
};

TEST_F(RemoteBrokerTest, SamplesAreForwardedIntoTheLocalCopy) {
  auto subscriber = Subscriber();
  ASSERT_EQ(subscriber->Register(), 1);
  EXPECT_EQ(b.service->get_max_data_sample_size(stream), 1000);
  EXPECT_EQ(b.service->get_number_of_samples(stream), 4);
  EXPECT_TRUE(b.service->get_compute_checksum(stream));  // taken over from the publisher
  EXPECT_EQ(a.service->GetConnectedBrokers(), std::vector<std::string>{b.uri});
  for (int i = 1; i <= 3; ++i) {
    publisher.Write(i, "frame-" + std::to_string(i));
    std::string bytes;
    ASSERT_TRUE(subscriber->NextSample(&bytes)) << i << Logs();
    EXPECT_EQ(bytes, "frame-" + std::to_string(i));
  }
  const auto statistics = b.service->get_statistics(stream);
  EXPECT_EQ(statistics[1], "1");
  EXPECT_EQ(statistics[2], "3");
  EXPECT_EQ(statistics[5], "4");
  EXPECT_EQ(statistics[6], a.ClientUri());
  EXPECT_EQ(b.service->GetRegisteredStreams(), std::vector<std::string>{stream});
}

// A subscribing broker's registration returns once the publishing broker's data topic has taken
// its subscription in: what a publishes from then on (samples, publisher notices) reaches it.
// A further subscriber of the same broker adds no subscription.
TEST_F(RemoteBrokerTest, RegistrationReturnsOnceTheDataTopicHasTheSubscription) {
  const std::string data_topic = a.service->get_publishing_uri(stream);
  ASSERT_EQ(VyxPublisher::SubscriptionCount(data_topic), std::optional<size_t>(0));
  ServiceUnderTest c;
  const struct {
    ServiceUnderTest& broker;
    size_t subscriptions;
  } cases[] = {{b, 1}, {c, 2}, {b, 2}};
  for (const auto& registration : cases) {
    ASSERT_EQ(registration.broker.service->RegisterSubscriber(UniqueName("uuid"), stream, a.ClientUri(), 10000, 10), 1);
    EXPECT_EQ(VyxPublisher::SubscriptionCount(data_topic), std::optional<size_t>(registration.subscriptions))
        << registration.broker.uri << Logs();
  }
}

// Two first subscribers at the same moment share one consumer and one local segment.
TEST_F(RemoteBrokerTest, ConcurrentFirstSubscribersShareOneCopy) {
  auto first = Subscriber();
  auto second = Subscriber();
  auto one = std::async(std::launch::async, [&] { return first->Register(); });
  auto two = std::async(std::launch::async, [&] { return second->Register(); });
  ASSERT_EQ(one.get(), 1);
  ASSERT_EQ(two.get(), 1);
  EXPECT_EQ(b.service->get_statistics(stream)[1], "2");
  EXPECT_EQ(a.service->get_statistics(stream)[1], "2");  // both uuids, remote at a
  EXPECT_EQ(b.log.capture.count("VyxMemoryManager: Shared memory created"), 1);
  EXPECT_EQ(b.log.capture.count("Starting subscription..."), 1);
  publisher.Write(1, "shared");
  std::string bytes;
  ASSERT_TRUE(first->NextSample(&bytes)) << Logs();
  EXPECT_EQ(bytes, "shared");
  ASSERT_TRUE(second->NextSample(&bytes)) << Logs();
  EXPECT_EQ(bytes, "shared");
}

TEST_F(RemoteBrokerTest, PublisherNoticesReachTheLocalSubscribers) {
  auto subscriber = Subscriber();
  ASSERT_EQ(subscriber->Register(), 1);
  const std::string data_topic = a.service->get_publishing_uri(stream);
  a.service->UnregisterPublisher(stream);
  EXPECT_TRUE(subscriber->notifications().WaitFor(PUB_UNREG));
  ASSERT_EQ(publisher.Register(data_topic), 1);
  EXPECT_TRUE(subscriber->notifications().WaitFor(PUB_REG));
  EXPECT_TRUE(SegmentExists(ShmIdAtB()));
  EXPECT_EQ(subscriber->notifications().Count(SHM_DEL), 0);
  // The remote publisher's placeholder does not refuse further subscribers.
  auto later = Subscriber();
  EXPECT_EQ(later->Register(), 1);
  publisher.Write(7, "after return");
  std::string bytes;
  ASSERT_TRUE(later->NextSample(&bytes)) << Logs();
  EXPECT_EQ(bytes, "after return");
}

TEST_F(RemoteBrokerTest, LocalCopyIsDeletedWhenThePublisherStaysAway) {
  auto subscriber = Subscriber();
  ASSERT_EQ(subscriber->Register(), 1);
  a.service->UnregisterPublisher(stream);
  EXPECT_TRUE(subscriber->notifications().WaitFor(PUB_UNREG));
  EXPECT_TRUE(subscriber->notifications().WaitFor(SHM_DEL));
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(ShmIdAtB()); }));
  EXPECT_GT(b.service->get_notification_port(stream), 0);  // registrations stay
}

// b restarted: the copy of the stream that the earlier b left in /dev/shm is taken over by the
// first subscriber and stays in use when the leftover's time-out ends.
TEST_F(RemoteBrokerTest, LeftoverCopyTakenOverByASubscriberIsKept) {
  ASSERT_EQ(VyxMemoryManager(nullptr, b.port).CreateSharedMemory(stream, 1000, 4), 1);
  b.service->RemoveLeftoverSegments();
  auto subscriber = Subscriber();
  ASSERT_EQ(subscriber->Register(), 1);
  EXPECT_FALSE(b.log.capture.contains("VyxMemoryManager: Shared memory created"));  // taken over
  const std::string decided = "VyxConnectionManager: Leftover shared memory " + ShmIdAtB();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return b.log.capture.contains(decided + " is in use and kept") ||
               b.log.capture.contains("VyxMemoryManager: Shared memory deleted");
      },
      20s))
      << Logs();
  EXPECT_TRUE(b.log.capture.contains(decided + " is in use and kept")) << Logs();
  EXPECT_TRUE(SegmentExists(ShmIdAtB()));
  publisher.Write(1, "after the time-out");
  std::string bytes;
  ASSERT_TRUE(subscriber->NextSample(&bytes)) << Logs();
  EXPECT_EQ(bytes, "after the time-out");
  EXPECT_EQ(subscriber->notifications().Count(SHM_DEL), 0);
}

// b is the stream's only writer: a publisher of b cannot take the stream, nor end it.
TEST_F(RemoteBrokerTest, LocalPublisherOfAReceivedStreamIsRefused) {
  auto subscriber = Subscriber();
  ASSERT_EQ(subscriber->Register(), 1);
  EXPECT_FALSE(b.service->CheckPubRegistrationPermitted(stream));
  EXPECT_EQ(b.service->RegisterPublisher(stream, 10000, 10, 1000, 4, false, ""), -1);
  EXPECT_EQ(b.service->UnregisterPublisher(stream), 1);
  publisher.Write(3, "still flowing");
  std::string bytes;
  ASSERT_TRUE(subscriber->NextSample(&bytes)) << Logs();
  EXPECT_EQ(bytes, "still flowing");
  EXPECT_EQ(subscriber->notifications().Count(PUB_UNREG), 0);
}

TEST_F(RemoteBrokerTest, LastSubscriberTakesTheCopyAndTheRemoteRegistrationAlong) {
  auto first = Subscriber();
  auto second = Subscriber();
  ASSERT_EQ(first->Register(), 1);
  ASSERT_EQ(second->Register(), 1);
  b.service->UnregisterSubscriber(stream, first->uuid());
  EXPECT_EQ(a.service->get_statistics(stream)[1], "1");
  EXPECT_TRUE(SegmentExists(ShmIdAtB()));
  b.service->UnregisterSubscriber(stream, second->uuid());
  EXPECT_FALSE(SegmentExists(ShmIdAtB()));
  EXPECT_EQ(b.service->get_notification_port(stream), -1);
  EXPECT_EQ(a.service->get_statistics(stream)[1], "0");
  EXPECT_TRUE(a.service->GetConnectedBrokers().empty());
}

TEST_F(RemoteBrokerTest, RefusedWithoutRemotePublisher) {
  TestSubscriber subscriber(*b.service, UniqueName("uuid"), UniqueName("none"), a.ClientUri());
  EXPECT_EQ(subscriber.Register(), -1);
  EXPECT_TRUE(b.log.capture.contains("VyxConnectionManager: No remote Publisher for this data stream exists"));
  EXPECT_TRUE(b.service->CheckRemotePublisherExists(a.ClientUri(), stream));
}

// Settings for tests that may outlast a heartbeat time-out: their subscribers send no
// heartbeats, and b's heartbeats do not reach a while a does not serve.
BrokerIni WithoutHeartbeatLoss(BrokerIni ini = ServiceUnderTest::QuickIni()) {
  ini.heartbeat_timeout = 3600;
  return ini;
}

class BusyLocalCopy : public RemoteBrokerTest {
 protected:
  BusyLocalCopy() : RemoteBrokerTest(WithoutHeartbeatLoss()) {}
};

// b takes the samples it receives one after the other: while one is slow to pass, the next ones
// wait at a and at b. Their queues keep two samples whatever their byte bound (here below one
// sample, as the default bound of 64 MiB is for samples of 128 MiB).
TEST_F(BusyLocalCopy, TwoSamplesWaitForIt) {
  const size_t sample_size = 1000;
  a.service->BoundForwardingQueues(sample_size / 2);
  b.service->BoundForwardingQueues(sample_size / 2);
  const std::string data_topic = a.service->get_publishing_uri(stream);
  a.service->UnregisterPublisher(stream);
  ASSERT_EQ(publisher.Register(data_topic), 1);  // a's data topic made anew with the bound
  auto subscriber = Subscriber();
  ASSERT_EQ(subscriber->Register(), 1);
  {
    // b's handling of the stream stops at the publisher's next notice; what follows it waits.
    const auto busy = b.service->HoldStream(stream);
    ASSERT_EQ(publisher.Register(data_topic), 1);
    publisher.Write(1, std::string(sample_size, 'a'));
    publisher.Write(2, std::string(sample_size, 'b'));
    // Time for both samples to reach b: were they later, b would take them one by one and the
    // test would show nothing.
    std::this_thread::sleep_for(300ms);
  }
  std::string received;
  EXPECT_TRUE(WaitUntil([&] {
    received = b.service->get_statistics(stream)[2];
    return received == "2";
  })) << received
      << " of 2 samples reached b" << Logs();
}

// The remote publisher registers again, but b cannot set its local copy up for it: the local
// subscribers are not told of it. The next registration whose set-up works tells them, and the
// stream flows again.
struct UnsetCopyCase {
  const char* name;
  // What makes b's set-up fail, and what mends it.
  std::function<void(ServedService& a, std::shared_future<void> released)> fail;
  std::function<void(ServedService& a)> mend;
  // What the local subscriber is told from the failed registration on, samples aside.
  std::vector<NotificationType> told;
};
void PrintTo(const UnsetCopyCase& unset, std::ostream* os) { *os << unset.name; }

class UnsetLocalCopy : public RemoteBrokerTest, public ::testing::WithParamInterface<UnsetCopyCase> {
 protected:
  UnsetLocalCopy() : RemoteBrokerTest(ShortReplyTime()) {}
  // The brokers' calls time out soon.
  static BrokerIni ShortReplyTime() {
    BrokerIni ini = WithoutHeartbeatLoss();
    ini.reply_time = 2;
    return ini;
  }
  void TearDown() override { release.set_value(); }  // a's unanswered call returns

  std::promise<void> release;
};

TEST_P(UnsetLocalCopy, SubscribersAreToldOnceTheCopyIsSetUp) {
  auto subscriber = Subscriber();
  ASSERT_EQ(subscriber->Register(), 1);
  const std::string data_topic = a.service->get_publishing_uri(stream);
  GetParam().fail(a, release.get_future().share());
  ASSERT_EQ(publisher.Register(data_topic), 1);
  ASSERT_TRUE(b.log.capture.waitFor("the local Subscribers are not told", 30s)) << Logs();

  GetParam().mend(a);
  ASSERT_EQ(publisher.Register(data_topic), 1);
  ASSERT_TRUE(subscriber->notifications().WaitFor(PUB_REG)) << Logs();
  publisher.Write(7, "after the set-up");
  std::string bytes;
  ASSERT_TRUE(subscriber->NextSample(&bytes)) << Logs();
  EXPECT_EQ(bytes, "after the set-up");
  std::vector<NotificationType> told = subscriber->notifications().Types();
  told.erase(std::remove(told.begin(), told.end(), NEW_DATA), told.end());
  EXPECT_EQ(told, GetParam().told) << Logs();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnsetLocalCopy,
    ::testing::Values(UnsetCopyCase{"BrokerNotServing",
                                    [](ServedService& a, std::shared_future<void>) { a.StopServing(); },
                                    [](ServedService& a) { a.Serve(); },
                                    {PUB_REG}},
                      // It takes the call and never answers: b's call times out.
                      UnsetCopyCase{"CallNotAnswered",
                                    [](ServedService& a, std::shared_future<void> released) {
                                      a.service->AnswerSampleSize([released](const std::string&) {
                                        released.wait();
                                        return 0;
                                      });
                                    },
                                    [](ServedService& a) { a.service->AnswerSampleSize(nullptr); },
                                    {PUB_REG}},
                      // Sizes of which no segment can be made: the old copy goes, no new one comes.
                      UnsetCopyCase{"SegmentNotMade",
                                    [](ServedService& a, std::shared_future<void>) {
                                      a.service->AnswerSampleSize([](const std::string&) { return 0; });
                                    },
                                    [](ServedService& a) { a.service->AnswerSampleSize(nullptr); },
                                    {SHM_DEL, PUB_REG}}),
    [](const ::testing::TestParamInfo<UnsetCopyCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace test
}  // namespace vyx
