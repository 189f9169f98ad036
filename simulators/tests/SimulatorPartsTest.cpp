// Dump names, sample shape checks, the pixel encoding of FITS files and the sample-id wrap.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vyx/MetaData.pb.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <ostream>

#include "PatternImages.h"
#include "SimulatorTestSupport.h"
#include "vyx/VyxPublisherSimulator.h"
#include "vyx/simulator/DumpFile.h"
#include "vyx/simulator/FitsSampleEncoding.h"
#include "vyx/HuxHandles.h"
#include "vyx/simulator/LittleEndian.h"
#include "vyx/simulator/SampleShape.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

using simulator::DumpFileStem;
using simulator::ReserveDumpFile;

// One input and the file name stem expected from it. The stem is compared exactly, so a case fixes
// the length as well as the replacement characters.
struct StemCase {
  std::string timestamp;
  std::string stem;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StemCase. It prints the stem rather than the timestamp because some timestamps hold a newline or
// a NUL byte.
void PrintTo(const StemCase& c, std::ostream* os) { *os << "stem " << c.stem; }

class DumpFileStemTest : public ::testing::TestWithParam<StemCase> {};

TEST_P(DumpFileStemTest, KeepsOnlyPlainNameCharacters) {
  EXPECT_EQ(DumpFileStem(GetParam().timestamp), GetParam().stem);
}

// The cases show two rules at work: leading dots are dropped, and a character outside the plain
// set becomes one underscore. "../../etc/passwd" loses its first two dots, then each slash turns
// into "_", while the inner ".." stays, giving "_.._etc_passwd". Replacement goes by byte, so a
// two-byte UTF-8 letter yields two underscores. "..." ends up as an empty stem. The last case
// passes a length of 3 because a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(Timestamps, DumpFileStemTest,
                         ::testing::Values(StemCase{"2024-05-01 12:34:56.123456", "2024-05-01_12:34:56.123456"},
                                           StemCase{"../../etc/passwd", "_.._etc_passwd"},
                                           StemCase{"/abs/path", "_abs_path"}, StemCase{"...", ""},
                                           StemCase{".hidden", "hidden"}, StemCase{"a\nb\tc*?[]!$~", "a_b_c_______"},
                                           StemCase{"\xc3\xa9t\xc3\xa9", "__t__"}, StemCase{"+1:2-3", "+1:2-3"},
                                           StemCase{std::string("a\0b", 3), "a_b"}));

// The cut keeps the stem at 200 characters, which leaves room for the suffixes that
// ReserveDumpFile appends.
TEST(DumpFileStem, LongTextIsCut) { EXPECT_EQ(DumpFileStem(std::string(1000, 'x')).size(), 200u); }

// The same request is made three times without creating a file in between, so the call itself must
// leave the name taken. The fallback order is the bare stem, then the stem with the number passed
// in, then that name with a counter starting at 1.
TEST(ReserveDumpFile, NeverTakesAnExistingNameAndStaysInTheFolder) {
  TempDir parent("vyx-sim-dump");
  // The dumps go to a subfolder so that outside.txt, written later beside it, lies out of the
  // folder under test.
  const std::string folder = parent.path() + "/dumps";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string stem = DumpFileStem("2024-05-01 12:00:00.000001");
  const std::string first = ReserveDumpFile(folder, stem, 7);
  const std::string second = ReserveDumpFile(folder, stem, 7);
  const std::string third = ReserveDumpFile(folder, stem, 7);
  EXPECT_EQ(first, folder + "/2024-05-01_12:00:00.000001_subscriber_dump.fits");
  EXPECT_EQ(second, folder + "/2024-05-01_12:00:00.000001_7_subscriber_dump.fits");
  EXPECT_EQ(third, folder + "/2024-05-01_12:00:00.000001_7_1_subscriber_dump.fits");

  // A link planted under the next name is neither followed nor replaced.
  const std::string outside = parent.file("outside.txt");
  // The temporary stream closes at the end of this statement, so "keep" is on disk before the link
  // to it is used.
  std::ofstream(outside) << "keep";
  const std::string planted = folder + "/x_subscriber_dump.fits";
  ASSERT_EQ(::symlink(outside.c_str(), planted.c_str()), 0);
  // With the bare name occupied by the link, the number is used next, and a negative one appears
  // with its sign.
  EXPECT_EQ(ReserveDumpFile(folder, "x", -3), folder + "/x_-3_subscriber_dump.fits");
  std::ifstream in(outside);
  std::string text;
  in >> text;
  // Had the link been opened for writing with truncation, the target would now be empty and this
  // text with it.
  EXPECT_EQ(text, "keep");
}

