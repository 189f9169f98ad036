// Reader thread and copying samples out.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <numeric>
#include <thread>

#include "AccessorTestSupport.h"
#include "vyx/testsupport/ProcessResources.h"

namespace vyx {
namespace test {
namespace {

const int32_t MAX_SIZE = 4096;

// A segment with a writer and a reader accessor on it (each with its own mapping, as in two
// processes).
class AccessorReadTest : public LoggedTest {
 protected:
  void SetUpSegment(int32_t capacity, uint64_t time_window = 0, int reading_interval = 1) {
    segment.reset(new TestSegment(capacity, MAX_SIZE));
    writer.reset(new VyxMemoryAccessor(segment->name(), segment->stream(), nullptr, 0, 10));
    writer->SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
    reader.reset(new VyxMemoryAccessor(segment->name(), segment->stream(), &logger, time_window, reading_interval));
    ASSERT_TRUE(writer->get_is_initialized());
    ASSERT_TRUE(reader->get_is_initialized());
  }
  void TearDown() override {
    reader.reset();
    writer.reset();
    segment.reset();
  }
  void Write(int32_t sample_id, int32_t size, uint64_t timestamp = NowMs()) {
    const std::vector<uint8_t> data = Pattern(static_cast<size_t>(size), sample_id);
    const std::vector<uint8_t> meta = Pattern(20, -sample_id);
    ASSERT_TRUE(writer->WriteData(-1, 1, sample_id, data.data(), size, meta.data(), 20, timestamp));
  }
  // Announces one sample, lets the reader queue it and copies it out.
  ReadResult AnnounceAndRead() {
    reader->NewData();
    reader->StartReading();
    EXPECT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
    return Read(*reader);
  }

  std::unique_ptr<TestSegment> segment;
  std::unique_ptr<VyxMemoryAccessor> writer;
  std::unique_ptr<VyxMemoryAccessor> reader;
};

TEST_F(AccessorReadTest, CopiedSampleHasTheSlotsBytesAndFullBuffers) {
  SetUpSegment(4);
  Write(0, 100, 123456);
  const ReadResult r = AnnounceAndRead();
  ASSERT_TRUE(r.sample);
  EXPECT_EQ(r.stream, segment->stream());
  EXPECT_EQ(r.checksum, 0u);
  EXPECT_EQ(r.sample_length, 100);
  EXPECT_EQ(r.writer_index, 0);
  EXPECT_EQ(r.timestamp, 123456u);
  EXPECT_EQ(r.sample->topic_id, 1);
  EXPECT_EQ(r.sample->sample_id, 0);
  EXPECT_EQ(r.sample->meta_data_length, 20);
  ASSERT_EQ(r.sample->meta_data.size(), static_cast<size_t>(META_DATA_LENGTH));
  ASSERT_EQ(r.sample->data.size(), static_cast<size_t>(MAX_SIZE));
  const std::vector<uint8_t> data = Pattern(100, 0);
  const std::vector<uint8_t> meta = Pattern(20, 0);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), r.sample->data.begin()));
  EXPECT_TRUE(std::equal(meta.begin(), meta.end(), r.sample->meta_data.begin()));
  EXPECT_EQ(r.sample->data[100], 0);
  EXPECT_FALSE(reader->get_data_available());
}

// A sample read into again keeps its buffers and gets the whole slot, so no byte of the
// sample it held before is left: here a long sample, then a short one in a slot never written.
// A dropped copy and an empty queue give false.
TEST_F(AccessorReadTest, ReadIntoAReusedSampleGivesOnlyTheNewSlotsBytes) {
  SetUpSegment(4);
  writer->set_compute_checksum(true);
  DataSample sample(-1, 0, 0);
  EXPECT_FALSE(reader->ReadDataInto(&sample));  // nothing queued
  Write(7, MAX_SIZE);
  reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  ASSERT_TRUE(reader->ReadDataInto(&sample));
  EXPECT_EQ(sample.sample_id, 7);
  EXPECT_EQ(sample.data, Pattern(MAX_SIZE, 7));
  const uint8_t* buffer = sample.data.data();

  writer->set_compute_checksum(false);
  Write(8, 10);
  reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  ASSERT_TRUE(reader->ReadDataInto(&sample));
  EXPECT_EQ(sample.data.data(), buffer);
  EXPECT_EQ(sample.sample_id, 8);
  EXPECT_EQ(sample.topic_id, 1);
  EXPECT_EQ(sample.meta_data_length, 20);
  std::vector<uint8_t> data = Pattern(10, 8);
  data.resize(MAX_SIZE, 0);
  EXPECT_EQ(sample.data, data);
  std::vector<uint8_t> meta = Pattern(20, -8);
  meta.resize(META_DATA_LENGTH, 0);
  EXPECT_EQ(sample.meta_data, meta);

  writer->set_compute_checksum(true);
  Write(9, 10);
  segment->slot(2).sample.data[MAX_SIZE - 1] ^= 0xFF;
  reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  EXPECT_FALSE(reader->ReadDataInto(&sample));
  EXPECT_EQ(reader->get_number_of_corrupted_samples(), 1);
  EXPECT_FALSE(reader->get_data_available());
}

