// The subscriber simulator's handling of single samples, hostile ones included: nothing crashes,
// a sample whose metadata does not describe its data is skipped with a warning, and dumps stay
// in the dump folder under new names.
#include <gtest/gtest.h>
#include <log4cplus/logger.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vyx/MetaData.pb.h>
#include <vyx/VyxEncDecBinaryxD.h>
#include <vyx/VyxEncDecImage2D.h>
#include <vyx/VyxEncDecImage3D.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>

#include "SimulatorTestSupport.h"
#include "vyx/VyxSubscriberSimulator.h"
#include "vyx/simulator/LittleEndian.h"
#include "vyx/simulator/SyntheticData.h"
#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

// The timestamp is free text to CubeBlock. Tests that look for a dump by its name pass their own,
// because the file name is built from it.
const char* const TIME = "2024-05-01 12:00:00.000001";

// Encodes a single-layer image record without comparing the arguments with each other or with the
// data that will follow. That lets a case describe an image that is empty, too large or of an
// unknown type, while the block itself still has to encode successfully.
std::vector<unsigned char> CubeBlock(uint32_t bytes_per_pixel, uint32_t data_type, uint32_t width, uint32_t height,
                                     const std::string& timestamp = TIME) {
  MetaDataElementsImage3D record;
  record.meta_data_base.bytes_per_pixel = bytes_per_pixel;
  record.meta_data_base.number_dimensions = 2;
  record.meta_data_base.utc_timestamp = timestamp;
  record.meta_data_base.complete_flag = true;
  record.meta_data_base.last_segment = true;
  record.meta_data_base.byte_order_little_endian = true;
  record.meta_data_base.data_type = data_type;
  record.number_pixels_x = width;
  record.number_pixels_y = height;
  record.number_layers = 1;
  record.item_size = 1;
  VyxEncDecImage3D encoder;
  EXPECT_EQ(encoder.Encode(record), 1);
  return encoder.get_meta_data();
}

// A two-dimensional image record of 4 x 4 pixels with 2 bytes each. Its 32 bytes would fit the 64
// data bytes of the case that uses it, so the size gives no reason to skip the sample.
std::vector<unsigned char> SegmentBlock() {
  MetaDataElementsImage2D record;
  record.meta_data_base.bytes_per_pixel = 2;
  record.meta_data_base.data_type = 1;
  record.number_pixels_x = 4;
  record.number_pixels_y = 4;
  VyxEncDecImage2D encoder;
  EXPECT_EQ(encoder.Encode(record), 1);
  return encoder.get_meta_data();
}

// The dimensions go into the record as unparsed text, so malformed lists such as ",,," or "abc"
// reach the handler just as they would from a publisher.
std::vector<unsigned char> ArrayBlock(const std::string& dimensions) {
  MetaDataElementsBinaryxD record;
  record.meta_data_base.bytes_per_pixel = 4;
  record.meta_data_base.number_dimensions = 1;
  record.meta_data_base.data_type = 3;
  record.array_dimensions = dimensions;
  record.labels = "multidim";
  VyxEncDecBinaryxD encoder;
  EXPECT_EQ(encoder.Encode(record), 1);
  return encoder.get_meta_data();
}

// A received sample: the block at the start of the 1024-byte metadata buffer, `data` at the start
// of a data buffer of at least data_size bytes.
DataSample MakeSample(int32_t topic, const std::vector<unsigned char>& block, size_t data_size,
                      const std::vector<unsigned char>& data = {}, int32_t sample_id = 11) {
  // Taking the larger of the two sizes keeps the data copy below inside the buffer, whatever
  // data_size says. The block has no such guard and must not be longer than META_DATA_LENGTH. Its
  // own size becomes the metadata length, which a test may overwrite afterwards.
  DataSample sample(sample_id, META_DATA_LENGTH, static_cast<int32_t>(std::max(data_size, data.size())));
  sample.topic_id = topic;
  std::copy(block.begin(), block.end(), sample.meta_data.begin());
  sample.meta_data_length = static_cast<int32_t>(block.size());
  std::copy(data.begin(), data.end(), sample.data.begin());
  return sample;
}

