/*
 * Checks how a memory manager builds, adopts, replaces and deletes the shared-memory segment of a
 * stream, and how it reckons sizes and free space. The fixture hands out stream names and removes
 * their segments at teardown, while the tests compare what the manager returns and logs with the
 * files in /dev/shm and the objects inside the segment. A subclass dictates the free space, so
 * limits can be tested without filling the real file system. The expected sizes work out as
 * (samples + 1) * (maximum sample size + 1500) bytes.
 */
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/interprocess/shared_memory_object.hpp>

#include <algorithm>
#include <thread>

#include "AccessorTestSupport.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxMemoryManager.h"

namespace bip = boost::interprocess;

namespace vyx {
namespace test {
namespace {

// Becomes part of the segment names, which here read "vyx-5001_<stream>".
const char* const PORT = "5001";

// Looks at the file system instead of asking the manager, so a wrong record in the manager cannot
// hide a missing or left-over file.
bool ShmFileExists(const std::string& name) {
  struct stat info {};
  return ::stat(("/dev/shm/" + name).c_str(), &info) == 0;
}

uint64_t AllocatedBytes(const std::string& name) {
  struct stat info {};
  if (::stat(("/dev/shm/" + name).c_str(), &info) != 0) return 0;
  // st_blocks counts units of 512 bytes that are really backed by memory. st_size would also count
  // holes: a file merely truncated to 15144 bytes has that size but may occupy no blocks.
  return static_cast<uint64_t>(info.st_blocks) * 512;
}

// A manager that sees a given free space in /dev/shm.
class FixedSpaceManager : public VyxMemoryManager {
 public:
  FixedSpaceManager(VyxLogger* log, uint64_t space) : VyxMemoryManager(log, PORT), space_(space) {}

 protected:
  // Both the possible buffer size and the free-space check of a creation follow this value, so a
  // test can claim no space at all or far more than exists.
  uint64_t GetAvailableSpace() override { return space_; }

 private:
  uint64_t space_;
};

class MemoryManagerTest : public LoggedTest {
 protected:
  ~MemoryManagerTest() override {
    // Runs after the locals of the test body, managers included, are gone. Names whose segment was
    // never created or is already deleted do no harm, as remove then just returns false. Only
    // names built with PORT are covered.
    for (const std::string& stream : streams) bip::shared_memory_object::remove(Name(stream).c_str());
  }
  // A stream name whose segment is removed after the test.
  std::string Stream() {
    // Recorded before the test creates anything, so the segment is also removed when an assertion
    // ends the test early.
    streams.push_back(UniqueName("st"));
    return streams.back();
  }
  // Spells the name out independently of the manager; CreatesAReservedSegmentWithItsAccessor
  // compares it with get_shm_id.
  static std::string Name(const std::string& stream) { return std::string("vyx-") + PORT + "_" + stream; }

  std::vector<std::string> streams;
};

TEST_F(MemoryManagerTest, SizesBelowOneAreRefused) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  // A zero size, a zero count and a negative size: each must be refused by the same check, hence
  // the three log lines counted below.
  for (const auto& sizes : {std::make_pair(0, 5), std::make_pair(1024, 0), std::make_pair(-1, 5)}) {
    EXPECT_EQ(manager.CreateSharedMemory(stream, sizes.first, sizes.second), -1);
  }
  EXPECT_EQ(capture.count("VyxMemoryManager: max_data_sample_size < 1 || number_of_samples < 1"), 3);
  EXPECT_FALSE(ShmFileExists(Name(stream)));
  EXPECT_FALSE(manager.CheckIfShmExists(stream));
}

TEST_F(MemoryManagerTest, SegmentsAboveTheSigned32BitLimitAreRefused) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  // (21 + 1) * (100000000 + 1500) = 2200033000 bytes, just past 2147483647. The sum does not fit a
  // signed 32-bit integer, so the exact figure in the message also shows that it was computed in a
  // wider type.
  EXPECT_EQ(manager.CreateSharedMemory(stream, 100000000, 21), -1);
  EXPECT_TRUE(
      capture.contains("VyxMemoryManager: Unable to create shared memory! 2200033000 bytes "
                       "for 21 data samples of maximum size 100000000 exceed the limit of "
                       "2147483647 bytes."));
  EXPECT_FALSE(ShmFileExists(Name(stream)));
}

TEST_F(MemoryManagerTest, CreatesAReservedSegmentWithItsAccessor) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  EXPECT_EQ(manager.get_shm_id(stream), Name(stream));
  ASSERT_EQ(manager.CreateSharedMemory(stream, 1024, 5), 1);
  EXPECT_TRUE(capture.contains("VyxMemoryManager: Shared memory does not exist."));
  EXPECT_TRUE(
      capture.contains("VyxMemoryManager: Try to create shared memory for 5 data samples of maximum size 1024"));
  EXPECT_TRUE(capture.contains("VyxMemoryManager: Shared memory created"));
  EXPECT_TRUE(manager.CheckIfShmExists(stream));
  EXPECT_EQ(manager.get_max_data_sample_size(stream), 1024);
  EXPECT_EQ(manager.get_number_of_samples(stream), 5);