TEST_F(AccessorReadTest, EmptyQueueSetsOnlyTheSample) {
  SetUpSegment(2);
  const ReadResult r = Read(*reader);
  EXPECT_FALSE(r.sample);
  EXPECT_EQ(r.stream, "untouched");
  EXPECT_EQ(r.checksum, 0xDEADBEEFu);
  EXPECT_EQ(r.sample_length, -7);
}

// The record call gives what the out-parameter call gives, and tells an empty queue apart.
TEST_F(AccessorReadTest, ReadDataPacketGivesTheSlotAsARecord) {
  SetUpSegment(4);
  DataPacketRead none = reader->ReadDataPacket();
  EXPECT_FALSE(none.taken);
  EXPECT_FALSE(none.sample);
  EXPECT_EQ(none.stream_identifier, "");
  Write(0, 100, 123456);
  Write(1, 30, 654321);
  reader->NewData();
  reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_number_of_unread_elements() == 0; }));
  const DataPacketRead first = reader->ReadDataPacket();
  ASSERT_TRUE(first.taken);
  ASSERT_TRUE(first.sample);
  EXPECT_EQ(first.stream_identifier, segment->stream());
  EXPECT_EQ(first.checksum, 0u);
  EXPECT_EQ(first.sample_length, 100);
  EXPECT_EQ(first.writer_index, 0);
  EXPECT_EQ(first.timestamp, 123456u);
  EXPECT_EQ(first.sample->sample_id, 0);
  ASSERT_EQ(first.sample->data.size(), static_cast<size_t>(MAX_SIZE));
  const std::vector<uint8_t> data = Pattern(100, 0);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), first.sample->data.begin()));
  const ReadResult second = Read(*reader);  // the old call goes on with the next slot
  ASSERT_TRUE(second.sample);
  EXPECT_EQ(second.sample->sample_id, 1);
  EXPECT_EQ(second.writer_index, 1);
  EXPECT_EQ(second.timestamp, 654321u);
  EXPECT_FALSE(reader->ReadDataPacket().taken);
}

TEST_F(AccessorReadTest, ResetStartsAtTheNewestSample) {
  SetUpSegment(4);
  reader->Reset();
  EXPECT_EQ(reader->get_number_of_unread_elements(), 0);
  for (int32_t id = 0; id < 7; ++id) Write(id, 10);
  reader->Reset();
  EXPECT_EQ(reader->get_number_of_unread_elements(), 1);
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  const ReadResult r = Read(*reader);
  ASSERT_TRUE(r.sample);
  EXPECT_EQ(r.sample->sample_id, 6);  // ring index 2
}

// Samples announced together are queued one per tick, in ring order; ticks keep a fixed rate,
// so the n-th slot comes no earlier than n intervals after the first.
TEST_F(AccessorReadTest, OneSlotPerTickInRingOrder) {
  const int interval_ms = 40;
  SetUpSegment(4, 0, interval_ms);
  for (int32_t id = 0; id < 3; ++id) Write(id, 10);
  std::vector<int32_t> ids;
  std::vector<std::chrono::steady_clock::time_point> times;
  reader->DataAvailableSignal().connect([&] {
    times.push_back(std::chrono::steady_clock::now());
    const ReadResult r = Read(*reader);
    ids.push_back(r.sample ? r.sample->sample_id : -1);
  });
  for (int i = 0; i < 3; ++i) reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_number_of_unread_elements() == 0; }));
  reader->StopReading();
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
  ASSERT_EQ(times.size(), 3u);
  // Never faster than one slot per interval (the clock may round a little).
  for (size_t n = 1; n < times.size(); ++n) {
    EXPECT_GE(times[n] - times[0], std::chrono::milliseconds(n * interval_ms - 2)) << n;
  }
}

