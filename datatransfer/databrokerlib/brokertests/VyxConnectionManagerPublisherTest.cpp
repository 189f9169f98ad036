// Publisher side of the broker service on real segments: registration, re-registration,
// publishing, unregistration and the segment's lifetime, statistics.
#include <gtest/gtest.h>

#include <boost/interprocess/managed_shared_memory.hpp>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "quib/QuibException.h"
#include "vyx/UnknownClientReply.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/brokertest/ServiceFixture.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

class PublisherTest : public ::testing::Test {
 protected:
  InspectableService& service() { return *broker.service; }
  std::string ShmId() { return service().get_shm_id(stream); }
  // A subscriber of the stream that never sends a heartbeat. The heartbeat check goes through
  // the clients in name order, and the witness's name sorts after the stream's: the check that
  // drops the witness has looked at the stream before.
  std::string Witness() {
    const std::string uuid = "~witness-" + UniqueName("uuid");
    EXPECT_EQ(service().RegisterSubscriber(uuid, stream, "", 10000, 10), 1);
    return uuid;
  }

  ServiceUnderTest broker;
  std::string stream = UniqueName("cam");
};

TEST_F(PublisherTest, RegistrationCreatesTheSegment) {
  TestPublisher publisher(service(), stream, 1000, 4, true);
  ASSERT_EQ(publisher.Register(), 1);
  EXPECT_EQ(ShmId(), "vyx-" + broker.port + "_" + stream);
  EXPECT_TRUE(SegmentExists(ShmId()));
  EXPECT_EQ(service().get_max_data_sample_size(stream), 1000);
  EXPECT_EQ(service().get_number_of_samples(stream), 4);
  EXPECT_TRUE(service().get_compute_checksum(stream));
  EXPECT_TRUE(service().CheckPublisherExists(stream));
  const std::string uri = service().get_publishing_uri(stream);
  EXPECT_EQ(uri.rfind("rux.ps://*:", 0), 0u) << uri;
  EXPECT_EQ(uri.substr(uri.rfind('/') + 1), stream);
  EXPECT_EQ(service().GetRegisteredStreams(), std::vector<std::string>{stream});
  EXPECT_TRUE(broker.log.capture.contains("VyxConnectionManager: Publisher registered for data stream " + stream));
}

TEST_F(PublisherTest, SizeZeroIsRefusedAndNothingIsRecorded) {
  EXPECT_EQ(service().RegisterPublisher(stream, 10000, 10, 0, 4, false, ""), -1);
  EXPECT_FALSE(service().CheckPublisherExists(stream));
  EXPECT_EQ(service().get_publishing_uri(stream), "");
  EXPECT_EQ(service().get_statistics(stream), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", ""}));
  EXPECT_FALSE(SegmentExists(ShmId()));
}

// May the registered publisher register again, by the whole seconds since its heartbeat? Not
// while it is alive (its last heartbeat at most one interval old); once it has missed one, and
// also once its heartbeat is as old as the time-out (10 s), before the heartbeat check drops it
// (at 11 s): a publisher restarted then counts the old one as gone.
TEST_F(PublisherTest, ReregistrationOnceAHeartbeatIsMissed) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  const struct {
    int age_s;
    bool permitted;
  } table[] = {{0, false}, {1, false}, {2, true}, {9, true}, {10, true}};
  int age = 0;
  for (const auto& row : table) {
    broker.clock->Advance(std::chrono::seconds(row.age_s - age));
    age = row.age_s;
    EXPECT_EQ(service().CheckPubRegistrationPermitted(stream), row.permitted) << row.age_s;
  }
  EXPECT_TRUE(broker.log.capture.contains("VyxConnectionManager: Missed 9 heartbeats. Reregister Publisher..."));
  EXPECT_TRUE(broker.log.capture.contains("VyxConnectionManager: No heartbeat of the Publisher of " + stream +
                                          " within the heartbeat time-out (the last one 10 s ago): it counts as "
                                          "gone. Reregister Publisher..."));
  ASSERT_EQ(publisher.Register(), 1);  // the restarted publisher
  EXPECT_FALSE(service().CheckPubRegistrationPermitted(stream));
}

