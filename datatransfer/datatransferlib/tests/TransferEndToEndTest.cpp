// The data road between processes: vyxBroker, a publishing and a subscribing program over
// libvyx-transfer, on loopback.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TransferTestSupport.h"
#include "peer/PeerSample.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

// The second argument is a count and not an end: Range(1, 2) gives {1, 2} and Range(100, 5) gives
// 100 to 104. A negative count would turn into a huge size in the cast, so callers pass zero or
// more.
std::vector<int> Range(int first, int count) {
  std::vector<int> ids(static_cast<size_t>(count));
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

// Ids received after the first line that contains `marker`.
std::vector<int> IdsAfter(const std::string& output, const std::string& marker) {
  // The search stops at the first occurrence, so a marker that is printed again later does not
  // shorten the result. A missing marker gives an empty list, which a caller has to tell apart
  // from a marker with no samples behind it.
  const auto start = output.find(marker);
  if (start == std::string::npos) return {};
  return SampleIdsIn(output.substr(start));
}

class DataRoadChecksum : public DataRoad, public ::testing::WithParamInterface<bool> {};

TEST_P(DataRoadChecksum, SamplesArriveIntactInOrderAndAreCounted) {
  PublisherArgs pa = Publisher();
  pa.crc = GetParam();
  pa.size = 4099;
  pa.hold = true;  // the stream's statistics live as long as its publisher
  SubscriberArgs sa = Subscriber();
  sa.size = pa.size;
  // The statistics are taken after the last sample, so that the totals compared below cover the
  // whole run.
  sa.stats_after = pa.count;
  ASSERT_TRUE(StartRoad(pa, sa));

  ASSERT_TRUE(subscriber->WaitForSamples(pa.count)) << subscriber->Output();
  // Comparing the whole list catches a lost, a repeated and a misplaced sample at once.
  EXPECT_EQ(subscriber->SampleIds(), Range(0, pa.count));
  EXPECT_TRUE(subscriber->AllIntact()) << subscriber->Output();

  ASSERT_TRUE(subscriber->WaitFor("STATS ")) << subscriber->Output();
  // The data length changes with the id, so the byte total is summed sample by sample with
  // PeerDataLength and cannot be had as count times size.
  size_t bytes = 0;
  for (int id = 0; id < pa.count; ++id) bytes += PeerDataLength(id, pa.size);
  // The expected text breaks off at "last=", because the time that follows differs from run to
  // run.
  const std::string expected = "STATS samples=" + std::to_string(pa.count) + " bytes=" + std::to_string(bytes) +
                               " subscribers=1 capacity=" + std::to_string(pa.ring) + " last=";
  EXPECT_NE(subscriber->Output().find(expected), std::string::npos) << subscriber->Output();
  // The check above passes even if nothing follows "last=". This one looks for a line end directly
  // behind it, which would mean an empty time text.
  EXPECT_EQ(subscriber->Output().find(expected + "\n"), std::string::npos) << "no last-received text";
}

// A subscriber that reads every sample into the same DataSample gets each one intact, in
// order: the lengths differ from sample to sample and the checksum covers the whole buffers,
// so a byte left from an earlier sample would show or drop the copy.
TEST_F(DataRoad, SamplesReadIntoOneReusedSampleArriveIntactInOrder) {
  PublisherArgs pa = Publisher();
  pa.crc = true;
  pa.size = 4099;
  SubscriberArgs sa = Subscriber();
  sa.size = pa.size;
  sa.reuse = true;
  ASSERT_TRUE(StartRoad(pa, sa));
  ASSERT_TRUE(subscriber->WaitForSamples(pa.count)) << subscriber->Output();
  EXPECT_EQ(subscriber->SampleIds(), Range(0, pa.count));
  EXPECT_TRUE(subscriber->AllIntact()) << subscriber->Output();
}

// Bool() runs the test once with false and once with true, so the same samples are checked without
// and with the checksum.
INSTANTIATE_TEST_SUITE_P(ChecksumOnAndOff, DataRoadChecksum, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           // The returned text becomes part of the test's name, so it has to be
                           // unique within the suite and made of letters, digits and underscores.
                           return param_info.param ? "ChecksumOn" : "ChecksumOff";
                         });