TEST(ReserveDumpFile, MissingFolderGivesAnEmptyPathAndTheReason) {
  TempDir parent("vyx-sim-dump");
  // Cleared first so that a value left by an earlier call cannot pass for the reason reported by
  // ReserveDumpFile.
  errno = 0;
  EXPECT_EQ(ReserveDumpFile(parent.file("missing"), "x", 1), "");
  EXPECT_EQ(errno, ENOENT);
}

// An image description as a publisher might receive it, with the number of bytes that really came
// along. The usable flag says whether ImageShapeProblem must return an empty text.
struct ImageShapeCase {
  uint32_t bytes_per_pixel, width, height, data_type;
  size_t data_bytes;
  bool usable;
};

void PrintTo(const ImageShapeCase& c, std::ostream* os) {
  *os << c.width << "x" << c.height << " type " << c.data_type << " in " << c.data_bytes;
}

class ImageShapeTest : public ::testing::TestWithParam<ImageShapeCase> {};

// Only the presence of a problem is compared, not its wording, so messages can be reworded without
// touching these cases.
TEST_P(ImageShapeTest, AcceptsOnlyImagesWithinTheData) {
  const ImageShapeCase& c = GetParam();
  EXPECT_EQ(simulator::ImageShapeProblem(c.bytes_per_pixel, c.width, c.height, c.data_type, c.data_bytes).empty(),
            c.usable);
}

// The first pair marks the exact limit: 2 * 100 * 100 = 20000 bytes fit, 19999 are one short.
// Later cases aim at arithmetic. A width of 0x80000000 is one more than a signed 32-bit integer
// holds and is refused however much data there is. Two sides of 0x7fffffff at 8 bytes need about
// 2^65 bytes, more than 64 bits can count. 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits
// and seem to fit.
INSTANTIATE_TEST_SUITE_P(Shapes, ImageShapeTest,
                         ::testing::Values(ImageShapeCase{2, 100, 100, 1, 20000, true},
                                           ImageShapeCase{2, 100, 100, 1, 19999, false},
                                           ImageShapeCase{8, 10, 10, 4, 800, true},
                                           ImageShapeCase{1, 10, 10, 4, 800, false},  // size of another type
                                           ImageShapeCase{4, 10, 10, 9, 800, false},  // unknown data type
                                           ImageShapeCase{1, 0, 10, 0, 800, false},   // empty image
                                           ImageShapeCase{1, 0x80000000u, 1, 0, ~size_t{0}, false},
                                           ImageShapeCase{8, 0x7fffffffu, 0x7fffffffu, 4, ~size_t{0} / 2, false},
                                           ImageShapeCase{4, 65536, 65536, 6, 1u << 20, false}));

// Dimensions arrive as text and are checked against a minimum for each position. The length of the
// minimum list also sets how many dimensions are needed.
struct ArrayShapeCase {
  std::vector<std::string> dimensions;
  std::vector<uint64_t> minimum;
  size_t data_bytes;
  bool usable;
};

void PrintTo(const ArrayShapeCase& c, std::ostream* os) {
  for (const std::string& d : c.dimensions) *os << "[" << d << "]";
  *os << " in " << c.data_bytes;
}

class ArrayShapeTest : public ::testing::TestWithParam<ArrayShapeCase> {};

TEST_P(ArrayShapeTest, AcceptsOnlyDecimalDimensionsWithinTheData) {
  const ArrayShapeCase& c = GetParam();
  std::vector<uint64_t> sizes;
  // The 2 is the size of one element in bytes, so the byte counts in the cases are twice the
  // product of the dimensions.
  const std::string problem = simulator::ArrayShapeProblem(c.dimensions, c.minimum, 2, c.data_bytes, &sizes);
  EXPECT_EQ(problem.empty(), c.usable) << problem;
  if (c.usable) {
    // Extra dimensions are not returned: the case with a fifth entry "9" still yields four sizes.
    EXPECT_EQ(sizes.size(), c.minimum.size());
  }
}

