// A writer in another process and a reader here see the same bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "AccessorTestSupport.h"

namespace vyx {
namespace test {
namespace {

const int32_t MAX_SIZE = 256 * 1024;
const int SAMPLES = 3;

// Gives 262144, 261144 and 260144 bytes: the first sample fills the slot's buffer, and each length
// differs, so a length taken from the wrong slot shows.
int32_t SampleSize(int id) { return MAX_SIZE - 1000 * id; }

// Body of the writing process: its own accessor on the segment, checksums on.
int WriteSamples(const std::string& name, const std::string& stream) {
  VyxMemoryAccessor writer(name, stream, nullptr, 0, 10);
  // The exit status is all the parent learns, so 2 stands for a failed open and 3 for a refused
  // write.
  if (!writer.get_is_initialized()) return 2;
  writer.SetSizeConstraints(MAX_SIZE, ADDITIONAL_SPACE);
  writer.set_compute_checksum(true);
  for (int id = 0; id < SAMPLES; ++id) {
    const std::vector<uint8_t> data = Pattern(static_cast<size_t>(SampleSize(id)), id);
    const std::vector<uint8_t> meta = Pattern(META_DATA_LENGTH, 100 + id);
    if (!writer.WriteData(-1, 1, id, data.data(), SampleSize(id), meta.data(), META_DATA_LENGTH, NowMs())) return 3;
  }
  return 0;
}

TEST(CrossProcess, SamplesWrittenInAChildAreReadIdentically) {
  // Four slots for three samples: the writer never laps the reader, although nothing is read until
  // the child has ended.
  TestSegment segment(4, MAX_SIZE);
  VyxMemoryAccessor reader(segment.name(), segment.stream(), nullptr, 60000, 1);
  ASSERT_TRUE(reader.get_is_initialized());

  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  // _exit skips the destructors of the copied test objects; otherwise the child's TestSegment
  // would unlink the segment the parent still uses.
  if (child == 0) ::_exit(WriteSamples(segment.name(), segment.stream()));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  // The announcements are made here, on the parent's own accessor, after waitpid has shown that
  // all three samples are in the ring.
  for (int id = 0; id < SAMPLES; ++id) reader.NewData();
  reader.StartReading();
  for (int id = 0; id < SAMPLES; ++id) {
    ASSERT_TRUE(WaitUntil([&] { return reader.get_data_available(); }));
    const ReadResult r = Read(reader);
    ASSERT_TRUE(r.sample) << "sample " << id;
    // 0 would mean that no checksum was computed, and the reader would then have verified nothing.
    EXPECT_NE(r.checksum, 0u);
    EXPECT_EQ(r.writer_index, id);
    ASSERT_EQ(r.sample_length, SampleSize(id));
    EXPECT_EQ(r.sample->sample_id, id);
    const std::vector<uint8_t> data = Pattern(static_cast<size_t>(SampleSize(id)), id);
    // The copied buffer has the slot's full size, so only the valid bytes at its front are
    // compared.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), r.sample->data.begin()));
    EXPECT_EQ(r.sample->meta_data, Pattern(META_DATA_LENGTH, 100 + id));
  }
  EXPECT_EQ(reader.get_number_of_corrupted_samples(), 0);
}

}  // namespace
}  // namespace test
}  // namespace vyx