// Starts a simulator with a fresh dump folder for each test. No broker is started here: the tests
// hand samples straight to the handler methods and judge them by the captured log lines and the
// files left in the folder.
class SubscriberSample : public ::testing::Test {
 protected:
  void SetUp() override {
    dump_folder = parent.path() + "/dumps";
    // The dump folder is a subfolder of the temporary one, so a file that escapes one level up
    // lands in a folder the test can list.
    ASSERT_EQ(::mkdir(dump_folder.c_str(), 0755), 0);
    std::vector<std::string> args{
        "vyxSubscriberSimulator", "-b", "rux.rr://127.0.0.1:1", "-s", "hostile", "-p", "1", "-f", dump_folder};
    // Init takes writable C strings as main does. The pointers lead into the strings of args, so
    // args must not change once they are collected. The closing null pointer is not part of the
    // count.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_TRUE(simulator.Init(static_cast<int>(args.size()), argv.data()));
  }

  std::vector<std::string> Dumps() const { return FilesIn(dump_folder); }

  // Declared first and therefore destroyed last, after the simulator that writes below it.
  TempDir parent{"vyx-sim-hostile"};
  std::string dump_folder;
  VyxSubscriberSimulator simulator;
  LogCapture capture{log4cplus::Logger::getInstance("VyxSubscriberSimulator")};
};

