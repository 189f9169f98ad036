// The data road between processes when they are killed, stopped, restarted or sent garbage.
// Every case ends with the same three checks: the surviving processes still serve, no sample
// was delivered torn or twice, and /dev/shm holds only the segments of live streams.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <set>
#include <system_error>

#include "CraftedSegmentFile.h"
#include "TransferTestSupport.h"
#include "vyx/VyxSegment.h"
#include "vyx/brokertest/BrokerTestSupport.h"

namespace vyx {
namespace test {
namespace {

TestBrokerSettings FaultSettings() {
  TestBrokerSettings settings = TransferBrokerSettings();
  settings.shm_timeout = 2;
  settings.heartbeat_timeout = 4;
  return settings;
}

class DataRoadFault : public DataRoad {
 protected:
  DataRoadFault() : DataRoad(FaultSettings()) {}

  PublisherArgs Endless() const {
    PublisherArgs a = Publisher();
    a.forever = true;
    a.period_ms = 20;
    return a;
  }
  // The streams whose segments of a broker (this road's by default) are in /dev/shm.
  std::set<std::string> SegmentStreams() const { return SegmentStreams(broker); }
  static std::set<std::string> SegmentStreams(const TestBroker& of) {
    const std::string prefix = "vyx-" + std::to_string(of.port()) + "_";
    std::set<std::string> streams;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev/shm", error), end; !error && it != end; it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.rfind(prefix, 0) == 0) streams.insert(name.substr(prefix.size()));
    }
    return streams;
  }
  void ExpectSoundEnd(const std::vector<Peer*>& readers, const std::set<std::string>& live) {
    const auto client = Connect(broker);
    ASSERT_TRUE(client) << broker.Output();
    EXPECT_GT(client->get_heartbeat_timeout(), 0);
    for (Peer* reader : readers) {
      const std::vector<int> ids = reader->SampleIds();
      EXPECT_TRUE(reader->AllIntact()) << reader->Output();
      EXPECT_TRUE(std::adjacent_find(ids.begin(), ids.end(), [](int a, int b) { return b <= a; }) == ids.end())
          << "a sample came twice or out of order:\n"
          << reader->Output();
    }
    EXPECT_TRUE(WaitUntil([&] { return SegmentStreams() == live; }, seconds(20)))
        << SegmentStreams().size() << " segments of this broker in /dev/shm";
    if (check_sanitizer) {
      EXPECT_FALSE(broker.SanitizerReported()) << broker.Output();
    }
  }

  bool check_sanitizer = true;
};

TEST_F(DataRoadFault, KilledSubscriberAndPublisher) {
  ASSERT_TRUE(StartRoad(Endless(), Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(3)) << subscriber->Output();
  subscriber->Process().signal(SIGKILL);
  auto second = Registered(broker, "subscribe", Args(broker, Subscriber()));
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->WaitForSamples(3)) << second->Output();

  publisher->Process().signal(SIGKILL);
  ASSERT_TRUE(broker.WaitForOutput("Missing Heartbeat for client: " + stream)) << broker.Output();
  EXPECT_TRUE(second->WaitFor("PUB_UNREG notification received")) << second->Output();
  EXPECT_TRUE(second->WaitFor("SHM_DEL notification received")) << second->Output();
  ExpectSoundEnd({second.get()}, {});
}

TEST_F(DataRoadFault, KilledBrokerRestartedOnItsPort) {
  ASSERT_TRUE(StartRoad(Endless(), Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(3)) << subscriber->Output();
  broker.process().signal(SIGKILL);
  ASSERT_EQ(broker.process().wait(), 128 + SIGKILL);
  ASSERT_TRUE(broker.Start()) << broker.Output();
  ASSERT_TRUE(publisher->WaitFor("VyxDataPublisher: proceeding")) << publisher->Output();
  ASSERT_TRUE(subscriber->WaitFor("VyxDataSubscriber: proceeding")) << subscriber->Output();
  const size_t before = subscriber->SampleIds().size();
  EXPECT_TRUE(subscriber->WaitForSamples(before + 5)) << subscriber->Output();
  ExpectSoundEnd({subscriber.get()}, {stream});
}

// The broker that receives the stream from this road's broker is killed and restarted on its
// port: the subscriber there registers again within the leftover's time-out, the new broker
// takes over the stream's copy that the killed one left, and the copy stays in use past the
// time-out: the samples of one more time-out arrive after it.
TEST_F(DataRoadFault, ReceivingBrokerKilledAndRestartedUnderAForwardedStream) {
  TestBrokerSettings settings = FaultSettings();
  settings.shm_timeout = 4;
  TransferBroker receiving(settings);
  ASSERT_TRUE(receiving.Start()) << receiving.Output();
  SubscriberArgs sa = Subscriber();
  sa.remote = broker.Uri();
  publisher = Registered(broker, "publish", Args(broker, Endless()));
  ASSERT_TRUE(publisher);
  subscriber = Registered(receiving, "subscribe", Args(receiving, sa));
  ASSERT_TRUE(subscriber);
  Go();
  ASSERT_TRUE(subscriber->WaitForSamples(3)) << subscriber->Output();

  receiving.process().signal(SIGKILL);
  ASSERT_EQ(receiving.process().wait(), 128 + SIGKILL);
  ASSERT_TRUE(receiving.Start()) << receiving.Output();
  ASSERT_TRUE(subscriber->WaitFor("VyxDataSubscriber: proceeding")) << subscriber->Output();
  const std::string copy = "vyx-" + std::to_string(receiving.port()) + "_" + stream;
  const auto this_run = [&] {
    const std::string output = receiving.Output();
    return output.substr(output.rfind("Starting VyxBroker"));
  };
  const std::string kept = "Leftover shared memory " + copy + " is in use and kept";
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::string run = this_run();
        return run.find(kept) != std::string::npos ||
               run.find("Leftover shared memory " + copy + " removed") != std::string::npos ||
               run.find("VyxMemoryManager: Shared memory deleted") != std::string::npos;
      },
      seconds(30)))
      << receiving.Output();
  const size_t decided = subscriber->SampleIds().size();
  const std::string run = this_run();
  ASSERT_NE(run.find(kept), std::string::npos) << receiving.Output();
  EXPECT_LT(run.find("Registered local Subscriber at remote Broker"), run.find(kept)) << receiving.Output();
  EXPECT_EQ(run.find("VyxMemoryManager: Shared memory created"), std::string::npos) << receiving.Output();
  const size_t samples_per_timeout = static_cast<size_t>(settings.shm_timeout * 1000 / Endless().period_ms);
  EXPECT_TRUE(subscriber->WaitForSamples(decided + samples_per_timeout)) << subscriber->Output() << receiving.Output();
  EXPECT_EQ(subscriber->Output().find("SHM_DEL notification received"), std::string::npos) << subscriber->Output();
  EXPECT_EQ(SegmentStreams(receiving), std::set<std::string>{stream});
  EXPECT_FALSE(receiving.SanitizerReported()) << receiving.Output();
  ExpectSoundEnd({subscriber.get()}, {stream});
}

