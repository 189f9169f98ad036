// Segment files that are not sound segments (crashed creators, damaged leftovers, files any local
// user may put under a stream's name), and segments a killed broker left behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/interprocess/managed_shared_memory.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <chrono>
#include <cstdio>
#include <functional>

#include "AccessorTestSupport.h"
#include "CraftedSegmentFile.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxSegment.h"
#include "vyx/brokertest/BrokerTestSupport.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

const int32_t SIZE = 100;
const int32_t SLOTS = 2;

// The segment name of a stream under a broker port.
struct Target {
  std::string port;
  std::string stream;
  std::string shm_id;
};

using Craft = std::function<void(const Target&)>;

// A sound segment of SIZE x SLOTS under the target's name, as a broker leaves it.
void SoundSegment(const Target& t) {
  ASSERT_EQ(VyxMemoryManager(nullptr, t.port).CreateSharedMemory(t.stream, SIZE, SLOTS), 1);
}

// A file of `size` bytes: the library's mark, then zeros or random bytes.
Craft Bytes(size_t size, uint32_t mark, bool random_body) {
  return [=](const Target& t) { WriteSegmentFile(t.shm_id, size, mark, random_body); };
}

// The file `base` makes, resized when asked, then changed byte by byte.
Craft Then(const Craft& base, void (*change)(RawSegmentFile&), off_t resize_to = -1) {
  return [=](const Target& t) {
    base(t);
    RawSegmentFile file(t.shm_id, resize_to);
    ASSERT_TRUE(file.mapped());
    if (change != nullptr) change(file);
  };
}

// Garbles the segment library's own header (its allocator, locks and name index) except the
// size field, which the layout's checks compare with the file.
void GarbleLibraryHeader(RawSegmentFile& file) {
  const uint64_t begin = 16;
  const uint64_t end = begin + sizeof(boost::interprocess::managed_shared_memory::segment_manager);
  uint64_t size_field = 0;
  for (uint64_t at = begin; at < end; at += 8) {
    if (*reinterpret_cast<uint64_t*>(file.at(at)) == file.size() - begin) {
      ASSERT_EQ(size_field, 0u) << "two size fields";
      size_field = at;
    }
  }
  ASSERT_NE(size_field, 0u);
  file.Randomize(begin, size_field - begin);
  file.Randomize(size_field + 8, end - size_field - 8);
}

struct Crafted {
  const char* name;
  Craft craft;
  bool usable;  // opened by a reader and taken over by the broker as it is
};
void PrintTo(const Crafted& c, std::ostream* os) { *os << c.name; }

const size_t SEGMENT_BYTES = static_cast<size_t>(SegmentSize(SLOTS, SIZE));

const Crafted CRAFTED[] = {
    {"Empty", Bytes(0, 0, false), false},
    {"Tiny", Bytes(3, 0, false), false},
    {"Zeros", Bytes(65536, 0, false), false},
    {"Initialising", Bytes(65536, 1, false), false},
    {"CorruptedMark", Bytes(65536, 3, false), false},
    {"MarkWithZeroBody", Bytes(SEGMENT_BYTES, INITIALISED_MARK, false), false},
    {"MarkWithRandomBody", Bytes(SEGMENT_BYTES, INITIALISED_MARK, true), false},
    {"StampWithRandomRecord",
     Then(Bytes(SEGMENT_BYTES, INITIALISED_MARK, true),
          [](RawSegmentFile& f) {
            f.stamp() = SegmentStamp{SEGMENT_MAGIC, SEGMENT_LAYOUT_VERSION, 1024};
          }),
     false},
    {"OtherLayoutVersion",
     Then(SoundSegment,
          [](RawSegmentFile& f) {
            f.stamp().version = SEGMENT_LAYOUT_VERSION + 1;
            f.Restamp();
          }),
     false},
    {"Truncated", Then(SoundSegment, nullptr, SEGMENT_BYTES / 2), false},
    {"Extended", Then(SoundSegment, nullptr, SEGMENT_BYTES + 4096), false},
    {"WrongSizes",
     Then(SoundSegment,
          [](RawSegmentFile& f) {
            f.layout().number_of_samples = SLOTS + 1;
            f.Restamp();
          }),
     false},
    {"RecordOutsideTheFile",
     Then(SoundSegment, [](RawSegmentFile& f) { f.stamp().layout_offset = static_cast<uint32_t>(f.size() - 8); }),
     false},
    {"OffsetsOutOfRange",
     Then(SoundSegment,
          [](RawSegmentFile& f) {
            f.layout().counter_offset = f.size() + 64;
            f.Restamp();
          }),
     false},
    {"RingDamaged",
     Then(SoundSegment, [](RawSegmentFile& f) { f.Randomize(f.layout().ring_offset, sizeof(SampleRing)); }), false},
    // The first slot's data vector (at 104 in the slot format): its element pointer (an offset
    // from itself), after its allocator's, far beyond the file.
    {"SlotBufferOutOfRange",
     Then(SoundSegment,
          [](RawSegmentFile& f) {
            *reinterpret_cast<int64_t*>(f.at(f.layout().slots_offset + 104 + 8)) += int64_t(1) << 40;
          }),
     false},
    {"LibraryHeaderGarbled", Then(SoundSegment, GarbleLibraryHeader), true},
};