// One sample that must be refused, with a part of the log line that tells why. Each case should
// break a single rule, or another check could refuse the sample first and log a different reason.
struct ImageCase {
  const char* name;
  int32_t topic;
  std::vector<unsigned char> block;
  // Zero keeps the block's own size, so a metadata length of zero cannot be expressed here.
  int32_t length_override;  // used when not 0
  size_t data_size;
  const char* expected_line;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case name instead of
// the bytes of the struct.
void PrintTo(const ImageCase& c, std::ostream* os) { *os << c.name; }

class HostileImageSample : public SubscriberSample, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(HostileImageSample, IsSkippedWithoutAFile) {
  const ImageCase& c = GetParam();
  DataSample sample = MakeSample(c.topic, c.block, c.data_size);
  // Only the stated length changes. The buffer keeps its 1024 bytes, so 5000 points past its end
  // and -7 before its start.
  if (c.length_override != 0) sample.meta_data_length = c.length_override;
  simulator.HandleImageSample(sample);
  EXPECT_TRUE(capture.contains(c.expected_line)) << capture.dump();
  EXPECT_TRUE(Dumps().empty());
}

// The numbers single out one check each. 1000 x 1000 pixels of 2 bytes need 2000000 bytes where
// 1000 exist. The mismatched element size gets 1024 bytes, enough for 16 pixels even at 8 bytes
// each, so size cannot be the reason. A width of 0x80000000 is one more than a 32-bit int holds.
// The overflowing size is about 2^65 bytes, which does not fit 64 bits, so a product that wraps
// around could pass for a small image.
INSTANTIATE_TEST_SUITE_P(
    Samples, HostileImageSample,
    ::testing::Values(
        ImageCase{"segment block", 0, SegmentBlock(), 0, 64, "skipped: topic 0 is not IMAGE_3D"},
        ImageCase{"cube block under another topic", 2, CubeBlock(2, 1, 4, 4), 0, 64,
                  "skipped: topic 2 is not IMAGE_3D"},
        ImageCase{"length beyond the buffer", 1, CubeBlock(2, 1, 4, 4), 5000, 64,
                  "skipped: metadata could not be decoded"},
        ImageCase{"negative length", 1, CubeBlock(2, 1, 4, 4), -7, 64, "skipped: metadata could not be decoded"},
        ImageCase{"garbage block", 1, std::vector<unsigned char>(100, 0xAB), 0, 64,
                  "skipped: metadata could not be decoded"},
        ImageCase{"image larger than its data", 1, CubeBlock(2, 1, 1000, 1000), 0, 1000,
                  "not dumped: image of 1000 x 1000 pixels exceeds"},
        ImageCase{"element size of another type", 1, CubeBlock(1, 4, 4, 4), 0, 1024,
                  "not dumped: 1 bytes per pixel do not match data type 4"},
        ImageCase{"empty image", 1, CubeBlock(2, 1, 0, 4), 0, 64, "not usable"},
        ImageCase{"width beyond int", 1, CubeBlock(8, 4, 0x80000000u, 1), 0, 64, "not usable"},
        ImageCase{"overflowing size", 1, CubeBlock(8, 4, 0x7fffffffu, 0x7fffffffu), 0, 64, "exceeds"},
        ImageCase{"unknown data type", 1, CubeBlock(4, 9, 4, 4), 0, 64, "not dumped: unknown data type 9"}));

// The first image fills its buffer exactly, with six 2-byte values for 3 x 2 pixels. The second
// needs 16 bytes of a 64-byte buffer, so the dump has to follow the metadata and not the buffer
// size.
TEST_F(SubscriberSample, CopiedAndWrappedImagesAreDumpedExactly) {
  std::vector<unsigned char> shorts;
  // The type of the loop variable sets the element width: each value must be appended as two bytes
  // to match the block.
  for (int16_t v : {-1, 2, -300, 4, 5, 32767}) simulator::AppendLittleEndian(shorts, v);
  DataSample copied = MakeSample(1, CubeBlock(2, 1, 3, 2, "t1"), shorts.size(), shorts);
  simulator.HandleImageSample(copied);
  std::vector<unsigned char> floats;
  for (float v : {0.5f, -1.25f, 3e30f, 7.0f}) simulator::AppendLittleEndian(floats, v);
  DataSample wrapped = MakeSample(1, CubeBlock(4, 3, 2, 2, "t2"), 64, floats);
  simulator.HandleImageSample(wrapped);

  const FitsPixels first = ReadFitsPixels(dump_folder + "/t1_subscriber_dump.fits");
  EXPECT_EQ(first.width, 3);
  EXPECT_EQ(first.height, 2);
  EXPECT_EQ(first.values, (std::vector<double>{-1, 2, -300, 4, 5, 32767}));
  const FitsPixels second = ReadFitsPixels(dump_folder + "/t2_subscriber_dump.fits");
  EXPECT_EQ(second.bitpix, -32);
  // The float nearest to 3e30 is not the double nearest to it, so the expected value is widened
  // from the float.
  EXPECT_EQ(second.values, (std::vector<double>{0.5, -1.25, static_cast<double>(3e30f), 7.0}));
  EXPECT_TRUE(capture.contains("Create HUX image from sample data (2 byte/pixel signed integer)"));
  EXPECT_TRUE(capture.contains("Create HUX image from sample data (4 byte/pixel float)"));
  EXPECT_TRUE(capture.contains("COMPLETE FLAG WAS SET!"));
}

// Samples of every data type, with the extremes of its range, dumped as FITS readers expect:
// BITPIX of the element type, unsigned types with their offset, every value read back exactly.
struct DumpCase {
  uint32_t data_type;
  uint32_t bytes_per_pixel;
  std::vector<double> values;  // six
  int bitpix;
  const char* bzero;  // empty: none
};

void PrintTo(const DumpCase& c, std::ostream* os) { *os << "data type " << c.data_type; }

class DumpedSample : public SubscriberSample, public ::testing::WithParamInterface<DumpCase> {};

// Sends six values through ElementBytes, the simulator and cfitsio, and expects the same numbers
// at the end.
TEST_P(DumpedSample, ReadsBackExactly) {
  const DumpCase& c = GetParam();
  const std::vector<unsigned char> data = ElementBytes(c.values, c.data_type);
  // Checks the test's own conversion first. If a value did not survive it, a difference in the
  // dump would say nothing about the simulator.
  ASSERT_TRUE(SameValues(ElementValues(data.data(), c.data_type, c.values.size()), c.values));
  DataSample sample = MakeSample(1, CubeBlock(c.bytes_per_pixel, c.data_type, 3, 2, "t"), data.size(), data);
  simulator.HandleImageSample(sample);

  const std::string path = dump_folder + "/t_subscriber_dump.fits";
  ASSERT_EQ(Dumps().size(), 1u) << capture.dump();
  const FitsPixels dump = ReadFitsPixels(path);
  EXPECT_EQ(dump.bitpix, c.bitpix);
  // A missing keyword reads as empty text, so this also proves that signed and floating types get
  // no offset.
  EXPECT_EQ(ReadFitsKeyword(path, "BZERO"), c.bzero);
  EXPECT_EQ(dump.width, 3);
  EXPECT_EQ(dump.height, 2);
  // Plain vector comparison would fail on the NaN elements, as NaN is unequal to itself.
  EXPECT_TRUE(SameValues(dump.values, c.values));
}

// FITS stores 16 and 32-bit integers as signed, so unsigned types are shifted by BZERO: for
// UINT16, 0 is stored as -32768 and 65535 as 32767. The FLOAT32 values are all exact floats, while
// 0.1 appears only with FLOAT64, because it would change on the way through a float.
INSTANTIATE_TEST_SUITE_P(
    Types, DumpedSample,
    ::testing::Values(DumpCase{UINT8, 1, {0, 1, 127, 128, 254, 255}, 8, ""},
                      DumpCase{SINT16, 2, {-32768, -1, 0, 1, 32766, 32767}, 16, ""},
                      DumpCase{SINT32, 4, {-2147483648.0, -1, 0, 1, 2147483646, 2147483647}, 32, ""},
                      DumpCase{FLOAT32, 4, {-1.5, 0, std::nan(""), 3e30f, 0.125, 7}, -32, ""},
                      DumpCase{FLOAT64, 8, {-1e300, 0, std::nan(""), 1e-300, 0.1, 9007199254740993.0}, -64, ""},
                      DumpCase{UINT16, 2, {0, 1, 32767, 32768, 65534, 65535}, 16, "32768"},
                      DumpCase{
                          UINT32, 4, {0, 1, 2147483647, 2147483648.0, 4294967294.0, 4294967295.0}, 32, "2147483648"}));

// The expected names result from dropping leading dots and turning slashes and spaces into
// underscores: "../../outside x" becomes "_.._outside_x", and ".." leaves nothing before the
// suffix. The repeated timestamp must not overwrite the first dump, so its name gains the sample
// id 5.
TEST_F(SubscriberSample, DumpNamesStayInTheFolderAndNeverReplaceADump) {
  const std::vector<unsigned char> pixels(16, 1);
  for (const char* timestamp : {"../../outside x", "../../outside x", "/etc/passwd", ".."}) {
    DataSample sample = MakeSample(1, CubeBlock(1, 0, 4, 4, timestamp), 16, pixels, 5);
    simulator.HandleImageSample(sample);
  }
  std::vector<std::string> names = Dumps();
  // The order of a folder listing is not defined, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"_.._outside_x_5_subscriber_dump.fits", "_.._outside_x_subscriber_dump.fits",
                                      "_etc_passwd_subscriber_dump.fits", "_subscriber_dump.fits"}));
  EXPECT_EQ(FilesIn(parent.path()).size(), 0u);  // only the dump folder lies there
}