// An idle reader takes an announcement at once instead of at its next tick; the slot after it
// still waits its interval.
TEST_F(AccessorReadTest, IdleReaderTakesAnAnnouncementAtOnce) {
  const int interval_ms = 60000;
  SetUpSegment(4, 0, interval_ms);
  std::atomic<int> signals{0};
  reader->DataAvailableSignal().connect([&] { ++signals; });
  reader->StartReading();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader waits for its tick
  Write(0, 10);
  reader->NewData();
  Write(1, 10);
  reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return signals == 1; }, std::chrono::seconds(10)));  // no tick yet
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(reader->get_number_of_unread_elements(), 1);
  reader->StopReading();  // a stop request ends the wait at once too
}

// Announcements that come late catch up the ticks that passed idle, at most 4 besides the
// due one: after an idle time of many intervals six announced samples give five slots at
// once and the sixth one interval later, all in write order.
TEST_F(AccessorReadTest, LateAnnouncementsCatchUpTheTicksTheyMissed) {
  const int interval_ms = 400;
  SetUpSegment(8, 0, interval_ms);
  std::mutex mutex;
  std::vector<int32_t> ids;
  std::vector<std::chrono::steady_clock::time_point> times;
  reader->DataAvailableSignal().connect([&] {
    const ReadResult r = Read(*reader);
    std::lock_guard<std::mutex> lock(mutex);
    times.push_back(std::chrono::steady_clock::now());
    ids.push_back(r.sample ? r.sample->sample_id : -1);
  });
  reader->StartReading();
  std::this_thread::sleep_for(std::chrono::milliseconds(6 * interval_ms));  // idle ticks
  for (int32_t id = 0; id < 6; ++id) {
    Write(id, 10);
    reader->NewData();
  }
  const auto count = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return ids.size();
  };
  ASSERT_TRUE(WaitUntil([&] { return count() == 6; }, std::chrono::seconds(10)));
  reader->StopReading();
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_LT(times[4] - times[0], std::chrono::milliseconds(interval_ms / 2));
  EXPECT_GE(times[5] - times[0], std::chrono::milliseconds(interval_ms - 2));
}

// In drained mode (the broker's forwarding) the next written sample is queued as soon as the
// consumer took the last one, not at the next tick; one slot at a time, in write order.
TEST_F(AccessorReadTest, DrainedReaderQueuesTheNextSampleOnceTheLastWasTaken) {
  SetUpSegment(4, 0, 60000);
  reader->set_take_when_drained(true);
  reader->StartReading();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the reader waits for its tick
  for (int32_t id = 0; id < 3; ++id) {
    Write(id, 10);
    reader->NewData();
  }
  std::vector<int32_t> ids;
  for (int32_t left = 2; left >= 0; --left) {
    ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }, std::chrono::seconds(10))) << left;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(reader->get_number_of_unread_elements(), left);  // nothing queued ahead of the consumer
    const ReadResult r = Read(*reader);
    ids.push_back(r.sample ? r.sample->sample_id : -1);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2}));
  reader->StopReading();
}

// The ids of the samples the reader's slot copies out, in order (-1 for a copy that failed).
class ReadIds {
 public:
  explicit ReadIds(VyxMemoryAccessor& reader) {
    reader.DataAvailableSignal().connect([this, &reader] {
      const ReadResult r = Read(reader);
      std::lock_guard<std::mutex> lock(mutex);
      ids.push_back(r.sample ? r.sample->sample_id : -1);
    });
  }
  std::vector<int32_t> get() const {
    std::lock_guard<std::mutex> lock(mutex);
    return ids;
  }

 private:
  mutable std::mutex mutex;
  std::vector<int32_t> ids;
};

