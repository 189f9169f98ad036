// Opening, closing and writing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "AccessorTestSupport.h"
#include "vyx/Crc32.h"

namespace vyx {
namespace test {
namespace {

// Slot capacity of most test segments and the data limit given to SetSizeConstraints. Tests about
// slot size, streaming or page mapping choose their own sizes.
const int32_t MAX_SIZE = 4096;

class AccessorWriteTest : public LoggedTest {
 protected:
  // Both payloads are derived from sample_id, so a test can rebuild the expected bytes with
  // Pattern(size, sample_id). Topic 2, 16 metadata bytes and timestamp 1000 + sample_id are fixed,
  // and the tests check them. With wi left at -1 the slot records the counter value as its writer
  // index. The size must not be negative, because the cast to size_t would turn it into a huge
  // length.
  bool Write(VyxMemoryAccessor& writer, int32_t sample_id, int32_t size, int32_t wi = -1) {
    const std::vector<uint8_t> data = Pattern(static_cast<size_t>(size), sample_id);
    const std::vector<uint8_t> meta = Pattern(16, -sample_id);
    return writer.WriteData(wi, 2, sample_id, data.data(), size, meta.data(), 16, 1000 + sample_id);
  }
};

TEST_F(AccessorWriteTest, OpeningAMissingSegmentLeavesTheAccessorUninitialised) {
  VyxMemoryAccessor accessor(UniqueName("vyxmissing"), "s", &logger, 0, 10);
  EXPECT_FALSE(accessor.get_is_initialized());
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: Error opening shared memory with exception: "));
  EXPECT_FALSE(accessor.WriteData(-1, 0, 0, nullptr, 0, nullptr, 0, 0));
}

// A segment still being built (no counter, no stamp yet) is refused, and a later open looks
// again instead of reporting success over a missing ring or counter.
TEST_F(AccessorWriteTest, RefusedSegmentIsLookedAtAgainByALaterOpen) {
  TestSegment segment(2, MAX_SIZE, TestSegment::RING_ONLY);
  VyxMemoryAccessor accessor(segment.name(), segment.stream(), &logger, 0, 10);
  EXPECT_FALSE(accessor.get_is_initialized());
  const std::string refused =
      "VyxMemoryAccessor: Shared memory " + segment.name() + " refused: no stream segment stamp";
  EXPECT_TRUE(capture.contains(refused)) << capture.dump();
  EXPECT_EQ(accessor.OpenSharedMemory(), -1);
  // One refusal comes from the constructor and one from the explicit open, which shows that the
  // second call examined the segment again.
  EXPECT_EQ(capture.count(refused), 2);

  segment.AddCounter();
  EXPECT_EQ(accessor.OpenSharedMemory(), 1);
  // Constraints must be set before the first write; until then even a sample of zero bytes is
  // refused, as the NoConstraintsYet case below shows.
  accessor.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  EXPECT_TRUE(Write(accessor, 1, 10));
  EXPECT_EQ(segment.counter().load(), 1);
}

TEST_F(AccessorWriteTest, SegmentWithoutRingIsRefused) {
  TestSegment segment(2, MAX_SIZE, TestSegment::COUNTER_ONLY);
  VyxMemoryAccessor accessor(segment.name(), segment.stream(), &logger, 0, 10);
  EXPECT_FALSE(accessor.get_is_initialized());
  // The message is matched only up to the colon, so the reason given for the refusal is left open
  // here.
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: Shared memory " + segment.name() + " refused: "));
  EXPECT_EQ(accessor.OpenSharedMemory(), -1);
}

// Resident kB of this process's mappings of the segment `name` (from /proc/self/smaps).
long ResidentKb(const std::string& name) {
  std::ifstream smaps("/proc/self/smaps");
  long total = 0;
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    // A mapping starts with a header line whose first field is an address range such as 7f00-7f10,
    // while the attribute lines below it start with a key ending in a colon. On a blank line
    // find() fails first, so back() is never called on an empty string.
    if (first.find('-') != std::string::npos && first.back() != ':') {
      // The header ends with the mapped path, so the name is compared with the tail of the line.
      // The length check has to come first: for a shorter line the subtraction would wrap round
      // and compare() would throw.
      inside = line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
    } else if (inside && first == "Rss:") {
      long kb = 0;
      fields >> kb;
      total += kb;
    }
  }
  return total;
}

// Every page of the segment is mapped after PopulatePages; a closed accessor has none to map.
TEST_F(AccessorWriteTest, PopulatePagesMapsTheWholeSegment) {
  const int32_t sample_size = 1 << 20;
  TestSegment segment(4, sample_size);
  VyxMemoryAccessor accessor(segment.name(), segment.stream(), &logger, 0, 10);
  ASSERT_TRUE(accessor.get_is_initialized());
  // The test segment is mapped in this process too, so only the growth across the call can be
  // credited to the accessor.
  const long before = ResidentKb(segment.name());
  accessor.PopulatePages();
  // Four samples of 1 MiB are 4096 kB, and nine tenths of that, in integer arithmetic, is 3686 kB.
  // The slack allows for pages that were already resident before the call.
  EXPECT_GE(ResidentKb(segment.name()) - before, 4L * sample_size / 1024 * 9 / 10);

  accessor.CloseSharedMemory();
  accessor.PopulatePages();
  EXPECT_EQ(accessor.OpenSharedMemory(), 1);
  accessor.SetSizeConstraints(sample_size, ADDITIONAL_SPACE);
  EXPECT_TRUE(Write(accessor, 1, sample_size));
}

// One row of the size table. The name becomes part of the test name, so it must be unique and made
// only of characters GoogleTest accepts there. The sizes are signed so that negative lengths can
// be passed.
struct SizeCase {
  const char* name;
  bool constrained;
  int32_t data_size;
  int32_t meta_size;
  bool written;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds only the parameter, since the fixture already brings in the GoogleTest
// base class; TestWithParam would add that base a second time.
class WriteSizeTest : public AccessorWriteTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WriteSizeTest, SizesAreCheckedAgainstTheConstraints) {
  const SizeCase& c = GetParam();
  TestSegment segment(2, MAX_SIZE);
  VyxMemoryAccessor writer(segment.name(), segment.stream(), &logger, 0, 10);
  ASSERT_TRUE(writer.get_is_initialized());
  if (c.constrained) writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  // Each buffer is one byte longer than its limit, so the cases that are one byte too long still
  // point at memory that exists.
  const std::vector<uint8_t> data(MAX_SIZE + 1, 5);
  const std::vector<uint8_t> meta(META_DATA_LENGTH + 1, 6);
  // WriteData is called directly because Write fixes the metadata at 16 bytes and cannot take a
  // negative size.
  EXPECT_EQ(writer.WriteData(-1, 0, 1, data.data(), c.data_size, meta.data(), c.meta_size, 1), c.written);
  // A refused write must leave the counter alone, or readers would be told of a sample that was
  // never stored.
  EXPECT_EQ(segment.counter().load(), c.written ? 1 : 0);
  EXPECT_EQ(capture.contains("VyxMemoryWriter: data sample size or meta data size does not "
                             "match the specified maximum size!"),
            !c.written);
}

// NoConstraintsYet and Empty pass the same zero sizes and differ only in whether constraints were
// set, so an empty sample is valid once they are.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteSizeTest,
    ::testing::Values(SizeCase{"NoConstraintsYet", false, 0, 0, false},
                      SizeCase{"AtTheLimits", true, MAX_SIZE, META_DATA_LENGTH, true},
                      SizeCase{"Empty", true, 0, 0, true}, SizeCase{"DataOneByteTooLong", true, MAX_SIZE + 1, 0, false},
                      SizeCase{"MetadataOneByteTooLong", true, 1, META_DATA_LENGTH + 1, false},
                      SizeCase{"NegativeData", true, -1, 0, false}, SizeCase{"NegativeMetadata", true, 1, -1, false}),
    [](const ::testing::TestParamInfo<SizeCase>& param_info) { return std::string(param_info.param.name); });

// Constraints larger than the slots (a segment built for smaller samples) never let a write
// run past a slot's buffer.
TEST_F(AccessorWriteTest, SampleLargerThanTheSlotIsRefused) {
  TestSegment segment(2, 64);
  VyxMemoryAccessor writer(segment.name(), segment.stream(), &logger, 0, 10);
  // The constraint of 4096 lets 65 bytes through, so only the slot's own 64 byte buffer can be the
  // reason for refusing them. A sample of exactly 64 bytes still fits.
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  EXPECT_FALSE(Write(writer, 1, 65));
  EXPECT_TRUE(Write(writer, 1, 64));
  EXPECT_EQ(segment.counter().load(), 1);
}

// Large samples are written with streaming stores: every byte of the sample lands, whatever
// its length, and none beyond it (the slot keeps what earlier samples left there).
TEST_F(AccessorWriteTest, LargeSamplesAreWrittenWholeAndNoFurther) {
  const int32_t streamed = 256 << 10;
  const int32_t max_size = streamed + 77;
  // With a single slot every write lands on top of the one before, so leftovers of earlier samples
  // can be checked.
  TestSegment segment(1, max_size);
  VyxMemoryAccessor writer(segment.name(), segment.stream(), &logger, 0, 10);
  writer.SetSizeConstraints(max_size, ADDITIONAL_SPACE);
  std::vector<uint8_t> expected(static_cast<size_t>(max_size), 0);
  int32_t id = 1;
  // The longest sample goes first and fills the whole slot, replacing the zeros in expected. The
  // lengths after it lie just below, at and above 262144 bytes, most of them not multiples of a
  // store width.
  for (const int32_t size : {max_size, streamed - 1, streamed + 13, streamed, max_size - 64}) {
    ASSERT_TRUE(Write(writer, id, size)) << size;
    const std::vector<uint8_t> data = Pattern(static_cast<size_t>(size), id);
    // Only the first size bytes are replaced. After the write of 262143 bytes, for example, the
    // last 78 of the 262221 bytes must still be those of the first sample.
    std::copy(data.begin(), data.end(), expected.begin());
    const uint8_vector& slot = segment.slot(0).sample.data;
    // The form of std::equal with four iterators also compares the lengths, so the slot buffer
    // must be exactly max_size bytes long.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), slot.begin(), slot.end())) << size;
    ++id;
  }
}

TEST_F(AccessorWriteTest, WritesGoRoundTheRingAndRecordTheCounter) {
  TestSegment segment(4, MAX_SIZE);
  VyxMemoryAccessor writer(segment.name(), segment.stream(), &logger, 0, 10);
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  for (int32_t id = 0; id < 6; ++id) ASSERT_TRUE(Write(writer, id, 100 + id));
  EXPECT_EQ(segment.counter().load(), 6);
  // The slot is the counter modulo the ring size: ids 4 and 5 wrap round to slots 0 and 1, while
  // slots 2 and 3 keep their first samples.
  const int64_t expected_writer_index[4] = {4, 5, 2, 3};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(segment.slot(i).writer_index, expected_writer_index[i]);

  // The next write goes to index 2; a writer index of 0 or more is recorded as given.
  ASSERT_TRUE(Write(writer, 6, 10, 4711));
  const DataPacketShared& slot = segment.slot(2);
  EXPECT_EQ(slot.writer_index, 4711);
  // The counter moves on by one from 6 and does not follow the explicit index 4711, so a given
  // index has no effect on which slot comes next.
  EXPECT_EQ(segment.counter().load(), 7);
  EXPECT_EQ(std::string(slot.data_stream_identifier.c_str()), segment.stream());
  EXPECT_EQ(slot.sample_length, 10);
  EXPECT_EQ(slot.sample.sample_id, 6);
  EXPECT_EQ(slot.sample.topic_id, 2);
  EXPECT_EQ(slot.sample.meta_data_length, 16);
  EXPECT_EQ(slot.timestamp, 1006u);
  const std::vector<uint8_t> data = Pattern(10, 6);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), slot.sample.data.begin()));
  // Bytes beyond the new length keep what the sample of id 2 (102 bytes) left there.
  EXPECT_EQ(slot.sample.data[50], Pattern(102, 2)[50]);
}