// A DataRoad whose broker and library settings `Change` adjusts.
template <void (*Change)(TestBrokerSettings&)>
class DataRoadWith : public DataRoad {
 protected:
  // Changed() runs before the DataRoad base exists, as its result is the base's constructor
  // argument. It is static for that reason and must not touch members of the fixture.
  DataRoadWith() : DataRoad(Changed()) {}
  static TestBrokerSettings Changed() {
    // Starting from the common transfer settings keeps everything equal to a plain DataRoad except
    // what Change sets.
    TestBrokerSettings settings = TransferBrokerSettings();
    Change(settings);
    return settings;
  }
};

// The window of 2000 ms lies between the ages of samples 0 and 1 at the first read in the test
// below, about 3 s and 1 s.
void ShortAgeWindow(TestBrokerSettings& s) { s.max_age_data_sample = 2000; }
void ShortShmTimeout(TestBrokerSettings& s) { s.shm_timeout = 2; }
using DataRoadAgeWindow = DataRoadWith<ShortAgeWindow>;
using DataRoadShmTimeout = DataRoadWith<ShortShmTimeout>;

TEST_F(DataRoadAgeWindow, SampleOlderThanTheWindowIsDropped) {
  PublisherArgs pa = Publisher();
  pa.count = 3;
  // The samples are written at about 0, 2 and 4 s. The first read at 3 s finds sample 0 too old
  // and sample 1 still within the window, and sample 2 is read soon after it is written.
  pa.period_ms = 2000;
  SubscriberArgs sa = Subscriber();
  sa.delay_first_read_ms = 3000;  // sample 0 is 3 s old when read, sample 1 about 1 s
  ASSERT_TRUE(StartRoad(pa, sa));

  ASSERT_TRUE(subscriber->WaitForSamples(2)) << subscriber->Output();
  // Range(1, 2) stands for the ids 1 and 2; sample 0 must not appear. The dropped sample shows up
  // as a NULL in the subscriber's output instead, together with the logged reason.
  EXPECT_EQ(subscriber->SampleIds(), Range(1, 2));
  EXPECT_NE(subscriber->Output().find("NULL"), std::string::npos);
  EXPECT_NE(subscriber->Output().find("time window is exceeded"), std::string::npos);
}

TEST_F(DataRoad, LappedReaderSkipsToTheNewestSample) {
  PublisherArgs pa = Publisher();
  pa.ring = 4;
  pa.count = 12;
  // Twelve samples at 100 ms apart take about 1.2 s, well within the reader's stall of 3 s, and
  // they go around the ring of 4 several times.
  pa.period_ms = 100;
  SubscriberArgs sa = Subscriber();
  sa.stall_after_first_ms = 3000;  // the writer laps the ring meanwhile
  ASSERT_TRUE(StartRoad(pa, sa));

  // The test waits for the last id and not for a number of samples, since how many of them get
  // through depends on timing.
  ASSERT_TRUE(subscriber->WaitFor("SAMPLE 11 1")) << subscriber->Output();
  const std::vector<int> ids = subscriber->SampleIds();
  // Fewer ids than the ring has slots shows that the reader jumps to the newest sample and does
  // not work through the older ones still in the ring.
  EXPECT_LT(ids.size(), 4u) << subscriber->Output();
  EXPECT_EQ(ids.back(), 11);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  EXPECT_TRUE(subscriber->AllIntact());
  EXPECT_NE(subscriber->Output().find("overtaken the reader"), std::string::npos);
  // The subscriber tells how many samples it missed (its ids are the publisher's count).
  const auto gap = std::adjacent_find(ids.begin(), ids.end(), [](int one, int next) { return next > one + 1; });
  // This has to be an ASSERT: the lines below read gap[0] and gap[1], which do not exist when no
  // gap was found.
  ASSERT_NE(gap, ids.end()) << subscriber->Output();
  // With the ids 0 and 11 the message reads 11 - 0 - 1 = 10 samples missed before writer index 11.
  EXPECT_NE(subscriber->Output().find("VyxDataSubscriber: " + std::to_string(gap[1] - gap[0] - 1) +
                                      " sample(s) missed before writer index " + std::to_string(gap[1])),
            std::string::npos)
      << subscriber->Output();
}