// A registration refreshes the heartbeat: the publisher that registered again at the edge of
// the window is not dropped shortly after.
TEST_F(PublisherTest, ReregistrationRefreshesTheHeartbeat) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  const std::string witness = Witness();
  const std::string uri = service().get_publishing_uri(stream);
  broker.clock->Advance(9s);
  ASSERT_TRUE(service().CheckPubRegistrationPermitted(stream));
  ASSERT_EQ(publisher.Register(uri), 1);
  EXPECT_EQ(service().get_publishing_uri(stream), uri);  // producer and segment kept
  broker.clock->Advance(5s);                             // the witness's heartbeat is 14 s old, the publisher's 5 s
  ASSERT_TRUE(broker.log.capture.waitFor("Missing Heartbeat for client: " + witness));
  EXPECT_TRUE(service().CheckPublisherExists(stream));
  EXPECT_FALSE(broker.log.capture.contains("Missing Heartbeat for client: " + stream));
}

// The heartbeat check does not drop a publisher for its old heartbeat while it registers again
// (here in the pause before its subscribers are told, long enough for a check): the
// registration renews it.
TEST(PublisherRegisteringAgain, IsNotDroppedForItsOldHeartbeat) {
  BrokerIni ini = ServiceUnderTest::QuickIni();
  ini.waiting_time = 5000;
  ServiceUnderTest broker(ini);
  const std::string stream = UniqueName("cam");
  TestPublisher publisher(*broker.service, stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  // A subscriber without heartbeats; its name sorts after the stream's, so the check that drops
  // it has looked at the stream before.
  const std::string witness = "~witness-" + UniqueName("uuid");
  ASSERT_EQ(broker.service->RegisterSubscriber(witness, stream, "", 10000, 10), 1);
  const std::string uri = broker.service->get_publishing_uri(stream);
  broker.clock->Advance(10s);
  const std::string segment_kept = "VyxConnectionManager: Shared memory already exists";
  const int before = broker.log.capture.count(segment_kept);
  auto registered = std::async(std::launch::async, [&] { return publisher.Register(uri); });
  ASSERT_TRUE(WaitUntil([&] { return broker.log.capture.count(segment_kept) > before; }));
  broker.clock->Advance(5s);  // 15 s since the publisher's last heartbeat
  ASSERT_TRUE(broker.log.capture.waitFor("Missing Heartbeat for client: " + witness));
  EXPECT_EQ(registered.get(), 1);
  EXPECT_TRUE(broker.service->CheckPublisherExists(stream));
  EXPECT_FALSE(broker.log.capture.contains("Missing Heartbeat for client: " + stream)) << broker.log.capture.dump();
}

TEST_F(PublisherTest, MissingHeartbeatUnregistersThePublisher) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  broker.clock->Advance(11s);
  EXPECT_TRUE(broker.log.capture.waitFor("VyxConnectionManager: Missing Heartbeat for client: " + stream));
  EXPECT_TRUE(broker.log.capture.waitFor("VyxConnectionManager: Publisher unregistered for data stream " + stream));
  EXPECT_FALSE(service().CheckPublisherExists(stream));
  // Without subscribers the segment goes at once.
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(ShmId()); }));
}

TEST_F(PublisherTest, HeartbeatsKeepThePublisher) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  const std::string witness = Witness();
  broker.clock->Advance(8s);
  service().UpdateHeartbeat(stream);
  // An identifier without registration is answered with an error reply that tells it so.
  try {
    service().UpdateHeartbeat("never-registered");
    ADD_FAILURE() << "heartbeat of an unknown client accepted";
  } catch (const tavo::quib::QuibException& e) {
    EXPECT_STREQ(e.what(), "Unknown client: never-registered");
    EXPECT_TRUE(IsUnknownClientReply(e));
  }
  broker.clock->Advance(8s);  // 16 s after the registration, 8 s after the heartbeat
  ASSERT_TRUE(broker.log.capture.waitFor("Missing Heartbeat for client: " + witness));
  EXPECT_TRUE(service().CheckPublisherExists(stream));
  EXPECT_FALSE(broker.log.capture.contains("Missing Heartbeat for client: " + stream));
  EXPECT_FALSE(broker.log.capture.contains("Missing Heartbeat for client: never-registered"));
}

TEST_F(PublisherTest, UnregistrationWithoutSubscribersDeletesTheSegmentAtOnce) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  EXPECT_EQ(service().UnregisterPublisher(stream), 1);
  EXPECT_FALSE(service().CheckPublisherExists(stream));
  EXPECT_TRUE(WaitUntil([&] { return service().get_number_of_samples(stream) == -1; }, 1500ms));
  EXPECT_FALSE(SegmentExists(ShmId()));
}