// A reader the writer has lapped, whether its announcements came late or piled up beyond the
// ring, goes on with the newest sample; a reader exactly a ring behind is not lapped and reads
// the oldest sample on. Announcements that come after the skip bring no older sample again:
// the next one is the next sample written.
struct LapCase {
  const char* name;
  int32_t written;     // into a ring of 4 before the reader starts
  int announced;       // before the reader starts
  int announced_late;  // after the first sample was read
  std::vector<int32_t> ids;
  bool overtaken;  // the skip is logged
};
void PrintTo(const LapCase& c, std::ostream* os) { *os << c.name; }

class LappedReaderTest : public AccessorReadTest, public ::testing::WithParamInterface<LapCase> {};

TEST_P(LappedReaderTest, GoesOnWithTheNewestSample) {
  const LapCase& c = GetParam();
  SetUpSegment(4);
  ReadIds ids(*reader);
  for (int32_t id = 0; id < c.written; ++id) Write(id, 10);
  for (int i = 0; i < c.announced; ++i) reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return !ids.get().empty() && reader->get_number_of_readable_elements() == 0; }));
  for (int i = 0; i < c.announced_late; ++i) reader->NewData();
  Write(c.written, 10);
  reader->NewData();
  std::vector<int32_t> expected = c.ids;
  expected.push_back(c.written);
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= expected.size(); })) << ::testing::PrintToString(ids.get());
  reader->StopReading();
  EXPECT_EQ(ids.get(), expected);
  EXPECT_EQ(capture.contains("overtaken the reader..."), c.overtaken);
  if (c.overtaken) {
    EXPECT_TRUE(capture.contains("writer index: " + std::to_string(c.written)));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LappedReaderTest,
                         ::testing::Values(LapCase{"AnnouncementsLateBehindTheWriter", 6, 2, 4, {5}, true},
                                           LapCase{"MoreAnnouncedThanTheRingHolds", 7, 7, 0, {6}, true},
                                           LapCase{"ExactlyARingBehind", 4, 4, 0, {0, 1, 2, 3}, false},
                                           LapCase{"WithinTheRing", 3, 3, 0, {0, 1, 2}, false}),
                         [](const ::testing::TestParamInfo<LapCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Announcements that never arrive (sent before the reader's subscription was in place, or
// dropped on the way) leave no written sample behind: once the written samples they stand for
// stayed unannounced for a while, or the publisher has left, the reader reads on to the
// writer's newest sample, each sample once and in write order.
struct MissedCase {
  const char* name;
  int32_t written;                 // into a ring of 8, the reader running
  std::vector<int32_t> announced;  // the samples whose announcement arrives, right after the write
  bool publisher_left;             // after the writes
};
void PrintTo(const MissedCase& c, std::ostream* os) { *os << c.name; }

class MissedAnnouncementTest : public AccessorReadTest, public ::testing::WithParamInterface<MissedCase> {};

TEST_P(MissedAnnouncementTest, ReaderReadsOnToTheNewestSample) {
  const MissedCase& c = GetParam();
  SetUpSegment(8);
  ReadIds ids(*reader);
  reader->StartReading();
  for (int32_t id = 0; id < c.written; ++id) {
    Write(id, 10);
    if (std::find(c.announced.begin(), c.announced.end(), id) != c.announced.end()) reader->NewData();
  }
  if (c.publisher_left) reader->set_pub_unreg(true);
  std::vector<int32_t> expected(static_cast<size_t>(c.written));
  std::iota(expected.begin(), expected.end(), 0);
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= expected.size(); }, std::chrono::seconds(10)))
      << ::testing::PrintToString(ids.get());
  EXPECT_EQ(ids.get(), expected);
  EXPECT_EQ(reader->get_number_of_readable_elements(), 0);
  EXPECT_EQ(capture.contains("never announced"), c.announced.size() < expected.size());
  if (c.publisher_left) {
    EXPECT_TRUE(WaitUntil([&] { return !reader->get_reading_active(); }));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MissedAnnouncementTest,
                         ::testing::Values(MissedCase{"FirstAnnouncementsMissed", 4, {2, 3}, false},
                                           MissedCase{"AnnouncementMissedBetween", 5, {0, 1, 3, 4}, false},
                                           MissedCase{"LastAnnouncementMissedAndPublisherLeft", 3, {0, 1}, true},
                                           MissedCase{"NoneMissed", 3, {0, 1, 2}, false}),
                         [](const ::testing::TestParamInfo<MissedCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// An announcement missed while the stream flows on: the reader does not wait for the stream to
// stop; it reads on to the newest sample within a fraction of a second, and from then on each
// sample comes with its own announcement.
TEST_F(AccessorReadTest, ReaderCatchesUpWhileTheStreamFlows) {
  SetUpSegment(64);
  ReadIds ids(*reader);
  reader->StartReading();
  int32_t id = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (; !capture.contains("never announced") && std::chrono::steady_clock::now() < deadline; ++id) {
    Write(id, 10);
    if (id != 1) reader->NewData();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(capture.contains("never announced"));
  Write(id, 10);
  reader->NewData();
  std::vector<int32_t> expected(static_cast<size_t>(id + 1));
  std::iota(expected.begin(), expected.end(), 0);
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= expected.size(); }, std::chrono::seconds(10)))
      << ::testing::PrintToString(ids.get());
  EXPECT_EQ(ids.get(), expected);
}

// Samples queued while no slot was connected to the signal (the reader starts before the
// program connects its slot) are signalled to the slot connected later, each once: the slot
// reads each sample as it comes, not the one before it.
TEST_F(AccessorReadTest, SamplesQueuedBeforeASlotConnectedAreSignalledToIt) {
  SetUpSegment(8);
  Write(0, 10);
  reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  ReadIds ids(*reader);
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= 1; }, std::chrono::seconds(10)));
  Write(1, 10);
  reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= 2; }));
  EXPECT_EQ(ids.get(), (std::vector<int32_t>{0, 1}));
  EXPECT_FALSE(reader->get_data_available());
}