  struct stat info {};
  ASSERT_EQ(::stat(("/dev/shm/" + Name(stream)).c_str(), &info), 0);
  // Read and write for every user, whatever the umask: with a umask of 022, creating the file with
  // mode 0666 alone would leave 0644.
  EXPECT_EQ(info.st_mode & 0777, 0666u);
  // At least (5 + 1) * (1024 + 1500) = 15144 bytes must be backed already. Pages left unreserved
  // could fail to materialise on a later write, which ends the writing process with SIGBUS.
  EXPECT_GE(AllocatedBytes(Name(stream)), static_cast<uint64_t>(SegmentSize(5, 1024)));

  const auto accessor = manager.get_memory_accessor(stream);
  ASSERT_TRUE(accessor);
  EXPECT_TRUE(accessor->get_is_initialized());
  const std::vector<uint8_t> data(1024, 1);
  // The limit is inclusive: 1024 bytes still fit, 1025 are refused.
  EXPECT_TRUE(accessor->WriteData(-1, 0, 0, data.data(), 1024, nullptr, 0, 1));
  EXPECT_FALSE(accessor->WriteData(-1, 0, 0, data.data(), 1025, nullptr, 0, 1));
}

TEST_F(MemoryManagerTest, FreshSegmentContents) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  ASSERT_EQ(manager.CreateSharedMemory(stream, 3000, 3), 1);
  // Opens the segment directly through the library, so the contents are seen as stored and not as
  // the accessor presents them. The two object names are part of the layout that is checked here.
  bip::managed_shared_memory shm(bip::open_only, Name(stream).c_str());
  SampleRing* ring = shm.find<SampleRing>("vyxcb").first;
  WriterCounter* counter = shm.find<WriterCounter>("WriterIndex").first;
  ASSERT_NE(ring, nullptr);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->load(), 0);
  ASSERT_EQ(ring->capacity(), 3u);
  // The ring is filled at creation, not merely given capacity: the slots exist with full-size
  // buffers before the first write.
  ASSERT_EQ(ring->size(), 3u);
  for (const DataPacketShared& slot : *ring) {
    EXPECT_EQ(std::string(slot.data_stream_identifier.c_str()), stream);
    EXPECT_EQ(slot.checksum, 0u);
    // An unwritten slot carries the maximum size as its length, not 0.
    EXPECT_EQ(slot.sample_length, 3000);
    // Lies outside the values of a counter that starts at 0 and counts up, so it tells an
    // unwritten slot apart.
    EXPECT_EQ(slot.writer_index, -1);
    EXPECT_EQ(slot.timestamp, 0u);
    EXPECT_EQ(slot.sample.topic_id, 0);
    EXPECT_EQ(slot.sample.meta_data_length, META_DATA_LENGTH);
    EXPECT_EQ(slot.sample.sample_id, 0);
    ASSERT_EQ(slot.sample.meta_data.size(), static_cast<size_t>(META_DATA_LENGTH));
    ASSERT_EQ(slot.sample.data.size(), 3000u);
    EXPECT_EQ(std::count(slot.sample.meta_data.begin(), slot.sample.meta_data.end(), 0), META_DATA_LENGTH);
    EXPECT_EQ(std::count(slot.sample.data.begin(), slot.sample.data.end(), 0), 3000);
  }
}