TEST_F(PublisherTest, SubscribersGetPubUnregThenShmDelAfterTheTimeout) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  TestSubscriber subscriber(service(), UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  const auto start = std::chrono::steady_clock::now();
  service().UnregisterPublisher(stream);
  EXPECT_TRUE(subscriber.notifications().WaitFor(PUB_UNREG));
  EXPECT_TRUE(SegmentExists(ShmId()));
  EXPECT_TRUE(subscriber.notifications().WaitFor(SHM_DEL));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 2s);  // shm_timeout
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(ShmId()); }));
  // The subscriber stays registered.
  EXPECT_GT(service().get_notification_port(stream), 0);
}

TEST_F(PublisherTest, PublisherBackWithinTheTimeoutKeepsTheSegment) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  TestSubscriber subscriber(service(), UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  service().UnregisterPublisher(stream);
  ASSERT_TRUE(subscriber.notifications().WaitFor(PUB_UNREG));
  ASSERT_EQ(publisher.Register(), 1);
  EXPECT_TRUE(subscriber.notifications().WaitFor(PUB_REG));
  // The segment-freeing thread has decided (it would have deleted the segment before it ended).
  ASSERT_TRUE(WaitUntil([&] { return service().FreeingThreads() == 0; }));
  EXPECT_EQ(subscriber.notifications().Count(SHM_DEL), 0);
  EXPECT_TRUE(SegmentExists(ShmId()));
}

// A segment-freeing thread whose publisher registered again keeps the segment, even when its
// time is up by the time it decides.
TEST_F(PublisherTest, FreeingThreadRechecksThePublisherBeforeDeleting) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  TestSubscriber subscriber(service(), UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  service().UnregisterPublisher(stream);
  const uint64_t left = service().Generation(stream);
  ASSERT_EQ(publisher.Register(), 1);
  service().RunFreeShmThread(stream, 0, left);  // no time left: decides at once
  EXPECT_TRUE(SegmentExists(ShmId()));
  EXPECT_EQ(subscriber.notifications().Count(SHM_DEL), 0);
  EXPECT_EQ(service().get_number_of_samples(stream), 2);
}