TEST_F(AccessorWriteTest, AWriterOpeningAWrittenSegmentContinuesTheCounter) {
  TestSegment segment(4, MAX_SIZE);
  // Stands for six earlier writes. The new writer must take its position from the shared counter:
  // 6 modulo 4 is slot 2, and the index recorded is the counter value before it is raised.
  segment.counter().store(6);
  VyxMemoryAccessor writer(segment.name(), segment.stream(), &logger, 0, 10);
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  ASSERT_TRUE(Write(writer, 9, 10));
  EXPECT_EQ(segment.slot(2).sample.sample_id, 9);
  EXPECT_EQ(segment.slot(2).writer_index, 6);
}

TEST_F(AccessorWriteTest, ChecksumIsWrittenOnlyWhileSwitchedOn) {
  TestSegment segment(2, MAX_SIZE);
  VyxMemoryAccessor writer(segment.name(), segment.stream(), &logger, 0, 10);
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  ASSERT_TRUE(Write(writer, 1, 100));
  EXPECT_EQ(segment.slot(0).checksum, 0u);

  writer.set_compute_checksum(true);
  EXPECT_TRUE(writer.get_compute_checksum());
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: checksum computation switched on"));
  ASSERT_TRUE(Write(writer, 2, 100));
  DataSampleShared& sample = segment.slot(1).sample;
  // Copied before the sample is altered below, so the later comparison is against the value the
  // writer stored.
  const uint32_t stored = segment.slot(1).checksum;
  EXPECT_NE(stored, 0u);
  EXPECT_EQ(stored, VyxMemoryAccessor::ComputeChecksum(&sample));

  // The five parts, the whole buffers included.
  const uint32_t expected =
      crc32_16bytes_prefetch(&sample.topic_id, 4) + crc32_16bytes_prefetch(&sample.meta_data_length, 4) +
      crc32_16bytes_prefetch(sample.meta_data.data(), META_DATA_LENGTH) + crc32_16bytes_prefetch(&sample.sample_id, 4) +
      crc32_16bytes_prefetch(sample.data.data(), MAX_SIZE);
  // The parts are added as unsigned 32 bit values, so the sum wraps. The two buffers enter at full
  // capacity, not with the 16 and 100 bytes in use, so a checksum over the used lengths alone
  // would not match.
  EXPECT_EQ(stored, expected);
  // The sample holds 100 bytes, yet changing byte 4095 must change the checksum.
  sample.data[MAX_SIZE - 1] ^= 1;  // beyond sample_length
  EXPECT_NE(VyxMemoryAccessor::ComputeChecksum(&sample), stored);

  writer.set_compute_checksum(false);
  EXPECT_TRUE(capture.contains("VyxMemoryAccessor: checksum computation switched off"));
}