// 10 * 20 * 8 * 42 = 67200 elements of 2 bytes need 134400 bytes, so 134399 fails. The fifth
// dimension "9" is left out of that product, or the second case would need nine times the data.
// "2" fails because the first minimum is 3. "+20", "1e3" and an empty text fail because a
// dimension must be digits alone. Four sides of 2147483647 multiply to about 2^124, so the product
// has to be guarded against overflow even when the data limit is the largest size_t.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ArrayShapeTest,
    ::testing::Values(ArrayShapeCase{{"10", "20", "8", "42"}, {3, 16, 7, 41}, 134400, true},
                      ArrayShapeCase{{"10", "20", "8", "42", "9"}, {3, 16, 7, 41}, 134400, true},
                      ArrayShapeCase{{"10", "20", "8", "42"}, {3, 16, 7, 41}, 134399, false},
                      ArrayShapeCase{{"10", "20", "8"}, {3, 16, 7, 41}, 134400, false},
                      ArrayShapeCase{{"2", "20", "8", "42"}, {3, 16, 7, 41}, 134400, false},
                      ArrayShapeCase{{"10", "", "8", "42"}, {3, 16, 7, 41}, 134400, false},
                      ArrayShapeCase{{"10", "+20", "8", "42"}, {3, 16, 7, 41}, 134400, false},
                      ArrayShapeCase{{"1e3"}, {270}, 100000, false}, ArrayShapeCase{{"-500"}, {270}, 100000, false},
                      ArrayShapeCase{{"4294967296"}, {270}, ~size_t{0}, false},
                      ArrayShapeCase{
                          {"2147483647", "2147483647", "2147483647", "2147483647"}, {3, 16, 7, 41}, ~size_t{0}, false},
                      ArrayShapeCase{{"500"}, {270}, 1000, true}));

// The encoding of each kind of FITS file, read through the image library as the publisher does:
// every physical value (NaN for an undefined pixel) arrives unchanged, in the smallest type that
// holds it.
struct EncodingCase {
  int bitpix;
  // Physical value = bzero + bscale * stored value. With 16 bits and a bzero of 32768, the stored
  // range -32768..32767 becomes 0..65535.
  double bzero;
  double bscale;
  bool blank;  // two pixels undefined
  int bytes_per_pixel;
  uint32_t data_type;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
  *os << std::setprecision(12) << "BITPIX " << c.bitpix << " BZERO " << c.bzero << " BSCALE " << c.bscale
      << (c.blank ? " BLANK" : "");
}

class FitsEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(FitsEncodingTest, ElementTypeHoldsEveryPhysicalValue) {
  const EncodingCase& c = GetParam();
  TempDir dir("vyx-sim-enc");
  // The pattern's values are the stored ones; the file gives them scaled.
  FitsImage image = simulator::PatternImage({c.bitpix, 0.0}, 7, 5);
  image.bzero = c.bzero;
  image.bscale = c.bscale;
  // The image carries physical values from here on, matching the bzero and bscale set above.
  for (double& v : image.values) v = c.bzero + c.bscale * v;
  if (c.blank) {
    image.hasBlank = true;
    // FITS stores 8-bit pixels unsigned, so -1 cannot occur there and 255 marks the undefined ones
    // instead.
    image.blank = c.bitpix == 8 ? 255 : -1;
    image.blankPixels = {3, 17};
  }
  const std::string path = dir.file("a.fits");
  WriteFitsImage(path, image);

  hux_init(HUX_INIT_DEFAULT);
  HuxImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  HuxPropertyListPtr header(hux_propertylist_load(path.c_str(), 0));
  ASSERT_TRUE(loaded && header);
  const simulator::FileEncoding file = simulator::EncodingOf(header.get(), loaded.get());
  EXPECT_EQ(file.refusal, "");
  EXPECT_EQ(file.encoding.bytes_per_pixel, c.bytes_per_pixel);
  EXPECT_EQ(file.encoding.data_type, c.data_type);