// Announcements slower than the reader's patience arrive after it read on without them: they
// bring no sample again and count for no later one; the next sample comes with its own.
TEST_F(AccessorReadTest, AnnouncementsAfterTheReaderReadOnAddNothing) {
  SetUpSegment(8);
  ReadIds ids(*reader);
  reader->StartReading();
  for (int32_t id = 0; id < 3; ++id) Write(id, 10);
  reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= 3; }, std::chrono::seconds(10)))
      << ::testing::PrintToString(ids.get());
  reader->NewData();  // the two late ones
  reader->NewData();
  EXPECT_EQ(reader->get_number_of_unread_elements(), 0);
  Write(3, 10);
  reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= 4; }));
  EXPECT_EQ(ids.get(), (std::vector<int32_t>{0, 1, 2, 3}));
  EXPECT_EQ(reader->get_number_of_unread_elements(), 0);
}

// A writer at 1 ms whose announcements trail it by a few samples: the reader waits for them
// and skips nothing, repeats nothing.
TEST_F(AccessorReadTest, AnnouncementsUnderWayAtAHighRateSkipNothing) {
  const int32_t count = 300;
  const int32_t under_way = 3;
  SetUpSegment(512, 0, 1);  // room for every sample: no lap
  ReadIds ids(*reader);
  reader->StartReading();
  for (int32_t id = 0; id < count; ++id) {
    Write(id, 10);
    if (id >= under_way) reader->NewData();  // announces sample id - under_way
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (int32_t i = 0; i < under_way; ++i) reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return ids.get().size() >= static_cast<size_t>(count); }));
  std::vector<int32_t> expected(static_cast<size_t>(count));
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(ids.get(), expected);
}

// An announcement may come ahead of its write: the slot is queued once the sample is there.
TEST_F(AccessorReadTest, AnnouncementAheadOfItsWriteWaitsForIt) {
  SetUpSegment(4);
  reader->NewData();
  EXPECT_EQ(reader->get_number_of_unread_elements(), 1);
  EXPECT_EQ(reader->get_number_of_readable_elements(), 0);
  reader->StartReading();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(reader->get_data_available());
  Write(7, 10);
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  const ReadResult r = Read(*reader);
  ASSERT_TRUE(r.sample);
  EXPECT_EQ(r.sample->sample_id, 7);
  EXPECT_EQ(reader->get_number_of_readable_elements(), 0);
}