TEST_F(AccessorWriteTest, DebugDumpOfTheWrittenSlot) {
  TestSegment segment(2, MAX_SIZE);
  VyxMemoryAccessor writer(segment.name(), segment.stream(), &logger, 0, 10);
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  writer.set_compute_checksum(true);
  ASSERT_TRUE(Write(writer, 3, 100));
  std::ostringstream hex;
  // The log shows the checksum in hexadecimal without a prefix, unlike the data byte and metadata
  // length below, which are decimal.
  hex << std::hex << segment.slot(0).checksum;
  EXPECT_TRUE(capture.contains("VyxMemoryWriter:"));
  EXPECT_TRUE(capture.contains("circ_buffer->at(0).checksum: " + hex.str()));
  EXPECT_TRUE(capture.contains("circ_buffer->at(0).sample.data: " + std::to_string(Pattern(1, 3)[0])));
  EXPECT_TRUE(capture.contains("circ_buffer->at(0).sample.meta_data_length: 16"));
  // One write dumps ten entries for its slot; adding or removing a dumped field means changing
  // this number.
  EXPECT_EQ(capture.count("circ_buffer->at(0)."), 10);
}

// A closed accessor holds no addresses into the released mapping: writes are refused (and
// logged once), nothing stays queued, and reopening restores everything.
TEST_F(AccessorWriteTest, ClosedAccessorRefusesUntilReopened) {
  TestSegment segment(4, MAX_SIZE);
  VyxMemoryAccessor accessor(segment.name(), segment.stream(), &logger, 0, 1);
  accessor.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  ASSERT_TRUE(Write(accessor, 1, 10));
  accessor.NewData();
  accessor.StartReading();
  // Samples are picked up in the background, so the test waits for the result instead of checking
  // once.
  ASSERT_TRUE(WaitUntil([&] { return accessor.get_data_available(); }));

  // Closed while reading is still active, with sample 1 waiting to be read; the checks below show
  // that this sample is dropped.
  accessor.CloseSharedMemory();
  EXPECT_FALSE(accessor.get_data_available());
  EXPECT_FALSE(Read(accessor).sample);
  EXPECT_FALSE(Write(accessor, 2, 10));
  EXPECT_FALSE(Write(accessor, 3, 10));
  EXPECT_EQ(capture.count("VyxMemoryWriter: shared memory is not open, data sample dropped!"), 1);
  // Both calls must cope with having no mapping, and neither may make old data available again.
  accessor.NewData();
  accessor.Reset();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // reader ticks while closed
  EXPECT_FALSE(accessor.get_data_available());
  // The segment's own view of the counter still shows only the first write, so the two refused
  // ones left no trace.
  EXPECT_EQ(segment.counter().load(), 1);

  ASSERT_EQ(accessor.OpenSharedMemory(), 1);
  // The size constraints survive closing and are not set again. Reading also resumes without
  // another StartReading, as the wait below shows.
  EXPECT_TRUE(Write(accessor, 4, 10));
  EXPECT_EQ(segment.counter().load(), 2);
  EXPECT_TRUE(WaitUntil([&] { return accessor.get_data_available(); }));
  accessor.StopReading();
}

