// Copies of a slot that a writer in another process overwrites during the copy.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "AccessorTestSupport.h"

namespace vyx {
namespace test {
namespace {

// Byte of every data byte of a sample: the slot's previous sample (two back) always differs.
uint8_t Fill(int32_t sample_id) { return static_cast<uint8_t>(sample_id % 3 + 1); }

// Body of the writing process: uniform samples, written without pause until it is killed.
[[noreturn]] void WriteUniformSamples(const std::string& name, const std::string& stream, int32_t size) {
  VyxMemoryAccessor writer(name, stream, nullptr, 0, 10);
  if (!writer.get_is_initialized()) ::_exit(2);
  writer.SetSizeConstraints(size, ADDITIONAL_SPACE);
  std::vector<std::vector<uint8_t>> fills;
  for (int32_t k = 0; k < 3; ++k) fills.emplace_back(static_cast<size_t>(size), Fill(k));
  for (int32_t id = 0;; ++id) {
    writer.WriteData(-1, 0, id, fills[static_cast<size_t>(id % 3)].data(), size, nullptr, 0, 0);
  }
}

// The writing process, killed by PID and reaped at the end.
class WriterProcess {
 public:
  explicit WriterProcess(pid_t child) : pid(child) {}
  ~WriterProcess() {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  const pid_t pid;
};

// With checksums off, a copy the writer overwrites while it is taken is dropped and never
// handed out: a writer process writes uniform samples without pause into a ring of two 1 MiB
// slots and is stopped and continued at random moments (as a scheduler or SIGSTOP does), so that
// it often rests in the middle of a slot while the reader copies that slot. Every sample handed
// out is whole (uniform bytes matching its id) and comes once, in write order.
TEST(TornCopy, SlotOverwrittenDuringTheCopyIsNeverHandedOut) {
  const int32_t size = 1 << 20;
  TestSegment segment(2, size);
  VyxMemoryAccessor reader(segment.name(), segment.stream(), nullptr, 0, 1);
  ASSERT_TRUE(reader.get_is_initialized());

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) WriteUniformSamples(segment.name(), segment.stream(), size);
  WriterProcess writer(child);
  ASSERT_TRUE(WaitUntil([&] { return segment.counter().load() > 10; }));

  std::atomic<bool> done{false};
  std::atomic<int> handed_out{0};
  std::thread pauser([&] {
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pause_us(0, 400);
    int seen = 0;
    for (int stop = 1; !done; ++stop) {
      ::kill(child, SIGSTOP);
      if (stop % 8 == 0 && handed_out == seen) {
        // Nothing handed out lately (an instrumented build copies slowly): rest until a copy is.
        WaitUntil([&] { return done || handed_out != seen; }, std::chrono::seconds(2), std::chrono::milliseconds(1));
      } else {
        std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
      }
      if (stop % 8 == 0) seen = handed_out;
      ::kill(child, SIGCONT);
      std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    }
    ::kill(child, SIGCONT);
  });

  reader.StartReading();
  int torn = 0;
  int64_t last_index = -1;
  int out_of_order = 0;
  // At least 3 s and 300 samples handed out (slow builds take longer), at most 30 s.
  const auto start = std::chrono::steady_clock::now();
  const auto more = [&] {
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return elapsed < std::chrono::seconds(30) && (elapsed < std::chrono::seconds(3) || handed_out < 300);
  };
  while (more()) {
    reader.NewData();
    if (!WaitUntil([&] { return reader.get_data_available(); }, std::chrono::seconds(2), std::chrono::milliseconds(0)))
      continue;
    const ReadResult r = Read(reader);
    if (!r.sample) continue;
    ++handed_out;
    const uint8_t expected = Fill(r.sample->sample_id);
    const bool whole = r.sample_length == size && std::all_of(r.sample->data.begin(), r.sample->data.end(),
                                                              [&](uint8_t b) { return b == expected; });
    if (!whole) ++torn;
    if (r.writer_index <= last_index || r.writer_index != r.sample->sample_id) ++out_of_order;
    last_index = std::max(last_index, r.writer_index);
  }
  done = true;
  pauser.join();
  reader.StopReading();

  EXPECT_EQ(torn, 0) << "of " << handed_out.load() << " samples handed out";
  EXPECT_EQ(out_of_order, 0);
  EXPECT_GE(handed_out.load(), 5);  // hundreds in a plain build, a few under ThreadSanitizer
}

}  // namespace
}  // namespace test
}  // namespace vyx