// A segment left over by an earlier broker (destroying a manager unlinks nothing) is adopted
// silently, without a free-space check.
TEST_F(MemoryManagerTest, LeftoverSegmentOfTheSameSizesIsAdopted) {
  const std::string stream = Stream();
  {
    // The inner scope ends this manager before the next one starts, as when a broker is restarted.
    // Its one write leaves the counter at 1, which later tells a kept ring from a new one.
    VyxMemoryManager first(nullptr, PORT);
    ASSERT_EQ(first.CreateSharedMemory(stream, 2048, 4), 1);
    const std::vector<uint8_t> data(100, 9);
    ASSERT_TRUE(first.get_memory_accessor(stream)->WriteData(-1, 0, 0, data.data(), 100, nullptr, 0, 1));
  }
  ASSERT_TRUE(ShmFileExists(Name(stream)));
  // With no free space, building a segment would fail with MEMORY_ERROR, so the result 1 can only
  // come from adopting the existing one.
  FixedSpaceManager second(&logger, 0);
  EXPECT_EQ(second.CreateSharedMemory(stream, 2048, 4), 1);
  EXPECT_FALSE(capture.contains("VyxMemoryManager")) << capture.dump();
  EXPECT_EQ(second.get_number_of_samples(stream), 4);
  EXPECT_EQ(second.get_max_data_sample_size(stream), 2048);
  // The ring was kept: its counter goes on.
  bip::managed_shared_memory shm(bip::open_only, Name(stream).c_str());
  EXPECT_EQ(shm.find<WriterCounter>("WriterIndex").first->load(), 1);
}

// Describes one leftover segment; capacity and max_size are its own, to be set against the 4
// samples of 1024 bytes that the test requests.
struct LeftoverCase {
  const char* name;
  int32_t capacity;
  int32_t max_size;
  TestSegment::Parts parts;
  // Shrinks the data buffer of slot 1 after the segment is built, so that its sizes still match
  // and only a look at the slots reveals the damage.
  bool damaged_slot;
  const char* why;  // in the log line
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on failure instead
// of the bytes of the struct.
void PrintTo(const LeftoverCase& c, std::ostream* os) { *os << c.name; }

class LeftoverMismatchTest : public MemoryManagerTest, public ::testing::WithParamInterface<LeftoverCase> {};

// Anything else under the name is replaced by a segment of the requested sizes.
TEST_P(LeftoverMismatchTest, IsBuiltAnew) {
  const LeftoverCase& c = GetParam();
  const std::string stream = Stream();
  // Placed under the very name the manager will use, before the manager exists, so the manager has
  // no record of it and must judge it by its contents.
  TestSegment leftover(c.capacity, c.max_size, c.parts, Name(stream));
  if (c.damaged_slot) leftover.slot(1).sample.data.resize(10);

  VyxMemoryManager manager(&logger, PORT);
  ASSERT_EQ(manager.CreateSharedMemory(stream, 1024, 4), 1);
  EXPECT_TRUE(capture.contains("VyxMemoryManager: Existing shared memory " + Name(stream) + " " + c.why +
                               " and is created anew"))
      << capture.dump();
  EXPECT_TRUE(capture.contains("VyxMemoryManager: Shared memory created"));
  bip::managed_shared_memory shm(bip::open_only, Name(stream).c_str());
  SampleRing* ring = shm.find<SampleRing>("vyxcb").first;
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->capacity(), 4u);
  // Slot 1 is the one the damaged case shrank to 10 bytes; its full size shows that the buffers
  // were rebuilt.
  EXPECT_EQ((*ring)[1].sample.data.size(), 1024u);
  EXPECT_NE(shm.find<WriterCounter>("WriterIndex").first, nullptr);
}