TEST_F(DataRoad, RestartedPublisherResumesTheStream) {
  PublisherArgs first = Publisher();
  first.count = 5;
  ASSERT_TRUE(StartRoad(first, Subscriber()));
  ASSERT_TRUE(publisher->WaitFor("UNREGISTERED 1")) << publisher->Output();
  // Both sides must have seen the end of the first publisher before the second one starts, so that
  // the five samples compared next are the complete first run.
  ASSERT_TRUE(subscriber->WaitFor("PUB_UNREG notification received")) << subscriber->Output();
  EXPECT_EQ(subscriber->SampleIds(), Range(0, 5));
  publisher.reset();

  PublisherArgs second = Publisher();
  second.count = 5;
  // Ids from 100 on cannot be confused with the 0 to 4 of the first run.
  second.first_id = 100;
  // A go file of its own holds the new publisher back until the subscriber has logged the
  // registration. Samples written earlier could land in front of the marker that IdsAfter looks
  // for.
  second.go_file = files.file("go-again");
  auto restarted = Registered(broker, "publish", Args(broker, second));
  ASSERT_TRUE(restarted);
  ASSERT_TRUE(subscriber->WaitFor("PUB_REG notification received")) << subscriber->Output();
  files.write("go-again", "");

  ASSERT_TRUE(subscriber->WaitFor("SAMPLE 104 1")) << subscriber->Output();
  std::vector<int> resumed = IdsAfter(subscriber->Output(), "PUB_REG notification received");
  // Reading resumes at the newest sample of the ring, then follows the new publisher.
  if (!resumed.empty() && resumed.front() == 4) resumed.erase(resumed.begin());
  // The ids behind the marker are either 4, 100 to 104 or just 100 to 104, depending on whether
  // the old ring's newest sample was read once more. With the 4 removed, both must be the five new
  // ids without a gap.
  EXPECT_EQ(resumed, Range(100, 5)) << subscriber->Output();
  EXPECT_TRUE(subscriber->AllIntact());
}