// Announcements that ran ahead of the counter past the ring's capacity overtake the reader
// without bringing a sample it has read once again.
TEST_F(AccessorReadTest, AnnouncementsAheadNeverRepeatASample) {
  SetUpSegment(4);
  Write(0, 10);
  ASSERT_TRUE(AnnounceAndRead().sample);
  for (int i = 0; i < 5; ++i) reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return capture.contains("overtaken the reader..."); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(reader->get_data_available());
  Write(1, 10);
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  EXPECT_EQ(Read(*reader).sample->sample_id, 1);
}

// A queued slot the writer laps before it is copied holds a newer sample by then: that one is
// handed out in its place, once.
TEST_F(AccessorReadTest, SlotLappedAfterQueueingGivesItsNewerSampleOnce) {
  SetUpSegment(4);
  for (int32_t id = 0; id < 2; ++id) Write(id, 10);
  reader->NewData();
  reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_number_of_unread_elements() == 0; }));
  reader->StopReading();
  // Samples 4 and 5 land in the slots of the queued samples 0 and 1.
  for (int32_t id = 2; id <= 5; ++id) Write(id, 10);
  std::vector<int32_t> ids;
  for (int i = 0; i < 2; ++i) {
    const ReadResult r = Read(*reader);
    ids.push_back(r.sample ? r.sample->sample_id : -1);
  }
  EXPECT_EQ(ids, (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(reader->get_number_of_corrupted_samples(), 0);
  EXPECT_FALSE(reader->get_data_available());
}

// A ring of one slot with a writer faster than the reader: every copy gets the newest sample,
// in order, never the same one twice.
TEST_F(AccessorReadTest, OneSlotRingHandsOutEachNewestSampleOnce) {
  SetUpSegment(1);
  reader->StartReading();
  for (int32_t id = 0; id < 2; ++id) {  // both queued, sample 1 in sample 0's slot
    Write(id, 10);
    reader->NewData();
    ASSERT_TRUE(WaitUntil([&] { return reader->get_number_of_unread_elements() == 0; }));
  }
  reader->StopReading();
  Write(2, 10);
  const ReadResult first = Read(*reader);
  const ReadResult second = Read(*reader);
  ASSERT_TRUE(first.sample);
  EXPECT_EQ(first.sample->sample_id, 2);
  EXPECT_FALSE(second.sample);  // sample 2 again: already read
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: Data Sample already read, from stream id "));
  EXPECT_EQ(reader->get_number_of_corrupted_samples(), 0);
}

TEST_F(AccessorReadTest, OvertakenReaderSkipsToTheNewestSample) {
  SetUpSegment(4);
  for (int32_t id = 0; id < 5; ++id) Write(id, 10);
  for (int i = 0; i < 5; ++i) reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_data_available(); }));
  EXPECT_TRUE(capture.contains("overtaken the reader..."));
  EXPECT_TRUE(capture.contains("writer index: 5"));
  EXPECT_EQ(reader->get_number_of_unread_elements(), 0);
  const ReadResult r = Read(*reader);
  ASSERT_TRUE(r.sample);
  EXPECT_EQ(r.sample->sample_id, 4);  // ring index (5 - 1) mod 4 = 0
  EXPECT_FALSE(reader->get_data_available());
}

TEST_F(AccessorReadTest, ReaderEndsAfterThePublisherLeftAndEverythingWasQueued) {
  SetUpSegment(4, 0, 5);
  Write(0, 10);
  Write(1, 10);
  reader->NewData();
  reader->NewData();
  reader->set_pub_unreg(true);
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return !reader->get_reading_active(); }));
  EXPECT_EQ(reader->get_number_of_unread_elements(), 0);
  EXPECT_EQ(Read(*reader).sample->sample_id, 0);
  EXPECT_EQ(Read(*reader).sample->sample_id, 1);

  // Nothing announced: it ends at the next tick; a new start makes a new thread.
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return !reader->get_reading_active(); }));
  EXPECT_FALSE(capture.contains("VyxMemoryAccessor: Reading already active!"));
}

TEST_F(AccessorReadTest, StartAndStopRules) {
  SetUpSegment(2);
  reader->StopReading();  // none running: returns at once
  EXPECT_FALSE(reader->get_reading_active());
  reader->StartReading();
  EXPECT_TRUE(reader->get_reading_active());  // raised by StartReading itself
  reader->StartReading();
  EXPECT_EQ(capture.count("VyxMemoryAccessor: Reading already active!"), 1);
  reader->StopReading();
  EXPECT_FALSE(reader->get_reading_active());
}