// A damaged file under the stream's segment name when the publisher registers: the broker
// builds the segment anew and the stream flows. A file put under the name of a flowing stream's
// segment: the readers that have the segment open go on, a subscriber that registers then
// refuses the file with a log line.
TEST_F(DataRoadFault, DamagedSegmentFilesUnderTheStreamsName) {
  const std::string shm_id = "vyx-" + std::to_string(broker.port()) + "_" + stream;
  const size_t size = static_cast<size_t>(SegmentSize(Endless().ring, Endless().size));
  WriteSegmentFile(shm_id, size, INITIALISED_MARK, true);
  ASSERT_TRUE(StartRoad(Endless(), Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(3)) << subscriber->Output();
  EXPECT_TRUE(broker.WaitForOutput("VyxMemoryManager: Existing shared memory " + shm_id +
                                   " is damaged (no stream segment stamp) and is created anew"))
      << broker.Output();

  WriteSegmentFile(shm_id, size, INITIALISED_MARK, true);
  Peer late(broker, "subscribe", Args(broker, Subscriber()));
  EXPECT_TRUE(late.WaitFor("REGISTERED -1")) << late.Output();
  EXPECT_TRUE(late.WaitFor("VyxMemoryAccessor: Shared memory " + shm_id + " refused: no stream segment stamp"))
      << late.Output();
  const size_t before = subscriber->SampleIds().size();
  EXPECT_TRUE(subscriber->WaitForSamples(before + 5)) << subscriber->Output();
  ExpectSoundEnd({subscriber.get()}, {stream});
}

TEST_F(DataRoadFault, PublisherStoppedPastTheHeartbeatTimeout) {
  ASSERT_TRUE(StartRoad(Endless(), Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(3)) << subscriber->Output();
  publisher->Process().signal(SIGSTOP);
  ASSERT_TRUE(broker.WaitForOutput("Missing Heartbeat for client: " + stream)) << broker.Output();
  const size_t before = subscriber->SampleIds().size();
  publisher->Process().signal(SIGCONT);
  // The resumed publisher registers again once it sees its connection was dropped, and the
  // stream goes on; a publisher that does not come back loses its segment after the time-out.
  const auto registrations = [&] {
    const std::string output = broker.Output();
    const std::string line = "Publisher registered for data stream " + stream;
    size_t count = 0;
    for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++count;
    return count;
  };
  const auto shm_deleted = [&] {
    return subscriber->Output().find("SHM_DEL notification received") != std::string::npos;
  };
  ASSERT_TRUE(WaitUntil([&] { return registrations() >= 2 || shm_deleted(); }, seconds(30))) << broker.Output();
  if (registrations() >= 2) {
    EXPECT_TRUE(subscriber->WaitForSamples(before + 3)) << subscriber->Output();
    ExpectSoundEnd({subscriber.get()}, {stream});
  } else {
    ExpectSoundEnd({subscriber.get()}, {});
  }
}

// Subscribers that register while the stream flows miss the announcements their broker sent
// before their subscription to it was in place, and their reader queues its first sample
// before the program has connected its slot. Each still reads on to the newest sample,
// skipping none after its first, and gets the last sample of the stream when it stops, whether
// its publisher stays registered or leaves.
class JoiningAFlowingStream : public DataRoadFault, public ::testing::WithParamInterface<bool> {};

TEST_P(JoiningAFlowingStream, SubscribersGetTheLastSample) {
  const bool publisher_leaves = GetParam();
  PublisherArgs pa = Publisher();
  pa.go_file.clear();  // writes from its registration on
  pa.count = 1000;
  pa.period_ms = 2;
  pa.size = 1024;
  pa.ring = 1024;  // holds the whole stream: no reader is lapped
  pa.hold = !publisher_leaves;
  publisher = Registered(broker, "publish", Args(broker, pa));
  ASSERT_TRUE(publisher);
  SubscriberArgs sa = Subscriber();
  sa.size = pa.size;
  sa.interval_ms = 1;
  std::vector<std::unique_ptr<Peer>> joining;
  for (int i = 0; i < 3; ++i) joining.push_back(std::make_unique<Peer>(broker, "subscribe", Args(broker, sa)));
  std::vector<Peer*> readers;
  for (const auto& peer : joining) {
    ASSERT_TRUE(peer->WaitFor("REGISTERED 1")) << peer->Output();
    readers.push_back(peer.get());
  }
  ASSERT_TRUE(publisher->WaitFor("DONE written=" + std::to_string(pa.count))) << publisher->Output();
  for (Peer* reader : readers) {
    EXPECT_TRUE(WaitUntil(
        [&] {
          const std::vector<int> ids = reader->SampleIds();
          return !ids.empty() && ids.back() == pa.count - 1;
        },
        seconds(30)))
        << reader->Output();
    const std::vector<int> ids = reader->SampleIds();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(ids.back() - ids.front() + 1, static_cast<int>(ids.size())) << reader->Output();
  }
  if (publisher_leaves) {
    for (Peer* reader : readers) EXPECT_TRUE(reader->WaitFor("PUB_UNREG notification received")) << reader->Output();
  }
  ExpectSoundEnd(readers, publisher_leaves ? std::set<std::string>{} : std::set<std::string>{stream});
}

INSTANTIATE_TEST_SUITE_P(Publisher, JoiningAFlowingStream, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           return std::string(param_info.param ? "Leaves" : "Stays");
                         });

// The broker of a sanitizer build returns null for an allocation it cannot make, as the plain
// allocator does (the messaging library allocates what a peer declares and handles a failure),
// instead of ending the process.
class DataRoadGarbage : public DataRoadFault {
 protected:
  DataRoadGarbage() {
    for (const char* variable : {"ASAN_OPTIONS", "TSAN_OPTIONS"}) {
      const char* options = std::getenv(variable);
      const std::string with = std::string(options != nullptr ? options : "") + ":allocator_may_return_null=1";
      ::setenv(variable, with.c_str(), 1);
    }
    check_sanitizer = false;  // it warns of each refused allocation
  }
};

// Bytes that are no request, and requests with hostile values: refused, and the road goes on.
TEST_F(DataRoadGarbage, GarbageAndHostileValuesOnTheRequestPort) {
  ASSERT_TRUE(StartRoad(Endless(), Subscriber()));
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(broker.port()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    std::vector<char> bytes(static_cast<size_t>(1 + round * 3000));
    for (char& b : bytes) b = static_cast<char>(random());
    if (round % 2 == 0) bytes[0] = static_cast<char>(0xFF);  // a ZMTP-like greeting start
    (void)::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::close(fd);
  }
  const auto client = Connect(broker);
  ASSERT_TRUE(client) << broker.Output();
  const std::string hostile = UniqueName("hostile");
  EXPECT_EQ(client->RegisterPublisher(hostile, INT_MIN, INT_MIN, INT32_MAX, INT32_MAX, true, ""), -1);
  EXPECT_EQ(client->RegisterPublisher(hostile, 10000, 10, -1, -1, false, ""), -1);
  EXPECT_EQ(client->RegisterPublisher("../" + hostile, 10000, 10, 100, 2, false, ""), -1);
  EXPECT_EQ(client->RegisterPublisher(stream, 10000, 10, 4096, 32, false, ""), -1);  // taken
  EXPECT_EQ(client->RegisterSubscriber("uuid", hostile + "\n", "", 10000, 10), -1);
  EXPECT_EQ(client->RegisterSubscriber("uuid", stream, "not a uri", 10000, 10), -3);  // published here
  EXPECT_EQ(client->UnregisterSubscriber(hostile, "nobody"), 1);
  EXPECT_EQ(client->GetMaxPossibleBufferSize(INT32_MIN), 0);
  client->UpdateStatistics(stream, INT32_MIN, UINT64_MAX);
  client->PublishData(hostile);
  EXPECT_EQ(client->get_statistics("\n").size(), 7u);

  const size_t before = subscriber->SampleIds().size();
  EXPECT_TRUE(subscriber->WaitForSamples(before + 5)) << subscriber->Output();
  ExpectSoundEnd({subscriber.get()}, {stream});
}

}  // namespace
}  // namespace test
}  // namespace vyx