// The first two cases change one size each against the requested 4 x 1024; the others keep both
// sizes and break the contents. The names become test name suffixes, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverMismatchTest,
    ::testing::Values(
        LeftoverCase{"OtherCapacity", 3, 1024, TestSegment::RING_AND_COUNTER, false,
                     "does not match the requested sizes"},
        LeftoverCase{"OtherSampleSize", 4, 512, TestSegment::RING_AND_COUNTER, false,
                     "does not match the requested sizes"},
        LeftoverCase{"NoCounter", 4, 1024, TestSegment::RING_ONLY, false, "is damaged (no stream segment stamp)"},
        LeftoverCase{"NoRing", 4, 1024, TestSegment::COUNTER_ONLY, false, "is damaged (no stream segment stamp)"},
        LeftoverCase{"DamagedSlot", 4, 1024, TestSegment::RING_AND_COUNTER, true, "is damaged (slot buffers damaged)"}),
    [](const ::testing::TestParamInfo<LeftoverCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(MemoryManagerTest, PossibleBufferSizeFromTheFreeSpace) {
  FixedSpaceManager some(nullptr, 1000000);
  // 1000000 / (8500 + 1500) = 100 shares, one of which is the overhead of the segment, leaving 99
  // samples.
  EXPECT_EQ(some.GetMaxPossibleBufferSize(8500), 99);
  // -1500 + 1500 would make the divisor zero, so this value has to be caught before the division.
  EXPECT_EQ(some.GetMaxPossibleBufferSize(-1500), 0);
  EXPECT_EQ(some.GetMaxPossibleBufferSize(INT32_MIN), 0);
  EXPECT_EQ(some.GetMaxPossibleBufferSize(INT32_MAX), 0);  // no overflow of max + 1500
  FixedSpaceManager none(nullptr, 0);
  EXPECT_EQ(none.GetMaxPossibleBufferSize(1), 0);
  FixedSpaceManager huge(nullptr, uint64_t(1) << 62);
  EXPECT_EQ(huge.GetMaxPossibleBufferSize(1), MAX_SEGMENT_SIZE / 1501 - 1);  // one segment's worth
}

// The possible ring is one that a segment can hold: with more free space than a segment may
// take, the largest ring the broker would build, not one it refuses.
TEST_F(MemoryManagerTest, PossibleBufferSizeStaysWithinOneSegment) {
  // Far more than a segment may take, exactly its limit, and one byte more: the answer must come
  // from the segment limit in each case.
  for (const uint64_t space : {uint64_t(1) << 62, uint64_t(MAX_SEGMENT_SIZE), uint64_t(MAX_SEGMENT_SIZE) + 1}) {
    FixedSpaceManager manager(&logger, space);
    // For 100000000 the answer is 20: 21 * 100001500 = 2100031500 bytes fit, 22 shares do not. For
    // the last size not even one sample fits, so the answer is 0 and the loop body still holds.
    for (const int32_t size : {1, 4096, 100000000, static_cast<int32_t>(MAX_SEGMENT_SIZE / 2)}) {
      SCOPED_TRACE(std::to_string(space) + " bytes free, samples of " + std::to_string(size));
      const int32_t possible = manager.GetMaxPossibleBufferSize(size);
      EXPECT_LE(SegmentSize(possible, size), MAX_SEGMENT_SIZE);
      EXPECT_GT(SegmentSize(possible + 1, size), MAX_SEGMENT_SIZE);
      // One sample more breaks the size limit, which gives -1 and not MEMORY_ERROR, the answer for
      // missing free space.
      EXPECT_EQ(manager.CreateSharedMemory(Stream(), size, possible + 1), -1);
    }
  }
}

// The real manager counts what /dev/shm has free (as df shows it), up to what one segment may
// hold, give or take what parallel tests take meanwhile.
TEST_F(MemoryManagerTest, PossibleBufferSizeFollowsTheFreeSpaceOfDevShm) {
  const int32_t size = 1 << 20;
  const auto from_df = [size] {
    struct statvfs info {};
    if (::statvfs("/dev/shm", &info) != 0) return int64_t(-1);
    // Dividing and multiplying by 1024 rounds down to whole KiB, the unit in which df reports.
    const uint64_t free_bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize / 1024 * 1024;
    const uint64_t room = std::min<uint64_t>(free_bytes, MAX_SEGMENT_SIZE);
    return static_cast<int64_t>(room / (static_cast<uint64_t>(size) + ADDITIONAL_SPACE)) - 1;
  };
  VyxMemoryManager real(nullptr, PORT);
  // Measured before and after the call, since other processes may change the free space meanwhile;
  // the comparison uses the mean of both, with a tolerance of 2 plus one percent. At the segment
  // limit that is 2044 samples, give or take 22.
  const int64_t before = from_df();
  const int32_t possible = real.GetMaxPossibleBufferSize(size);
  const int64_t after = from_df();
  ASSERT_GT(before, 0);
  EXPECT_GT(possible, 0);
  EXPECT_NEAR(possible, (before + after) / 2, 2 + (before + after) / 100);
}

TEST_F(MemoryManagerTest, ExactlyEnoughFreeSpaceAdmitsTheSegment) {
  // (3 + 1) * (1024 + 1500) = 10096 bytes: 10095 must be refused and 10096 accepted. The refusal
  // leaves no file, so the same stream name can be used for both.
  const uint64_t needed = static_cast<uint64_t>(SegmentSize(3, 1024));
  const std::string stream = Stream();
  FixedSpaceManager short_of_one_byte(&logger, needed - 1);
  EXPECT_EQ(short_of_one_byte.CreateSharedMemory(stream, 1024, 3), MEMORY_ERROR);
  EXPECT_TRUE(capture.contains("VyxMemoryManager: Unable to create shared memory! Not enough memory available."));
  EXPECT_FALSE(ShmFileExists(Name(stream)));
  FixedSpaceManager exact(&logger, needed);
  EXPECT_EQ(exact.CreateSharedMemory(stream, 1024, 3), 1);
}

// The free-space check and the creation hold one lock: two creations cannot both count on
// the same free space.
TEST_F(MemoryManagerTest, ConcurrentCreationsShareTheFreeSpace) {
  const std::string a = Stream();
  const std::string b = Stream();
  // (4 + 1) * (1048576 + 1500) = 5250380 bytes. The budget of one and a half segments, 7875570,
  // admits either stream but leaves at most 2625190 bytes once one of them is built.
  const uint64_t one = static_cast<uint64_t>(SegmentSize(4, 1 << 20));
  class MeasuredSpaceManager : public VyxMemoryManager {
   public:
    MeasuredSpaceManager(uint64_t budget, std::vector<std::string> names)
        : VyxMemoryManager(nullptr, PORT), budget_(budget), names_(std::move(names)) {}

   protected:
    // Derives the free space from what the segments really occupy, so the second creation sees the
    // first only if that one has finished reserving its memory.
    uint64_t GetAvailableSpace() override {
      uint64_t used = 0;
      for (const auto& name : names_) used += AllocatedBytes(name);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // widen the window
      // Both values are unsigned, so a plain subtraction would wrap to a huge free space once the
      // budget is exceeded.
      return used < budget_ ? budget_ - used : 0;
    }

   private:
    uint64_t budget_;
    std::vector<std::string> names_;
  } manager(one + one / 2, {Name(a), Name(b)});
  int result_a = 0, result_b = 0;
  std::thread ta([&] { result_a = manager.CreateSharedMemory(a, 1 << 20, 4); });
  std::thread tb([&] { result_b = manager.CreateSharedMemory(b, 1 << 20, 4); });
  ta.join();
  tb.join();
  // Either thread may come first, so only the pair of results is fixed: one MEMORY_ERROR and one
  // success.
  EXPECT_EQ(std::min(result_a, result_b), MEMORY_ERROR);
  EXPECT_EQ(std::max(result_a, result_b), 1);
}

TEST_F(MemoryManagerTest, DeleteUnlinksAndErasesTheRecord) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  ASSERT_EQ(manager.CreateSharedMemory(stream, 1024, 2), 1);
  // Fetched before the deletion, because the manager hands out no accessor once the record is
  // gone.
  const auto accessor = manager.get_memory_accessor(stream);
  EXPECT_TRUE(manager.DeleteSharedMemory(stream));
  EXPECT_TRUE(capture.contains("VyxMemoryManager: Shared memory deleted"));
  EXPECT_FALSE(ShmFileExists(Name(stream)));
  EXPECT_FALSE(manager.CheckIfShmExists(stream));
  // The first deletion erased the record, so a repeated one reports false.
  EXPECT_FALSE(manager.DeleteSharedMemory(stream));

  // A holder of the accessor keeps a valid mapping of the unlinked segment.
  const std::vector<uint8_t> data(10, 1);
  EXPECT_TRUE(accessor->WriteData(-1, 0, 0, data.data(), 10, nullptr, 0, 1));
}