TEST_F(AccessorReadTest, ConcurrentStartsMakeOneReader) {
  SetUpSegment(2);
  std::atomic<int> emitted{0};
  reader->DataAvailableSignal().connect([&] { ++emitted; });
  std::vector<std::thread> starters;
  for (int i = 0; i < 8; ++i) starters.emplace_back([&] { reader->StartReading(); });
  for (auto& t : starters) t.join();
  EXPECT_EQ(capture.count("VyxMemoryAccessor: Reading already active!"), 7);
  Write(0, 10);
  reader->NewData();
  ASSERT_TRUE(WaitUntil([&] { return emitted == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(emitted, 1);  // a second reader would have queued the slot again
  reader->StopReading();
}

// Each reader thread waits on its own stop future: ending, restarting and stopping in quick
// succession (and destroying right after starting) leaves no thread behind on this accessor.
TEST_F(AccessorReadTest, RestartsAndStopsInQuickSuccession) {
  SetUpSegment(2);
  for (int round = 0; round < 30; ++round) {
    reader->set_pub_unreg(true);
    reader->StartReading();
    ASSERT_TRUE(WaitUntil([&] { return !reader->get_reading_active(); }));
    reader->set_pub_unreg(false);
    reader->StartReading();
    reader->StopReading();
    EXPECT_FALSE(reader->get_reading_active());
  }
  const int threads = ThreadCount();
  for (int round = 0; round < 30; ++round) {
    VyxMemoryAccessor short_lived(segment->name(), segment->stream(), nullptr, 0, 1);
    short_lived.StartReading();
    EXPECT_TRUE(short_lived.get_reading_active());
  }
  // Each destruction waited for its reader: the threads are gone (a detached thread may still
  // be on its way out for a moment).
  EXPECT_TRUE(WaitUntil([&] { return ThreadCount() <= threads; }, std::chrono::seconds(5)))
      << ThreadCount() << " threads, " << threads << " before";
}

// The publisher leaves and comes back while the reader is about to end: the start that
// follows its return either keeps the running reader or starts a new one, never neither.
TEST_F(AccessorReadTest, ReaderSurvivesThePublishersReturn) {
  SetUpSegment(2);
  for (int round = 0; round < 100; ++round) {
    reader->set_pub_unreg(true);
    reader->StartReading();
    std::this_thread::sleep_for(std::chrono::microseconds(round * 20));
    reader->set_pub_unreg(false);
    reader->StartReading();
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    ASSERT_TRUE(reader->get_reading_active()) << "round " << round;
  }
  reader->StopReading();
}

TEST_F(AccessorReadTest, ReadingIntervalBelowOneMillisecondIsClamped) {
  SetUpSegment(2, 0, 0);
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: reading_interval of 0 ms is below 1 ms, using 1 ms"));
  Write(0, 10);
  EXPECT_TRUE(AnnounceAndRead().sample);
}

TEST_F(AccessorReadTest, ChecksumMismatchDropsTheSampleButLeavesTheQueue) {
  SetUpSegment(2);
  writer->set_compute_checksum(true);
  Write(0, 10);
  segment->slot(0).sample.data[MAX_SIZE - 1] ^= 0xFF;  // beyond sample_length: still covered
  const ReadResult r = AnnounceAndRead();
  EXPECT_FALSE(r.sample);
  EXPECT_TRUE(
      capture.contains("CORRUPTED Data Sample from stream id " + segment->stream() + " received at writer index 0"));
  EXPECT_EQ(reader->get_number_of_corrupted_samples(), 1);
  EXPECT_EQ(r.stream, segment->stream());
  EXPECT_EQ(r.checksum, segment->slot(0).checksum);
  EXPECT_EQ(r.sample_length, 10);
  EXPECT_EQ(r.writer_index, 0);
  EXPECT_FALSE(reader->get_data_available());
}

TEST_F(AccessorReadTest, StoredChecksumZeroIsNeverVerified) {
  SetUpSegment(2);
  Write(0, 10);
  segment->slot(0).sample.data[0] ^= 0xFF;
  EXPECT_TRUE(AnnounceAndRead().sample);
  EXPECT_EQ(reader->get_number_of_corrupted_samples(), 0);
}

struct AgeCase {
  const char* name;
  uint64_t window;
  int64_t offset_ms;  // timestamp relative to now
  bool accepted;
};
void PrintTo(const AgeCase& c, std::ostream* os) { *os << c.name; }

class AgeWindowTest : public AccessorReadTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AgeWindowTest, SamplesOlderThanTheWindowAreDropped) {
  const AgeCase& c = GetParam();
  SetUpSegment(2, c.window);
  Write(0, 10, static_cast<uint64_t>(static_cast<int64_t>(NowMs()) + c.offset_ms));
  const ReadResult r = AnnounceAndRead();
  EXPECT_EQ(static_cast<bool>(r.sample), c.accepted);
  EXPECT_EQ(capture.contains("Data Sample is dropped because the specified time window is exceeded."), !c.accepted);
  if (!c.accepted) {
    EXPECT_TRUE(capture.contains("writer index: 0"));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AgeWindowTest,
                         ::testing::Values(AgeCase{"WithinTheWindow", 60000, -50000, true},
                                           AgeCase{"OlderThanTheWindow", 60000, -70000, false},
                                           // A sender whose clock runs ahead: a negative age is fresh.
                                           AgeCase{"TimestampAheadOfTheClock", 60000, 600000, true},
                                           AgeCase{"WindowOff", 0, -100000000, true}),
                         [](const ::testing::TestParamInfo<AgeCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// Slot contents written by another process are checked before anything is copied.
struct DamageCase {
  const char* name;
  void (*damage)(DataPacketShared& slot);
};
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedSlotTest : public AccessorReadTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedSlotTest, DamagedSlotIsDropped) {
  SetUpSegment(2);
  Write(0, 10);
  GetParam().damage(segment->slot(0));
  const ReadResult r = AnnounceAndRead();
  EXPECT_FALSE(r.sample);
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: Damaged Data Sample from stream id "));
  EXPECT_EQ(reader->get_number_of_corrupted_samples(), 1);
  EXPECT_FALSE(reader->get_data_available());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSlotTest,
    ::testing::Values(DamageCase{"MetadataLengthTooLarge",
                                 [](DataPacketShared& s) { s.sample.meta_data_length = META_DATA_LENGTH + 1; }},
                      DamageCase{"MetadataLengthNegative", [](DataPacketShared& s) { s.sample.meta_data_length = -1; }},
                      DamageCase{"SampleLengthTooLarge", [](DataPacketShared& s) { s.sample_length = MAX_SIZE + 1; }},
                      DamageCase{"SampleLengthNegative", [](DataPacketShared& s) { s.sample_length = -5; }},
                      DamageCase{"MetadataBufferShrunk", [](DataPacketShared& s) { s.sample.meta_data.resize(512); }},
                      DamageCase{"DataBufferShrunk", [](DataPacketShared& s) { s.sample.data.resize(100); }}),
    [](const ::testing::TestParamInfo<DamageCase>& param_info) { return std::string(param_info.param.name); });

// With checksums off, a copy of a slot the writer has begun to fill (its counter has not moved
// yet) is dropped; the slot's sample is handed out once the write is complete.
TEST_F(AccessorReadTest, CopyOfASlotBeingFilledIsDropped) {
  SetUpSegment(2);
  for (int32_t id = 0; id < 2; ++id) Write(id, 100);
  reader->NewData();
  reader->NewData();
  reader->StartReading();
  ASSERT_TRUE(WaitUntil([&] { return reader->get_number_of_unread_elements() == 0; }));
  reader->StopReading();
  // The writer is halfway through sample 2 in slot 0 (sample 0's), as WriteData fills it.
  DataPacketShared& slot = segment->slot(0);
  slot.writer_index = SLOT_BEING_WRITTEN;
  slot.sample.sample_id = 2;
  std::fill(slot.sample.data.begin(), slot.sample.data.begin() + 50, 0xEE);
  EXPECT_FALSE(Read(*reader).sample);
  EXPECT_EQ(reader->get_number_of_corrupted_samples(), 1);
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: Data Sample overwritten while read, from stream id "));
  const ReadResult second = Read(*reader);
  ASSERT_TRUE(second.sample);
  EXPECT_EQ(second.sample->sample_id, 1);
}

}  // namespace
}  // namespace test
}  // namespace vyx