TEST_F(DataRoadShmTimeout, SegmentIsDeletedAfterTheShmTimeout) {
  PublisherArgs pa = Publisher();
  pa.count = 3;
  ASSERT_TRUE(StartRoad(pa, Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(3)) << subscriber->Output();
  ASSERT_TRUE(publisher->WaitFor("UNREGISTERED 1")) << publisher->Output();

  ASSERT_TRUE(subscriber->WaitFor("PUB_UNREG notification received")) << subscriber->Output();
  ASSERT_TRUE(subscriber->WaitFor("SHM_DEL notification received")) << subscriber->Output();
  // The path is polled, because the notification may reach the subscriber before the file has
  // gone.
  EXPECT_TRUE(WaitUntil([&] { return access(broker.SegmentPath(stream).c_str(), F_OK) != 0; }))
      << "segment still there";
  EXPECT_EQ(subscriber->SampleIds(), Range(0, 3));
}

TEST_F(DataRoad, KilledPublisherIsUnregisteredByHeartbeatLoss) {
  PublisherArgs pa = Publisher();
  pa.count = 2;
  // The publisher must still be registered when it is killed. Had it unregistered by itself, the
  // subscriber would get the same PUB_UNREG notification and the test would prove nothing.
  pa.hold = true;
  ASSERT_TRUE(StartRoad(pa, Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(2)) << subscriber->Output();

  // SIGKILL cannot be caught, so the process has no chance to unregister; the broker can only
  // notice that the heartbeats stay away.
  publisher->Process().signal(SIGKILL);
  ASSERT_TRUE(broker.WaitForOutput("Missing Heartbeat for client: " + stream)) << broker.Output();
  EXPECT_TRUE(subscriber->WaitFor("PUB_UNREG notification received")) << subscriber->Output();

  // The stream is free again for a new publisher.
  PublisherArgs again = Publisher();
  // Without samples and without a go file the successor has nothing to write or wait for; only its
  // registration matters here.
  again.count = 0;
  again.go_file.clear();
  Peer successor(broker, "publish", Args(broker, again));
  EXPECT_TRUE(successor.WaitFor("REGISTERED 1")) << successor.Output();
}

TEST_F(DataRoad, PublisherAndSubscriberRegisterAgainAfterABrokerRestart) {
  PublisherArgs pa = Publisher();
  pa.forever = true;
  pa.period_ms = 100;
  ASSERT_TRUE(StartRoad(pa, Subscriber()));
  ASSERT_TRUE(subscriber->WaitForSamples(3)) << subscriber->Output();

  broker.Stop();
  // Both clients must have noticed the loss before the broker is started again, as the test is
  // about their way back from it.
  ASSERT_TRUE(publisher->WaitFor("VyxDataPublisher: Broker connection aborted")) << publisher->Output();
  ASSERT_TRUE(subscriber->WaitFor("VyxDataSubscriber: Broker connection aborted")) << subscriber->Output();
  // The count is taken after the loss was noticed, so the five more samples awaited below are in
  // addition to all those listed so far.
  const size_t before = subscriber->SampleIds().size();
  ASSERT_TRUE(broker.Start()) << broker.Output();

  ASSERT_TRUE(publisher->WaitFor("VyxDataPublisher: proceeding")) << publisher->Output();
  ASSERT_TRUE(subscriber->WaitFor("VyxDataSubscriber: proceeding")) << subscriber->Output();
  ASSERT_TRUE(subscriber->WaitForSamples(before + 5)) << subscriber->Output();
  const std::vector<int> ids = IdsAfter(subscriber->Output(), "VyxDataSubscriber: proceeding");
  // An empty list would pass the order check below.
  ASSERT_FALSE(ids.empty());
  // Only the order is required and not an unbroken run, since samples may be missed around the
  // outage.
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end())) << subscriber->Output();
  EXPECT_TRUE(subscriber->AllIntact());
}

// A subscriber at one broker reads the stream published at another.
TEST(TwoBrokers, SubscriberReceivesTheStreamOfTheRemoteBroker) {
  TransferBroker publishing;
  TransferBroker receiving;
  ASSERT_TRUE(publishing.Start()) << publishing.Output();
  ASSERT_TRUE(receiving.Start()) << receiving.Output();
  TempDir files;
  PublisherArgs pa;
  pa.stream = UniqueName("remote");
  pa.size = 8191;
  pa.crc = true;
  pa.go_file = files.file("go");
  pa.prime = true;
  // The publisher registers first: a subscriber that names a remote broker is refused when that
  // broker has no publisher for the stream.
  auto publisher = Registered(publishing, "publish", Args(publishing, pa));
  ASSERT_TRUE(publisher);
  SubscriberArgs sa;
  sa.stream = pa.stream;
  sa.size = pa.size;
  sa.remote = publishing.Uri();
  auto subscriber = Registered(receiving, "subscribe", Args(receiving, sa));
  ASSERT_TRUE(subscriber);
  // The receiving broker's subscription to the data topic is in place once a priming sample
  // came through; from then on every sample is expected.
  ASSERT_TRUE(subscriber->WaitForSamples(1)) << subscriber->Output();
  files.write("go", "");

  // Priming samples are left out of the counted ones, so the ids can be compared with exactly 0 to
  // count - 1 however many priming samples came through.
  ASSERT_TRUE(subscriber->WaitForCountedSamples(static_cast<size_t>(pa.count))) << subscriber->Output();
  EXPECT_EQ(subscriber->CountedSampleIds(), Range(0, pa.count));
  EXPECT_TRUE(subscriber->AllIntact()) << subscriber->Output();
}

}  // namespace
}  // namespace test
}  // namespace vyx