// The broker may have built the segment anew with another capacity: the writer continues on
// the new ring, within its bounds.
TEST_F(AccessorWriteTest, ReattachFollowsASegmentBuiltAnew) {
  const std::string name = UniqueName("vyxre");
  std::unique_ptr<TestSegment> segment(new TestSegment(4, MAX_SIZE, TestSegment::RING_AND_COUNTER, name));
  VyxMemoryAccessor writer(name, segment->stream(), &logger, 0, 10);
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  for (int32_t id = 0; id < 3; ++id) ASSERT_TRUE(Write(writer, id, 10));

  // The old segment has to be destroyed before its successor is created. A single reset(new ...)
  // would construct the new one under the same name while the old one still existed.
  segment.reset();
  segment.reset(new TestSegment(2, MAX_SIZE, TestSegment::RING_AND_COUNTER, name));
  writer.Reattach();
  // Reattach leaves reading switched on although this test never called StartReading, which is why
  // StopReading is needed at the end.
  EXPECT_TRUE(writer.get_reading_active());
  ASSERT_TRUE(Write(writer, 7, 10));
  // Three writes went to the old ring, but the new segment counts from zero, so the sample goes to
  // slot 0 and the counter becomes 1. A position kept from the old ring would not fit.
  EXPECT_EQ(segment->counter().load(), 1);
  EXPECT_EQ(segment->slot(0).sample.sample_id, 7);
  writer.StopReading();
}

TEST_F(AccessorWriteTest, ReattachToAVanishedSegmentStaysClosed) {
  std::unique_ptr<TestSegment> segment(new TestSegment(2, MAX_SIZE));
  VyxMemoryAccessor writer(segment->name(), segment->stream(), &logger, 0, 10);
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  segment.reset();
  writer.Reattach();
  // When the segment cannot be opened, Reattach must not start reading, and the write below fails
  // although constraints are set.
  EXPECT_FALSE(writer.get_reading_active());
  EXPECT_FALSE(Write(writer, 1, 10));
}

}  // namespace
}  // namespace test
}  // namespace vyx