// Runs `body` in a child process; its exit status, or -1 when it did not end within the time
// (it is killed then).
int RunBounded(const std::function<int()>& body, std::chrono::seconds limit) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  if (!WaitUntil([&] { return ::waitpid(child, &status, WNOHANG) != 0; }, limit, 10ms)) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Exit codes of the children. A child starts no thread (a sanitizer may refuse threads after a
// fork): whether the stream flows is seen here, once the child has shown that the file is safe.
enum Outcome { AS_EXPECTED = 0, WRONG_OPENING = 1, NO_REFUSAL_LINE = 2, NOT_CREATED = 3, WRONG_REPLACEMENT = 4 };

// A sample written by one accessor and read by another on the segment: the stream flows.
bool SampleFlows(const std::string& shm_id, const std::string& stream) {
  VyxMemoryAccessor writer(shm_id, stream, nullptr, 0, 10);
  VyxMemoryAccessor reader(shm_id, stream, nullptr, 0, 1);
  if (!writer.get_is_initialized() || !reader.get_is_initialized()) return false;
  writer.SetSizeConstraints(SIZE, ADDITIONAL_SPACE);
  const std::vector<uint8_t> data = Pattern(SIZE, 7);
  if (!writer.WriteData(-1, 0, 7, data.data(), SIZE, nullptr, 0, NowMs())) return false;
  reader.NewData();
  reader.StartReading();
  if (!WaitUntil([&] { return reader.get_data_available(); }, 10s)) return false;
  const ReadResult r = Read(reader);
  return r.sample && r.sample->sample_id == 7 && std::equal(data.begin(), data.end(), r.sample->data.begin());
}

int Failed(Outcome outcome, const LogCapture& capture) {
  std::fprintf(stderr, "%s\n", capture.dump().c_str());
  return outcome;
}

class CraftedSegmentTest : public ::testing::TestWithParam<Crafted> {
 protected:
  void SetUp() override {
    GetParam().craft(target);
    ASSERT_FALSE(HasFatalFailure());
  }
  void TearDown() override { boost::interprocess::shared_memory_object::remove(target.shm_id.c_str()); }

  Target target = [] {
    Target t{std::to_string(FreePort()), UniqueName("cam"), ""};
    t.shm_id = "vyx-" + t.port + "_" + t.stream;
    return t;
  }();
};

// A reader opens a usable file and refuses any other one with a log line; it never crashes nor
// waits.
TEST_P(CraftedSegmentTest, ReaderRefusesOrReads) {
  const Crafted& c = GetParam();
  EXPECT_EQ(RunBounded(
                [&] {
                  log4cplus::Logger log4 = AllLevelsLogger();
                  VyxLogger logger(log4);
                  LogCapture capture(log4);
                  const bool opened =
                      VyxMemoryAccessor(target.shm_id, target.stream, &logger, 0, 10).get_is_initialized();
                  if (opened != c.usable) return Failed(WRONG_OPENING, capture);
                  if (!opened && !capture.contains("VyxMemoryAccessor: Shared memory " + target.shm_id + " refused: "))
                    return Failed(NO_REFUSAL_LINE, capture);
                  return static_cast<int>(AS_EXPECTED);
                },
                20s),
            AS_EXPECTED);
  if (c.usable && !HasFailure()) {
    EXPECT_TRUE(SampleFlows(target.shm_id, target.stream));
  }
}

// The broker's segment manager takes over a usable file and deletes and builds anew any other
// one, with a log line; the stream then flows.
TEST_P(CraftedSegmentTest, BrokerTakesOverOrBuildsAnew) {
  const Crafted& c = GetParam();
  EXPECT_EQ(RunBounded(
                [&] {
                  log4cplus::Logger log4 = AllLevelsLogger();
                  VyxLogger logger(log4);
                  LogCapture capture(log4);
                  VyxMemoryManager manager(&logger, target.port);
                  bool replaced = false;
                  if (manager.CreateSharedMemory(target.stream, SIZE, SLOTS, &replaced) != 1)
                    return Failed(NOT_CREATED, capture);
                  const bool logged = capture.contains("VyxMemoryManager: Existing shared memory " + target.shm_id) &&
                                      capture.contains("and is created anew");
                  if (replaced == c.usable || logged == c.usable) return Failed(WRONG_REPLACEMENT, capture);
                  return static_cast<int>(AS_EXPECTED);
                },
                20s),
            AS_EXPECTED);
  if (!HasFailure()) {
    EXPECT_TRUE(SampleFlows(target.shm_id, target.stream));
  }
}

INSTANTIATE_TEST_SUITE_P(Files, CraftedSegmentTest, ::testing::ValuesIn(CRAFTED),
                         [](const ::testing::TestParamInfo<Crafted>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A broker killed with its segments in /dev/shm: the next broker on the port removes those
// whose stream gets no publisher within the shm time-out, sound or not, and logs each.
TEST(LeftoverSegments, RemovedByTheNextBrokerOnThePort) {
  TestBrokerSettings settings;
  settings.shm_timeout = 2;
  TestBroker broker(settings);
  const std::string sound = UniqueName("cam");
  const std::string empty = UniqueName("cam");
  const std::string sound_id = "vyx-" + std::to_string(broker.port()) + "_" + sound;
  const std::string empty_id = "vyx-" + std::to_string(broker.port()) + "_" + empty;
  SoundSegment({std::to_string(broker.port()), sound, sound_id});
  WriteSegmentFile(empty_id, 0, 0, false);
  ASSERT_TRUE(broker.Start());
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(sound_id); }, 20s));
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(empty_id); }, 20s));
  EXPECT_TRUE(broker.WaitForOutput("Leftover shared memory " + sound_id + " removed"));
  EXPECT_EQ(broker.Stop(), 0);
}

}  // namespace
}  // namespace test
}  // namespace vyx