// The folder disappears after Init has accepted it, so the failure can only show when the dump
// file is created. The 2 x 2 image matches its four bytes, which leaves the folder as the only
// obstacle.
TEST_F(SubscriberSample, MissingDumpFolderIsLogged) {
  ASSERT_EQ(::rmdir(dump_folder.c_str()), 0);
  DataSample sample = MakeSample(1, CubeBlock(1, 0, 2, 2), 4, {1, 2, 3, 4});
  simulator.HandleImageSample(sample);
  EXPECT_TRUE(capture.contains("VyxSubscriberSimulator: Could not create a dump file in " + dump_folder))
      << capture.dump();
}

struct ArrayCase {
  const char* name;
  // Picks the generated data and the handler within the test; it is not passed to the simulator.
  int mode;  // 2 or 3
  std::vector<unsigned char> block;
  size_t data_size;
  const char* expected_line;
};

void PrintTo(const ArrayCase& c, std::ostream* os) { *os << c.name; }

class ArraySample : public SubscriberSample, public ::testing::WithParamInterface<ArrayCase> {};

TEST_P(ArraySample, IsReadOnlyWithinItsData) {
  const ArrayCase& c = GetParam();
  std::vector<unsigned char> data =
      c.mode == 2 ? simulator::OscilloscopeTrace(500) : simulator::MultiDimensionalArray(10, 20, 8, 42);
  // MakeSample never makes the buffer smaller than its data, so the data is cut here first.
  // Without this the 1000-byte case would keep the whole trace and its array would fit.
  data.resize(std::min(data.size(), c.data_size));
  DataSample sample = MakeSample(2, c.block, c.data_size, data);
  if (c.mode == 2) {
    simulator.HandleOscilloscopeSample(sample);
  } else {
    simulator.HandleMultiDimSample(sample);
  }
  EXPECT_TRUE(capture.contains(c.expected_line)) << capture.dump();
}