  std::vector<unsigned char> bytes;
  simulator::AppendPixels(loaded.get(), file.encoding, bytes);
  // The expected values come from a separate read through cfitsio, so an error in the image
  // library's read or in AppendPixels cannot cancel itself out.
  const std::vector<double> physical = ReadFitsPixels(path).values;
  // This must stop the test on a mismatch, because ElementValues below reads physical.size()
  // elements without knowing how long the buffer is. For 35 pixels of 2 bytes it asks for 70.
  ASSERT_EQ(bytes.size(), physical.size() * static_cast<size_t>(c.bytes_per_pixel));
  std::vector<double> expected = physical;
  if (file.encoding.data_type == FLOAT32) {
    // Rounded the same way as the published floats, so that a value without an exact float form is
    // not reported as a difference.
    for (double& v : expected) v = static_cast<float>(v);
  }
  EXPECT_TRUE(SameValues(ElementValues(bytes.data(), file.encoding.data_type, physical.size()), expected));
  // Proves that the undefined pixels reached the file. Without it, both reads could agree on a
  // file that has none.
  EXPECT_EQ(std::count_if(physical.begin(), physical.end(), [](double v) { return std::isnan(v); }), c.blank ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FitsEncodingTest,
    ::testing::Values(EncodingCase{8, 0, 1, false, 1, UINT8}, EncodingCase{16, 0, 1, false, 2, SINT16},
                      EncodingCase{32, 0, 1, false, 4, SINT32}, EncodingCase{-32, 0, 1, false, 4, FLOAT32},
                      EncodingCase{-64, 0, 1, false, 8, FLOAT64},
                      EncodingCase{8, -128, 1, false, 2, SINT16},           // signed bytes
                      EncodingCase{16, 32768, 1, false, 2, UINT16},         // unsigned 16-bit camera
                      EncodingCase{32, 2147483648.0, 1, false, 4, UINT32},  // unsigned 32-bit
                      EncodingCase{16, 0, 2, false, 4, SINT32},             // scaled beyond 16 bits
                      EncodingCase{8, 1000, 1, false, 2, SINT16},           // offset beyond a byte
                      EncodingCase{16, 10, 0.5, false, 4, FLOAT32},         // scaled: real values
                      EncodingCase{8, 0, 1, true, 4, FLOAT32},              // undefined pixels need NaN
                      EncodingCase{8, -128, 1, true, 4, FLOAT32}, EncodingCase{16, 0, 1, true, 4, FLOAT32},
                      EncodingCase{16, 32768, 1, true, 4, FLOAT32}, EncodingCase{32, 0, 1, true, 8, FLOAT64},
                      EncodingCase{32, 2147483648.0, 1, true, 8, FLOAT64},
                      EncodingCase{64, 0, 1, false, 8, FLOAT64}));  // values within 2^53

// A BITPIX 64 file reads as doubles: values beyond 2^53 arrive rounded, so the file is refused;
// the same file with values within 2^53 is not.
TEST(FitsEncoding, Bitpix64BeyondDoubleIntegersIsRefused) {
  TempDir dir("vyx-sim-enc");
  // Writes two pixels, a harmless 1 and the value under test, so one pixel out of range is enough
  // to refuse the file.
  const auto write = [&](const std::string& name, int64_t value) {
    const std::string path = dir.file(name);
    WriteFitsInt64Image(path, {2, 1}, {1, value});
    return path;
  };
  hux_init(HUX_INIT_DEFAULT);
  // -(2^53) is refused although a double holds it exactly: -(2^53) - 1 rounds to the same double,
  // so after loading the two cannot be told apart. The largest magnitude accepted is therefore
  // 2^53 - 1.
  for (const auto& [value, refused] :
       {std::pair<int64_t, bool>{(int64_t{1} << 62) + 1, true}, std::pair<int64_t, bool>{-(int64_t{1} << 53), true},
        std::pair<int64_t, bool>{(int64_t{1} << 53) - 1, false}}) {
    SCOPED_TRACE(value);
    // Each pass reuses the same name, so the writer has to replace the file of the pass before.
    const std::string path = write("big.fits", value);
    HuxImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
    HuxPropertyListPtr header(hux_propertylist_load(path.c_str(), 0));
    ASSERT_TRUE(loaded && header);
    const simulator::FileEncoding file = simulator::EncodingOf(header.get(), loaded.get());
    // The type is filled in for a refused file too, so a caller has to look at the refusal and not
    // at the encoding.
    EXPECT_EQ(file.encoding.data_type, static_cast<uint32_t>(FLOAT64));
    EXPECT_EQ(file.refusal.find("beyond 2^53") != std::string::npos, refused) << file.refusal;
  }
}

// Ids run from 0 to 2147483646, one below the largest signed 32-bit value, so the step to the next
// id never overflows an int.
TEST(SampleId, WrapsAfterTheLargestIdToZero) {
  EXPECT_EQ(VyxPublisherSimulator::NextSampleId(0), 1);
  EXPECT_EQ(VyxPublisherSimulator::NextSampleId(2147483645), 2147483646);
  EXPECT_EQ(VyxPublisherSimulator::NextSampleId(2147483646), 0);
}

}  // namespace
}  // namespace test
}  // namespace vyx