TEST_F(MemoryManagerTest, FailedUnlinkKeepsTheRecord) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  ASSERT_EQ(manager.CreateSharedMemory(stream, 1024, 2), 1);
  // Takes the file away behind the manager's back, so that its own unlink finds nothing and fails.
  bip::shared_memory_object::remove(Name(stream).c_str());
  EXPECT_FALSE(manager.DeleteSharedMemory(stream));
  EXPECT_TRUE(manager.CheckIfShmExists(stream));
  EXPECT_TRUE(manager.get_memory_accessor(stream));
}

TEST_F(MemoryManagerTest, UnknownStream) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  EXPECT_FALSE(manager.CheckIfShmExists(stream));
  EXPECT_EQ(manager.get_max_data_sample_size(stream), -1);
  EXPECT_EQ(manager.get_number_of_samples(stream), -1);
  EXPECT_FALSE(manager.get_memory_accessor(stream));
  // Asked again after the getters: a lookup of an unknown stream must not leave a record behind,
  // as operator[] on a map would.
  EXPECT_FALSE(manager.CheckIfShmExists(stream));
}

TEST_F(MemoryManagerTest, RecordedStreamKeepsItsSizes) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string stream = Stream();
  ASSERT_EQ(manager.CreateSharedMemory(stream, 1024, 2), 1);
  const auto accessor = manager.get_memory_accessor(stream);
  // Repeating the request with the same sizes succeeds and keeps the same accessor object, so
  // holders of it stay in step with the manager.
  EXPECT_EQ(manager.CreateSharedMemory(stream, 1024, 2), 1);
  EXPECT_EQ(manager.get_memory_accessor(stream), accessor);
  // Unlike a leftover that the manager has no record of, a recorded segment is not replaced when
  // the sizes differ; the request fails and the first sizes stand.
  EXPECT_EQ(manager.CreateSharedMemory(stream, 2048, 2), -1);
  EXPECT_EQ(manager.get_max_data_sample_size(stream), 1024);
}