// A trace of 500 values takes 2000 bytes at 4 bytes each, so 1000 bytes hold only half. The last
// trace element looked at is 269, hence 269 values are one too few. 4294967296 is 2^32, the first
// number beyond 32 bits. 10 x 20 x 8 x 42 gives 67200 elements, or 134400 bytes at 2 bytes each,
// and 134398 is one element short. Four times 99999 multiplies to about 10^20, more than 64 bits
// hold.
INSTANTIATE_TEST_SUITE_P(
    Samples, ArraySample,
    ::testing::Values(ArrayCase{"trace", 2, ArrayBlock("500"), 2000, "Array value [255]: 1.234560"},
                      ArrayCase{"trace end", 2, ArrayBlock("500"), 2000, "Array value [269]: 26.900000"},
                      ArrayCase{"trace beyond its data", 2, ArrayBlock("500"), 1000,
                                "VyxSubscriberSimulatorOsc: sample 11 skipped: array exceeds"},
                      ArrayCase{"short trace", 2, ArrayBlock("269"), 2000, "below 270"},
                      ArrayCase{"letters", 2, ArrayBlock("abc"), 2000, "is no decimal number"},
                      ArrayCase{"no dimension", 2, ArrayBlock(""), 2000, "is no decimal number"},
                      ArrayCase{"beyond 32 bits", 2, ArrayBlock("4294967296"), 2000, "is no decimal number"},
                      ArrayCase{"cube block", 2, CubeBlock(2, 1, 4, 4), 2000, "metadata could not be decoded"},
                      ArrayCase{"array", 3, ArrayBlock("10,20,8,42"), 134400, "Array value [2][05][6][20]: 33"},
                      ArrayCase{"array middle", 3, ArrayBlock("10,20,8,42"), 134400, "Array value [1][15][4][12]: 32"},
                      ArrayCase{"array beyond its data", 3, ArrayBlock("10,20,8,42"), 134398,
                                "VyxSubscriberSimulatorMultiDim: sample 11 skipped: array exceeds"},
                      ArrayCase{"three dimensions", 3, ArrayBlock("10,20,8"), 134400, "3 array dimensions"},
                      ArrayCase{"empty parts", 3, ArrayBlock(",,,"), 134400, "is no decimal number"},
                      ArrayCase{"huge", 3, ArrayBlock("99999,99999,99999,99999"), 134400, "exceeds"}));

}  // namespace
}  // namespace test
}  // namespace vyx