TEST_F(PublisherTest, OtherSizesMakeANewSegmentAfterShmDel) {
  TestPublisher first(service(), stream, 100, 2);
  ASSERT_EQ(first.Register(), 1);
  TestSubscriber subscriber(service(), UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  service().UpdateStatistics(stream, 100, 0);
  TestPublisher second(service(), stream, 200, 3);
  ASSERT_EQ(second.Register(service().get_publishing_uri(stream)), 1);
  EXPECT_TRUE(subscriber.notifications().WaitFor(SHM_DEL));
  EXPECT_TRUE(subscriber.notifications().WaitFor(PUB_REG));
  EXPECT_EQ(service().get_max_data_sample_size(stream), 200);
  EXPECT_EQ(service().get_number_of_samples(stream), 3);
  EXPECT_EQ(service().get_statistics(stream)[2], "0");  // statistics restart
}

// The segment of a stream whose subscribers stayed went; meanwhile a file that is no sound
// segment took its name. The returning publisher's segment is built anew, the subscribers are
// told that the found one went (SHM_DEL), then PUB_REG, and read from the new segment.
TEST_F(PublisherTest, DamagedFileUnderTheNameIsBuiltAnewForTheSubscribers) {
  TestPublisher publisher(service(), stream, 100, 2);
  ASSERT_EQ(publisher.Register(), 1);
  TestSubscriber subscriber(service(), UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  service().UnregisterPublisher(stream);
  ASSERT_TRUE(subscriber.notifications().WaitFor(SHM_DEL));
  ASSERT_TRUE(WaitUntil([&] { return !SegmentExists(ShmId()); }));
  // A segment of the library without this project's stamp.
  boost::interprocess::managed_shared_memory(boost::interprocess::create_only, ShmId().c_str(), 65536);

  ASSERT_EQ(publisher.Register(), 1);
  EXPECT_TRUE(broker.log.capture.contains("VyxMemoryManager: Existing shared memory " + ShmId() +
                                          " is damaged (no stream segment stamp) and is created anew"));
  ASSERT_TRUE(subscriber.notifications().WaitFor(PUB_REG));
  EXPECT_EQ(subscriber.notifications().Count(SHM_DEL), 2);
  publisher.Write(1, "built anew");
  std::string bytes;
  ASSERT_TRUE(subscriber.NextSample(&bytes));
  EXPECT_EQ(bytes, "built anew");
}

TEST_F(PublisherTest, PublishDataNotifiesLocalSubscribersOfEachSample) {
  TestPublisher publisher(service(), stream, 100, 4);
  ASSERT_EQ(publisher.Register(), 1);
  publisher.Write(1, "unseen");  // no subscriber yet: nothing is announced
  TestSubscriber subscriber(service(), UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  for (int i = 2; i <= 4; ++i) publisher.Write(i, "sample-" + std::to_string(i));
  EXPECT_TRUE(subscriber.notifications().WaitFor(NEW_DATA, 3));
  std::string bytes;
  std::vector<std::string> read;
  while (subscriber.NextSample(&bytes, 2s)) read.push_back(bytes);
  EXPECT_EQ(read.back(), "sample-4");
  EXPECT_EQ(subscriber.notifications().Count(NEW_DATA), 3);
}

TEST_F(PublisherTest, StatisticsOfThePublishedStream) {
  TestPublisher publisher(service(), stream, 100, 4);
  ASSERT_EQ(publisher.Register(), 1);
  TestSubscriber subscriber(service(), UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  const uint64_t now_ms = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  for (int i = 0; i < 3; ++i) service().UpdateStatistics(stream, 100, now_ms);
  // A source clock far ahead of the broker's adds nothing (no wrap of the total).
  service().UpdateStatistics(stream, 0, now_ms + 3600 * 1000);
  service().UpdateStatistics("unknown", 100, now_ms);
  const auto text = service().get_statistics(stream);
  ASSERT_EQ(text.size(), 7u);
  EXPECT_GE(std::stoull(text[0]), now_ms);
  EXPECT_EQ(text[1], "1");
  EXPECT_EQ(text[2], "4");
  EXPECT_EQ(text[3], "300");
  EXPECT_LT(std::stoull(text[4]), 3u * 60 * 1000);
  EXPECT_EQ(text[5], "4");
  EXPECT_EQ(text[6], broker.uri);
  EXPECT_EQ(service().get_statistics("unknown"), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", ""}));
}

// Several streams registered, announced and unregistered at the same time, with announcements
// and queries racing every step (a forwarding started while the publisher leaves, records made
// and dropped): nothing deadlocks, and every stream ends unregistered with its segment deleted.
TEST_F(PublisherTest, ConcurrentLifecyclesOfSeveralStreamsEndClean) {
  const int STREAMS = 3;
  const int ROUNDS = 3;
  std::vector<std::string> names;
  for (int i = 0; i < STREAMS; ++i) names.push_back(UniqueName("cam"));
  std::atomic<bool> running{true};
  std::atomic<int> refused{0};
  std::vector<std::thread> threads;
  for (const auto& name : names) {
    threads.emplace_back([&, name] {
      for (int round = 0; round < ROUNDS; ++round) {
        TestPublisher publisher(service(), name, 100, 2);
        if (publisher.Register() != 1) {
          ++refused;
          continue;
        }
        const std::string local = UniqueName("uuid");
        const std::string remote = UniqueName("uuid");
        if (service().RegisterSubscriber(local, name, "", 10000, 10) != 1) ++refused;
        if (service().RegisterRemoteSubscriber("rux.rr://peer:1/broker", remote, name, 10000, 10) != 1) {
          ++refused;
        }
        for (int i = 0; i < 5; ++i) publisher.Write(i, "sample-" + std::to_string(i));
        service().UnregisterSubscriber(name, local);
        service().UnregisterSubscriber(name, remote);
        service().UnregisterPublisher(name);
      }
    });
    threads.emplace_back([&, name] {
      while (running) {
        service().PublishData(name);
        service().UpdateStatistics(name, 10, 0);
        service().get_statistics(name);
        service().GetRegisteredStreams();
      }
    });
  }
  for (size_t i = 0; i < threads.size(); i += 2) threads[i].join();
  running = false;
  for (size_t i = 1; i < threads.size(); i += 2) threads[i].join();

  EXPECT_EQ(refused, 0) << broker.log.capture.dump();
  EXPECT_TRUE(service().GetRegisteredStreams().empty());
  for (const auto& name : names) {
    EXPECT_FALSE(service().CheckPublisherExists(name)) << name;
    EXPECT_EQ(service().get_publishing_uri(name), "") << name;
    EXPECT_EQ(service().get_notification_port(name), -1) << name;
    EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(service().get_shm_id(name)); })) << name;
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