TEST_F(MemoryManagerTest, PortsKeepSegmentsApart) {
  VyxMemoryManager first(nullptr, PORT);
  VyxMemoryManager second(nullptr, "5002");
  const std::string stream = Stream();
  ASSERT_EQ(first.CreateSharedMemory(stream, 1024, 2), 1);
  // The sizes differ on purpose: if both managers shared one segment, the sizes read back below
  // would give it away.
  ASSERT_EQ(second.CreateSharedMemory(stream, 2048, 3), 1);
  EXPECT_NE(first.get_shm_id(stream), second.get_shm_id(stream));
  EXPECT_EQ(first.get_number_of_samples(stream), 2);
  EXPECT_EQ(second.get_number_of_samples(stream), 3);
  // Also clears the segment of port 5002, which the fixture does not remove because it builds its
  // names with PORT.
  EXPECT_TRUE(second.DeleteSharedMemory(stream));
  EXPECT_TRUE(ShmFileExists(Name(stream)));
}

// Stream names come from remote registrations: one with a slash cannot name a file outside
// /dev/shm.
TEST_F(MemoryManagerTest, StreamNameWithSlashIsRefused) {
  VyxMemoryManager manager(&logger, PORT);
  const std::string escape = UniqueName("vyxescape");
  // Appended to "/dev/shm/vyx-5001_", the three ".." steps climb from "vyx-5001_x" over /dev/shm
  // and /dev to the root, so the path would name a file in /tmp.
  EXPECT_EQ(manager.CreateSharedMemory("x/../../../tmp/" + escape, 1024, 2), -1);
  EXPECT_TRUE(capture.contains("VyxMemoryManager: Error creating managed shared memory!"));
  struct stat info {};
  EXPECT_NE(::stat(("/tmp/" + escape).c_str(), &info), 0);
}

// In a child with its own small /dev/shm (a private mount namespace; needs CAP_SYS_ADMIN,
// skipped otherwise): a segment that does not fit is refused with -2 instead of killing the
// process with SIGBUS while the ring is built.
TEST_F(MemoryManagerTest, FullDevShmGivesMemoryErrorInsteadOfSigbus) {
  const std::string stream = Stream();
  // Distinct from the other exit codes of the child: 0 for the expected MEMORY_ERROR, otherwise
  // 100 plus the result, such as 99 for -1 or 101 for an unexpected success.
  const int SKIPPED = 77;
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Marking the mounts private, recursively, keeps the small /dev/shm mounted next from
    // spreading to the parent's namespace. The child leaves through _exit so that it does not run
    // the test framework's own exit handling a second time.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      ::_exit(SKIPPED);
    if (::mount("vyxtest", "/dev/shm", "tmpfs", 0, "size=1m") != 0) ::_exit(SKIPPED);
    // Claims 1 TiB free, so the free-space check passes and the failure must be met while the
    // memory is reserved: 5250380 bytes are needed and the file system holds 1 MiB.
    FixedSpaceManager manager(nullptr, uint64_t(1) << 40);
    const int result = manager.CreateSharedMemory(stream, 1 << 20, 4);
    ::_exit(result == MEMORY_ERROR ? 0 : 100 + result);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Checked before the exit status, which has a meaning only for a child that exited by itself; a
  // SIGBUS would show up here.
  ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == SKIPPED) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace test
}  // namespace vyx
