// Image load and save. Input files are written by the test writer straight through cfitsio.
#include "HuxTestSupport.hpp"

#include <vyx/testsupport/FitsTestWriter.h>
#include <vyx/testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

using namespace huxtest;
using vyx::test::FitsCard;
using vyx::test::FitsCompression;
using vyx::test::FitsData;
using vyx::test::FitsHeader;
using vyx::test::FitsImage;
using vyx::test::FitsTestWriter;

namespace {

// Checks reading and writing of FITS files from both sides. Input files come from the test writer
// or are assembled byte by byte, are loaded through the hux functions, and are compared with the
// values that went in; saved files are loaded again and their headers inspected. The fixture
// clears the sticky error state before each test and owns the temporary folder. Parameterised
// fixtures derived from it cover the pixel layouts. HDU 0 is the primary one and extensions count
// from 1, while pixel coordinates start at 1 and planes, rows and array elements at 0.
class FitsIoTest : public ::testing::Test {
 protected:
  void SetUp() override { hux_error_reset(); }
  // Writes bytes as they stand (hostile files) and gives the path.
  std::string writeBytes(const std::string& bytes) {
    // The name is fixed, so a second call in the same test replaces the first file. A test has to
    // finish with one file before writing the next.
    const std::string path = dir.file("bytes.fits");
    vyx::test::WriteFitsBytes(path, bytes);
    return path;
  }
  // gtest builds a new fixture object for every test, so file names need to be unique only within
  // one test.
  vyx::test::TempDir dir{"hux-fits"};
};

// One pixel layout and the type it should load as. In FITS a physical value is bzero + bscale *
// stored, and a negative bitpix means floating-point data.
struct BitpixCase {
  int bitpix;
  double bzero;
  double bscale;
  std::vector<double> values;  // physical values of a 2 x 1 image (or 3 x 1)
  hux_type type;               // type the loader keeps
};

// Joins the file fixture with gtest's parameter interface, so the tests have both dir and
// GetParam().
class BitpixTest : public FitsIoTest, public ::testing::WithParamInterface<BitpixCase> {};

TEST_P(BitpixTest, LoadsPhysicalValuesInTheFilesType) {
  const BitpixCase& c = GetParam();
  FitsImage image;
  image.bitpix = c.bitpix;
  image.bzero = c.bzero;
  image.bscale = c.bscale;
  // The width follows from the number of values, so cases may have two or three pixels.
  image.axes = {static_cast<long long>(c.values.size()), 1};
  image.values = c.values;
  const std::string path = dir.file("bitpix.fits");
  vyx::test::WriteFitsImage(path, image);

  // HUX_TYPE_UNSPECIFIED leaves the choice of pixel type to the loader; c.type is the type it
  // should pick.
  ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  ASSERT_NE(loaded, nullptr) << hux_error_get_message();
  EXPECT_EQ(hux_image_get_type(loaded.get()), c.type);
  EXPECT_EQ(pixels(loaded.get()), c.values);
  EXPECT_EQ(hux_image_count_rejected(loaded.get()), 0);

  // Asking for double must not change any value, which also shows that the type chosen above lost
  // nothing.
  ImagePtr asDouble(hux_image_load(path.c_str(), HUX_TYPE_DOUBLE, 0, 0));
  ASSERT_NE(asDouble, nullptr);
  EXPECT_EQ(pixels(asDouble.get()), c.values);
}

// The cases sit at the ends of each range. With an offset of 32768, 65535 is stored as 32767 and
// still fits an int. With an offset of 10 and a scale of 0.5, 10.5 is stored as 1 and -5 as -30,
// so the image becomes float. Unsigned 32-bit values reach 4294967295, beyond int, and load as
// double. The 64-bit case uses plus and minus 2^53, up to which a double holds every integer.
INSTANTIATE_TEST_SUITE_P(EveryBitpix, BitpixTest,
                         ::testing::Values(BitpixCase{8, 0, 1, {0, 255, 17}, HUX_TYPE_INT},
                                           BitpixCase{8, -128, 1, {-128, 127}, HUX_TYPE_INT},
                                           BitpixCase{16, 0, 1, {-32768, 32767}, HUX_TYPE_INT},
                                           BitpixCase{16, 32768, 1, {0, 65535, 40000}, HUX_TYPE_INT},
                                           BitpixCase{16, 10, 0.5, {10, 10.5, -5}, HUX_TYPE_FLOAT},
                                           BitpixCase{32, 0, 1, {INT_MIN, INT_MAX}, HUX_TYPE_INT},
                                           BitpixCase{32, 2147483648.0, 1, {0, 4294967295.0}, HUX_TYPE_DOUBLE},
                                           BitpixCase{
                                               64, 0, 1, {-9007199254740992.0, 9007199254740992.0}, HUX_TYPE_DOUBLE},
                                           BitpixCase{-32, 0, 1, {1.5, -3.25, 0x1p100}, HUX_TYPE_FLOAT},
                                           BitpixCase{-32, 100, 2, {100, 102, 110}, HUX_TYPE_FLOAT},
                                           BitpixCase{-64, 0, 1, {1e300, -1e-300, 0.1}, HUX_TYPE_DOUBLE}));

// BITPIX 64 values whose integer BZERO (and BSCALE) bring them into range: each physical value is
// the exact stored * BSCALE + BZERO, rounded once to the pixel type; BLANK applies to the stored
// value.
struct ExactCase {
  const char* name;
  // Kept as text because a number such as 1152921504606846977 would already be rounded if it
  // passed through a double.
  std::vector<std::string> cards;  // BZERO, BSCALE, BLANK as written
  // The integers as they lie in the file, before scale and offset.
  std::vector<int64_t> stored;
  std::vector<double> physical;  // NaN: undefined
};

// gtest finds this overload by argument-dependent lookup and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }

class ScaledLongTest : public FitsIoTest, public ::testing::WithParamInterface<ExactCase> {};

TEST_P(ScaledLongTest, LoadsEachPhysicalValueRoundedOnce) {
  const ExactCase& c = GetParam();
  const std::string path = dir.file("long.fits");
  // Writes the stored integers directly, so the input does not depend on the writer inverting the
  // scaling.
  vyx::test::WriteFitsInt64Image(path, {static_cast<long long>(c.stored.size()), 1}, c.stored, c.cards);
  for (hux_type type : {HUX_TYPE_UNSPECIFIED, HUX_TYPE_DOUBLE, HUX_TYPE_FLOAT, HUX_TYPE_INT}) {
    SCOPED_TRACE(static_cast<int>(type));
    ImagePtr loaded(hux_image_load(path.c_str(), type, 0, 0));
    ASSERT_NE(loaded, nullptr) << hux_error_get_message();
    // Data with BITPIX 64 loads as double when no type is requested.
    EXPECT_EQ(hux_image_get_type(loaded.get()), type == HUX_TYPE_UNSPECIFIED ? HUX_TYPE_DOUBLE : type);
    for (size_t i = 0; i < c.physical.size(); ++i) {
      const hux_size x = static_cast<hux_size>(i) + 1;
      const bool undefined = std::isnan(c.physical[i]);
      EXPECT_EQ(hux_image_is_rejected(loaded.get(), x, 1), undefined ? 1 : 0) << "pixel " << i;
      // The value under a rejected pixel is not part of this check; only its mark is.
      if (undefined) continue;
      // The expectation follows the requested type. For example 4294967296 stays as it is in float
      // and double, but is clamped to INT_MAX as an int.
      const double expected =
          type == HUX_TYPE_FLOAT ? static_cast<double>(static_cast<float>(c.physical[i]))
          : type == HUX_TYPE_INT ? std::clamp(c.physical[i], static_cast<double>(INT_MIN), static_cast<double>(INT_MAX))
                                 : c.physical[i];
      EXPECT_EQ(pixel(loaded.get(), x, 1), expected) << "pixel " << i;
    }
  }
}

// With the offset 2^63 of the unsigned convention, this stored value stands for physical 0.
const int64_t kMin = std::numeric_limits<int64_t>::min();
// Doubles near 2^60 are 256 apart, so small differences around this value survive only in integer
// arithmetic.
const int64_t k2p60 = int64_t{1} << 60;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// In each case, converting the stored value to double before adding the offset would lose digits.
// 2^60 + 12345 with offset -2^60 must give 12345. The offset 2^60 + 1 is itself no double, yet
// -2^60 + 4 must give 5. With scale 2 and offset 2^62, -2^61 + 3 gives 6. BLANK equals the stored
// minimum plus 5, so only that pixel is undefined, although its physical value would be 5. The
// stored -1 in the first case gives 2^63 - 1, which rounds to 2^63.
INSTANTIATE_TEST_SUITE_P(
    Files, ScaledLongTest,
    ::testing::Values(ExactCase{"UnsignedViaBzero",
                                {FitsCard("BZERO", "9223372036854775808")},
                                {kMin, kMin + 1, kMin + 500, kMin + 999, kMin + 1000, -1, 0, kMin + 4294967296},
                                {0, 1, 500, 999, 1000, 9223372036854775807.0, 9223372036854775808.0, 4294967296.0}},
                      ExactCase{"NearTwoToTheSixtyLessItsOffset",
                                {FitsCard("BZERO", "-1152921504606846976")},
                                {k2p60, k2p60 + 1, k2p60 + 12345, k2p60 - 7},
                                {0, 1, 12345, -7}},
                      ExactCase{"OddOffsetBeyondDoubles",
                                {FitsCard("BZERO", "1152921504606846977")},
                                {-k2p60, -k2p60 + 4, -k2p60 - 2},
                                {1, 5, -1}},
                      ExactCase{"IntegerScale",
                                {FitsCard("BZERO", "4611686018427387904"), FitsCard("BSCALE", "2")},
                                {-(int64_t{1} << 61), -(int64_t{1} << 61) + 3, -(int64_t{1} << 61) - 5},
                                {0, 6, -10}},
                      ExactCase{"Blank",
                                {FitsCard("BZERO", "9223372036854775808"), FitsCard("BLANK", "-9223372036854775803")},
                                {kMin, kMin + 5, kMin + 6},
                                {0, kNaN, 6}},
                      // 2^53 + 1 lies halfway between two doubles: rounded to the even one, 2^53.
                      ExactCase{"BeyondTwoToTheFiftyThreeRoundedOnce",
                                {FitsCard("BZERO", "9223372036854775808")},
                                {kMin + (int64_t{1} << 53) + 1, kMin + (int64_t{1} << 53) + 3},
                                {9007199254740992.0, 9007199254740996.0}}),
    [](const ::testing::TestParamInfo<ExactCase>& param_info) { return param_info.param.name; });

TEST_F(FitsIoTest, RequestedTypeConvertsAndBlankPixelsAreRejected) {
  FitsImage image;
  image.bitpix = 16;
  image.axes = {3, 1};
  image.values = {1, 2, 3};
  image.hasBlank = true;
  image.blank = -999;
  // These are zero-based positions in the data, so 1 is the pixel at x = 2.
  image.blankPixels = {1};
  const std::string path = dir.file("blank.fits");
  vyx::test::WriteFitsImage(path, image);
  ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_FLOAT, 0, 0));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(hux_image_get_type(loaded.get()), HUX_TYPE_FLOAT);
  EXPECT_EQ(hux_image_is_rejected(loaded.get(), 2, 1), 1);
  // A floating-point image holds NaN under the rejected pixel.
  EXPECT_TRUE(std::isnan(pixel(loaded.get(), 2, 1)));
  EXPECT_EQ(pixel(loaded.get(), 3, 1), 3.0);
  ImagePtr asInt(hux_image_load(path.c_str(), HUX_TYPE_INT, 0, 0));
  EXPECT_EQ(hux_image_is_rejected(asInt.get(), 2, 1), 1);
  // An int has no NaN, so the rejected pixel holds 0 and only the mark tells it from a real zero.
  EXPECT_EQ(pixel(asInt.get(), 2, 1), 0.0);
}

TEST_F(FitsIoTest, PlanesAndExtensionsOfPlainAndCompressedCubes) {
  FitsImage cube;
  cube.bitpix = 16;
  // Three columns, two rows and four planes: each plane has 6 of the 24 values.
  cube.axes = {3, 2, 4};
  cube.values = vyx::test::Ramp(24, 0, 1);
  FitsImage compressed = cube;
  compressed.bitpix = -32;
  compressed.compression = FitsCompression::Gzip;
  compressed.values = vyx::test::Ramp(24, 0.5, 0.25);
  const std::string path = dir.file("cubes.fits");
  // The first image becomes the primary HDU and the second one extension 1.
  FitsTestWriter(path).addImage(cube).addImage(compressed).close();

  // The primary HDU is not counted.
  EXPECT_EQ(hux_fits_count_extensions(path.c_str()), 1);
  ImagePtr plane(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 2, 0));
  ASSERT_NE(plane, nullptr);
  // Plane 2 starts after 2 * 6 = 12 values, so it holds 12 to 17.
  EXPECT_EQ(pixels(plane.get()), vyx::test::Ramp(6, 12, 1));
  ImagePtr packed(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 3, 1));
  ASSERT_NE(packed, nullptr) << hux_error_get_message();
  EXPECT_EQ(hux_image_get_type(packed.get()), HUX_TYPE_FLOAT);
  // Plane 3 starts at value 18, that is at 0.5 + 18 * 0.25 = 5.
  EXPECT_EQ(pixels(packed.get()), vyx::test::Ramp(6, 0.5 + 18 * 0.25, 0.25));

  // Planes run from 0 to 3, so 4 is just past the end. A missing plane and a missing HDU are told
  // apart by their error codes.
  EXPECT_EQ(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 4, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ACCESS_OUT_OF_RANGE);
  EXPECT_EQ(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 2), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);
}

TEST_F(FitsIoTest, CompressedIntegerImageLoads) {
  FitsImage image;
  image.bitpix = 16;
  // The offset makes the 16-bit data unsigned. Values from 60000 upwards would not fit a signed
  // 16-bit integer without it.
  image.bzero = 32768;
  image.axes = {5, 4};
  image.values = vyx::test::Ramp(20, 60000, 100);
  // 0 is the other end of the unsigned range and is stored as -32768, next to a neighbour stored
  // as 29000.
  image.values.back() = 0;
  image.compression = FitsCompression::Rice;
  const std::string path = dir.file("rice.fits");
  vyx::test::WriteFitsImage(path, image);
  // FITS keeps a compressed image in a binary table extension, which cannot be the primary HDU, so
  // the image is loaded from extension 1.
  ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 1));
  ASSERT_NE(loaded, nullptr) << hux_error_get_message();
  EXPECT_EQ(hux_image_get_type(loaded.get()), HUX_TYPE_INT);
  EXPECT_EQ(pixels(loaded.get()), image.values);
}

TEST_F(FitsIoTest, HdusWithoutImagesAndBadFilesFail) {
  vyx::test::FitsTable table;
  table.rows = 1;
  table.columns = {{"A", "1J", "", {1}, {}}};
  const std::string path = dir.file("table.fits");
  FitsTestWriter(path).addTable(table).close();
  EXPECT_EQ(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);  // header-only primary
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);
  // This HDU exists but holds a table, which gives another error than an HDU without data.
  EXPECT_EQ(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 1), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);

  EXPECT_EQ(hux_image_load(dir.file("missing.fits").c_str(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_FILE_NOT_FOUND);
  // A file that cannot be opened gives -1, since 0 is a valid count for a file with only a primary
  // HDU.
  EXPECT_EQ(hux_fits_count_extensions(dir.file("missing.fits").c_str()), -1);
  const std::string text = dir.write("text.fits", "this is not a FITS file");
  EXPECT_EQ(hux_image_load(text.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  // Only the null result is checked for a folder, not the error code.
  EXPECT_EQ(hux_image_load(dir.path().c_str(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);  // a folder
}

TEST_F(FitsIoTest, PathsAreTakenLiterally) {
  FitsImage image;
  image.axes = {2, 2};
  image.values = {1, 2, 3, 4};
  // Extended file-name syntax would read "[1]" as an HDU selector and "!" as "overwrite".
  const std::string path = dir.file("plain[1].fits");
  vyx::test::WriteFitsImage(path, image);
  ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  ASSERT_NE(loaded, nullptr) << hux_error_get_message();
  // The brackets belong to the file name, and no file of this name exists.
  EXPECT_EQ(hux_image_load((dir.file("plain") + ".fits[0]").c_str(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);
  const std::string bang = dir.file("!new.fits");
  ASSERT_EQ(hux_image_save(loaded.get(), bang.c_str(), HUX_TYPE_UNSPECIFIED, nullptr, HUX_IO_CREATE), HUX_ERROR_NONE);
  // The exclamation mark has to be part of the name on disk; finding new.fits instead would mean
  // that it had been interpreted.
  EXPECT_TRUE(std::ifstream(bang).good());
  EXPECT_FALSE(std::ifstream(dir.file("new.fits")).good());
}

TEST_F(FitsIoTest, SaveThenLoadKeepsPixelsForEachType) {
  for (hux_type type : {HUX_TYPE_INT, HUX_TYPE_FLOAT, HUX_TYPE_DOUBLE}) {
    ImagePtr image = positionImage(4, 3, type);
    // This value needs more than 16 bits and a sign, and is exact in all three types, float
    // included.
    hux_image_set(image.get(), 1, 1, -123456.0);
    const std::string path = dir.file("saved.fits");
    // Every round saves to the same path, so from the second type on the save also replaces an
    // existing file.
    ASSERT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_UNSPECIFIED, nullptr, HUX_IO_CREATE), HUX_ERROR_NONE);
    ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(hux_image_get_type(loaded.get()), type);
    EXPECT_EQ(pixels(loaded.get()), pixels(image.get()));
  }
}

TEST_F(FitsIoTest, SaveTypeChoosesBitpix) {
  // Unsigned types: BITPIX with the offset of FITS's unsigned convention, every value back exactly.
  const struct {
    // The offset is half the unsigned range: 65535 is stored as 65535 - 32768 = 32767, and 0 as
    // -32768.
    hux_type type;
    int bitpix;
    double bzero;
    std::vector<double> values;
  } unsigned_types[] = {{HUX_TYPE_USHORT, 16, 32768.0, {65535, 0, 40000}},
                        {HUX_TYPE_UINT, 32, 2147483648.0, {4294967295.0, 0, 2147483648.0}}};
  for (const auto& c : unsigned_types) {
    SCOPED_TRACE(c.bitpix);
    // The pixels are double in memory, so the type in the file comes from the save argument and
    // not from the image.
    ImagePtr image(hux_image_new(3, 1, HUX_TYPE_DOUBLE));
    for (int x = 1; x <= 3; ++x) hux_image_set(image.get(), x, 1, c.values[static_cast<size_t>(x - 1)]);
    const std::string path = dir.file("unsigned.fits");
    ASSERT_EQ(hux_image_save(image.get(), path.c_str(), c.type, nullptr, HUX_IO_CREATE), HUX_ERROR_NONE);
    ListPtr header(hux_propertylist_load(path.c_str(), 0));
    EXPECT_EQ(hux_propertylist_get_int(header.get(), "BITPIX"), c.bitpix);
    EXPECT_EQ(hux_propertylist_get_double(header.get(), "BZERO"), c.bzero);
    ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
    // 4294967295 survives only if the loader applies the offset in a type wider than int.
    EXPECT_EQ(pixels(loaded.get()), c.values);
  }

  // The second pixel is never set and keeps the 0 of a new image, which is the 0 expected further
  // down.
  ImagePtr image(hux_image_new(3, 1, HUX_TYPE_DOUBLE));
  hux_image_set(image.get(), 1, 1, 65535);
  hux_image_set(image.get(), 3, 1, 40000);
  const std::string path = dir.file("ushort.fits");
  ASSERT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_USHORT, nullptr, HUX_IO_CREATE), HUX_ERROR_NONE);

  // Values that do not fit the requested BITPIX fail and leave the existing file alone.
  hux_image_set(image.get(), 1, 1, 300);
  // 300 and 40000 both exceed 255, the largest unsigned byte.
  EXPECT_NE(hux_image_save(image.get(), path.c_str(), HUX_TYPE_UCHAR, nullptr, HUX_IO_CREATE), HUX_ERROR_NONE);
  ImagePtr again(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  // The first pixel is 65535 again and not 300, so the failed save did not touch the file.
  EXPECT_EQ(pixels(again.get()), (std::vector<double>{65535, 0, 40000}));
  // A string type is known to the library but cannot describe pixels.
  EXPECT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_STRING, nullptr, HUX_IO_CREATE), HUX_ERROR_INVALID_TYPE);
}

TEST_F(FitsIoTest, SaveReplacesTheFileAndSkipsStructuralKeywords) {
  const std::string path = dir.file("replace.fits");
  FitsImage old;
  old.axes = {2, 2};
  old.values = {1, 2, 3, 4};
  // Three HDUs, so that a save which only rewrote the primary one would leave extensions behind.
  FitsTestWriter(path).addImage(old).addImage(old).addImage(old).close();
  ASSERT_EQ(hux_fits_count_extensions(path.c_str()), 2);

  // The first five entries contradict the 3 x 2 int image saved below or describe the file's
  // structure. They must give way to what the image itself requires, while the remaining ones are
  // carried over.
  ListPtr header(hux_propertylist_new());
  hux_propertylist_append_int(header.get(), "BITPIX", -32);
  hux_propertylist_append_int(header.get(), "NAXIS", 3);
  hux_propertylist_append_int(header.get(), "NAXIS1", 999);
  hux_propertylist_append_double(header.get(), "BZERO", 5.0);
  hux_propertylist_append_bool(header.get(), "EXTEND", 1);
  hux_propertylist_append_string(header.get(), "OBJECT", "NGC 1");
  hux_propertylist_append_double(header.get(), "EXPTIME", 1.5);
  hux_propertylist_set_comment(header.get(), "EXPTIME", "seconds");
  hux_propertylist_append_string(header.get(), "HISTORY", "made by a test");
  ImagePtr image = positionImage(3, 2, HUX_TYPE_INT);
  ASSERT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_UNSPECIFIED, header.get(), HUX_IO_CREATE),
            HUX_ERROR_NONE);

  // Creating replaces the whole file, so the two old extensions are gone.
  EXPECT_EQ(hux_fits_count_extensions(path.c_str()), 0);
  ListPtr saved(hux_propertylist_load(path.c_str(), 0));
  ASSERT_NE(saved, nullptr);
  // The structure comes from the image: 32-bit integers, two axes, three columns.
  EXPECT_EQ(hux_propertylist_get_int(saved.get(), "BITPIX"), 32);
  EXPECT_EQ(hux_propertylist_get_int(saved.get(), "NAXIS"), 2);
  EXPECT_EQ(hux_propertylist_get_int(saved.get(), "NAXIS1"), 3);
  // A BZERO of 5 copied into the file would shift every pixel on loading, which the pixel
  // comparison at the end would also notice.
  EXPECT_FALSE(hux_propertylist_has(saved.get(), "BZERO"));
  EXPECT_STREQ(hux_propertylist_get_string(saved.get(), "OBJECT"), "NGC 1");
  EXPECT_EQ(hux_propertylist_get_double(saved.get(), "EXPTIME"), 1.5);
  EXPECT_STREQ(hux_propertylist_get_comment(saved.get(), "EXPTIME"), "seconds");
  EXPECT_STREQ(hux_propertylist_get_string(saved.get(), "HISTORY"), "made by a test");
  ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  EXPECT_EQ(pixels(loaded.get()), pixels(image.get()));
}

TEST_F(FitsIoTest, ExtendAppendsAndBadTargetsFail) {
  const std::string path = dir.file("extend.fits");
  ImagePtr image = positionImage(2, 2, HUX_TYPE_FLOAT);
  // Extending needs a file that already exists; it does not create one.
  EXPECT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_UNSPECIFIED, nullptr, HUX_IO_EXTEND),
            HUX_ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_UNSPECIFIED, nullptr, HUX_IO_CREATE), HUX_ERROR_NONE);
  // The float image is appended as double, so the new HDU's type can be told from that of the
  // primary one.
  ASSERT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_DOUBLE, nullptr, HUX_IO_EXTEND), HUX_ERROR_NONE);
  EXPECT_EQ(hux_fits_count_extensions(path.c_str()), 1);
  ImagePtr second(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 1));
  EXPECT_EQ(hux_image_get_type(second.get()), HUX_TYPE_DOUBLE);
  // Every float is exact as a double, so widening leaves the pixels equal.
  EXPECT_EQ(pixels(second.get()), pixels(image.get()));

  EXPECT_EQ(hux_image_save(image.get(), dir.file("no/such/folder.fits").c_str(), HUX_TYPE_UNSPECIFIED, nullptr,
                           HUX_IO_CREATE),
            HUX_ERROR_FILE_NOT_CREATED);
  // The path is valid here, so the unknown mode alone causes the failure.
  EXPECT_EQ(hux_image_save(image.get(), path.c_str(), HUX_TYPE_UNSPECIFIED, nullptr, 77), HUX_ERROR_UNSUPPORTED_MODE);
}

TEST_F(FitsIoTest, VectorsAndTables) {
  FitsImage vector;
  vector.bitpix = -64;
  // A single axis makes this a vector and not an image.
  vector.axes = {4};
  vector.values = {0.5, 1.5, 2.5, 3.5};
  vyx::test::FitsTable table;
  table.rows = 3;
  table.extname = "EVENTS";
  // Each column gives its name, FITS format, unit, numbers and strings. In the format, D is
  // double, E float, J a 32-bit and K a 64-bit integer, and A text. 2E puts two floats in each
  // cell, so three rows need six numbers.
  table.columns = {{"TIME", "1D", "s", {0.5, 1.5, 2.5}, {}},
                   {"CHANNEL", "1J", "", {1, -2, 3}, {}},
                   {"PAIR", "2E", "", {1, 2, 3, 4, 5, 6}, {}},
                   {"NAME", "8A", "", {}, {"alpha", "beta", "c"}},
                   {"BIG", "1K", "", {1e15, 2, 3}, {}}};
  const std::string path = dir.file("mixed.fits");
  FitsTestWriter(path).addImage(vector).addTable(table).close();

  hux_vector* loaded = hux_vector_load(path.c_str(), 0);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(hux_vector_get_size(loaded), 4);
  EXPECT_EQ(hux_vector_get(loaded, 3), 3.5);
  hux_vector_delete(loaded);
  // Extension 1 is a table and cannot be read as a vector.
  EXPECT_EQ(hux_vector_load(path.c_str(), 1), nullptr);

  hux_table* events = hux_table_load(path.c_str(), 1, 0);
  ASSERT_NE(events, nullptr) << hux_error_get_message();
  EXPECT_EQ(hux_table_get_nrow(events), 3);
  EXPECT_EQ(hux_table_get_ncol(events), 5);
  EXPECT_STREQ(hux_table_get_column_name(events, 1), "CHANNEL");
  EXPECT_STREQ(hux_table_get_column_unit(events, "TIME"), "s");
  EXPECT_EQ(hux_table_get_column_type(events, "TIME"), HUX_TYPE_DOUBLE);
  EXPECT_EQ(hux_table_get_column_type(events, "CHANNEL"), HUX_TYPE_INT);
  // 64-bit columns keep a 64-bit type of their own instead of becoming int or double.
  EXPECT_EQ(hux_table_get_column_type(events, "BIG"), HUX_TYPE_LONG_LONG);
  EXPECT_EQ(hux_table_get_double(events, "TIME", 2, nullptr), 2.5);
  EXPECT_EQ(hux_table_get_int(events, "CHANNEL", 1, nullptr), -2);
  EXPECT_EQ(hux_table_get(events, "BIG", 0, nullptr), 1e15);
  EXPECT_STREQ(hux_table_get_string(events, "NAME", 1), "beta");
  EXPECT_EQ(hux_table_get_column_depth(events, "PAIR"), 2);
  const hux_array* pair = hux_table_get_array(events, "PAIR", 2);
  ASSERT_NE(pair, nullptr);
  // Row 2 starts at number 2 * 2 = 4, so its element 1 is the sixth number.
  EXPECT_EQ(hux_array_get_double(pair, 1, nullptr), 6.0);
  // 0.0 could also be a real cell, so the error code has to confirm each of the next two failures.
  EXPECT_EQ(hux_table_get(events, "NOPE", 0, nullptr), 0.0);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);
  // The three rows are numbered 0 to 2, so 3 is the first one outside.
  EXPECT_EQ(hux_table_get(events, "TIME", 3, nullptr), 0.0);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ACCESS_OUT_OF_RANGE);
  hux_table_delete(events);
  EXPECT_EQ(hux_table_load(path.c_str(), 0, 0), nullptr);
}

// Integer cells read exactly through the 64-bit getter, beyond 2^53 too; with null checks a cell
// holding TNULL and a real NaN cell are invalid.
TEST_F(FitsIoTest, SixtyFourBitCellsExactlyAndNullCells) {
  // 2^53 + 1 has no double of its own and would turn into 2^53 on any detour through one.
  const long long beyond = (1LL << 53) + 1;
  vyx::test::FitsTable table;
  table.rows = 3;
  vyx::test::FitsColumn big{"BIG", "1K", "", {}, {}};
  // The numbers go into the integer list, because the list of doubles could not carry them.
  big.integers = {123456789012LL, beyond, -beyond};
  vyx::test::FitsColumn pairs{"PAIRS", "2K", "", {}, {}};
  // Two numbers per cell: row 0 holds 1 and beyond, row 2 holds 5 and -beyond.
  pairs.integers = {1, beyond, 3, 4, 5, -beyond};
  table.columns = {big, pairs, {"SHORT", "1I", "", {7, -99, 8}, {}}, {"FLUX", "1E", "", {0.1, std::nan(""), 2.5}, {}}};
  // The keyword number counts columns from 1, so this marks -99 as null in SHORT, the third
  // column.
  table.keywords = {{"TNULL3", -99}};
  const std::string path = dir.file("nulls.fits");
  FitsTestWriter(path).addTable(table).close();

  for (int check_nulls : {0, 1}) {
    SCOPED_TRACE(check_nulls);
    hux_table* loaded = hux_table_load(path.c_str(), 1, check_nulls);
    ASSERT_NE(loaded, nullptr) << hux_error_get_message();
    // Starts at neither 0 nor 1, so a getter that left it alone would be noticed.
    int is_null = -1;
    EXPECT_EQ(hux_table_get_long_long(loaded, "BIG", 0, &is_null), 123456789012LL);
    EXPECT_EQ(is_null, 0);
    EXPECT_EQ(hux_table_get_long_long(loaded, "BIG", 1, nullptr), beyond);
    EXPECT_EQ(hux_table_get_long_long(loaded, "BIG", 2, nullptr), -beyond);
    EXPECT_EQ(hux_array_get_long_long(hux_table_get_array(loaded, "PAIRS", 0), 1, nullptr), beyond);
    EXPECT_EQ(hux_array_get_long_long(hux_table_get_array(loaded, "PAIRS", 2), 1, nullptr), -beyond);
    const long long short_null = hux_table_get_long_long(loaded, "SHORT", 1, &is_null);
    // The same file gives a valid -99 without null checks and a null cell with them.
    EXPECT_EQ(is_null, check_nulls);
    // With checks on, the cell is invalid and its value is left open, so it is compared only
    // without them.
    if (check_nulls == 0) {
      EXPECT_EQ(short_null, -99);
    }
    EXPECT_EQ(hux_table_get_long_long(loaded, "FLUX", 2, nullptr), 2);  // a real cell truncated
    hux_table_get(loaded, "FLUX", 1, &is_null);
    // The NaN cell follows the same switch as TNULL, although no keyword declares it.
    EXPECT_EQ(is_null, check_nulls);
    EXPECT_EQ(hux_table_get_long_long(loaded, "NOPE", 0, &is_null), 0);
    // The flag held 0 or 1 from the call before, so -1 must come from this failed one. It tells a
    // missing column from both a valid and a null cell.
    EXPECT_EQ(is_null, -1);
    hux_table_delete(loaded);
  }
}

// Files whose headers cannot be trusted (written byte by byte), headers read in one pass, and
// real pixels that are infinite.

std::string Header(const std::string& first, const std::string& bitpix, const std::vector<std::string>& axes,
                   const std::vector<std::string>& extra = {}) {
  // FITS requires these cards first and in this order: SIMPLE or XTENSION, BITPIX, NAXIS, then one
  // card for each axis. Values are taken as text, so that a test can also write ones that are not
  // numbers.
  std::vector<std::string> cards = {first, FitsCard("BITPIX", bitpix), FitsCard("NAXIS", std::to_string(axes.size()))};
  for (std::size_t i = 0; i < axes.size(); ++i) cards.push_back(FitsCard("NAXIS" + std::to_string(i + 1), axes[i]));
  // The extra cards come after the axes, where PCOUNT and GCOUNT belong in an extension.
  cards.insert(cards.end(), extra.begin(), extra.end());
  return FitsHeader(cards);
}

const std::string SIMPLE = FitsCard("SIMPLE", "T");
const std::string IMAGE = FitsCard("XTENSION", "'IMAGE   '");
// Exactly one FITS block of data, each byte holding 2.
const std::string BLOCK = FitsData(std::string(2880, '\x02'));

// Declared data beyond the file's end is refused before anything is allocated for it.
TEST_F(FitsIoTest, DataDeclaredBeyondTheFileIsRefused) {
  // The header declares 65536 * 65536 bytes, 4 GiB, with a single block behind it.
  const std::string image = writeBytes(Header(SIMPLE, "8", {"65536", "65536"}) + BLOCK);
  EXPECT_EQ(hux_image_load(image.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  EXPECT_NE(std::string(hux_error_get_message()).find("the file holds 2880 after its header"), std::string::npos)
      << hux_error_get_message();

  const std::string vector = writeBytes(Header(SIMPLE, "8", {"300000000"}) + BLOCK);
  EXPECT_EQ(hux_vector_load(vector.c_str(), 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);

  // 50000000 rows of 8 bytes declare 400 MB in an extension, following a primary HDU without axes
  // and therefore without data.
  const std::string table = writeBytes(
      Header(SIMPLE, "8", {}) +
      Header(FitsCard("XTENSION", "'BINTABLE'"), "8", {"8", "50000000"},
             {FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("TFIELDS", "1"), FitsCard("TFORM1", "'8A'")}) +
      BLOCK);
  // The vector load above left the same code behind, so without this reset the check would pass
  // even if the table load set no error.
  hux_error_reset();
  EXPECT_EQ(hux_table_load(table.c_str(), 1, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);

  // The same layout with all its data loads.
  const std::string whole = writeBytes(Header(SIMPLE, "8", {"40", "72"}) + BLOCK);
  ImagePtr loaded(hux_image_load(whole.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  ASSERT_NE(loaded, nullptr) << hux_error_get_message();
  EXPECT_EQ(pixel(loaded.get(), 40, 72), 2);
}

// An extension with a damaged header is counted and left out; the walk goes on after it.
TEST_F(FitsIoTest, DamagedExtensionHeadersHideNothingAfterThem) {
  // 2 x 2 pixels of two bytes need 8 bytes of data.
  const std::string good = Header(IMAGE, "16", {"2", "2"}, {FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1")}) +
                           FitsData(std::string(8, '\x01'));
  // With a BITPIX that is no number, the size of the data cannot be computed. The two blocks
  // behind the header make the walk look for the next extension instead of finding it immediately.
  const std::string damaged = Header(IMAGE, "'abc'", {"2", "2"}) + BLOCK + BLOCK;
  const std::string last = Header(IMAGE, "16", {"3", "1"},
                                  {FitsCard("PCOUNT", "0"), FitsCard("GCOUNT", "1"), FitsCard("EXTNAME", "'LAST'")}) +
                           FitsData(std::string(6, '\x01'));
  const std::string path = writeBytes(Header(SIMPLE, "8", {}) + good + damaged + last);

  // The damaged extension is counted, so the numbers of those after it do not shift.
  EXPECT_EQ(hux_fits_count_extensions(path.c_str()), 3);
  hux_size count = 0;
  hux_propertylist** headers = hux_fits_load_headers(path.c_str(), &count);
  ASSERT_NE(headers, nullptr);
  // Three extensions and the primary HDU.
  ASSERT_EQ(count, 4);
  EXPECT_NE(headers[1], nullptr);
  // A null entry holds the place of the unreadable header, so the position in the array stays
  // equal to the HDU number.
  EXPECT_EQ(headers[2], nullptr);
  ASSERT_NE(headers[3], nullptr);
  EXPECT_STREQ(hux_propertylist_get_string(headers[3], "EXTNAME"), "LAST");
  // The count goes along because the array itself may contain null entries.
  hux_fits_headers_delete(headers, count);

  // HDU 2 exists but is damaged, whereas HDU 4 further down does not exist, and the two give
  // different errors.
  EXPECT_EQ(hux_propertylist_load(path.c_str(), 2), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  ListPtr after(hux_propertylist_load(path.c_str(), 3));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(hux_propertylist_get_int(after.get(), "NAXIS1"), 3);
  EXPECT_EQ(hux_propertylist_load(path.c_str(), 4), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_DATA_NOT_FOUND);

  // The image after the damaged header loads from where the walk found it, through an index too.
  ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 3));
  ASSERT_NE(loaded, nullptr) << hux_error_get_message();
  // Each pixel consists of two bytes of 1, which makes 256 + 1 = 257.
  EXPECT_EQ(pixels(loaded.get()), (std::vector<double>{257, 257, 257}));
  vyx::HuxFitsIndexPtr index(hux_fits_index_load(path.c_str()));
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(hux_fits_index_get_size(index.get()), 4);
  // The index includes the damaged HDU in its size, but fails when asked for its header.
  EXPECT_EQ(hux_fits_index_get_header(index.get(), 2), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  EXPECT_EQ(hux_fits_index_get_image_type(index.get(), 3), HUX_TYPE_INT);
  ImagePtr indexed(hux_fits_index_load_image(index.get(), HUX_TYPE_UNSPECIFIED, 0, 3));
  ASSERT_NE(indexed, nullptr) << hux_error_get_message();
  EXPECT_EQ(pixels(indexed.get()), pixels(loaded.get()));
  EXPECT_EQ(hux_fits_index_load_image(index.get(), HUX_TYPE_UNSPECIFIED, 0, 2), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);

  // Longer than one FITS block, so the refusal is due to the content and not to a file that is too
  // short.
  const std::string text = dir.write("text.fits", std::string(3000, 'x'));
  EXPECT_EQ(hux_fits_load_headers(text.c_str(), &count), nullptr);
  // count still held 4 from the earlier call, so the failing call must have set it to 0.
  EXPECT_EQ(count, 0);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_BAD_FILE_FORMAT);
  EXPECT_EQ(hux_fits_count_extensions(text.c_str()), -1);
}

// Images large enough to be read in several blocks by several threads, in every layout that has
// its own conversion: each pixel holds its value, undefined ones are rejected, and a load into
// the same image again replaces values and marks.
struct LargeCase {
  // Also used as the test's name suffix, where gtest accepts only letters, digits and underscores.
  const char* name;
  int bitpix;
  double bzero;
  double bscale;
  bool blank;  // integer data: BLANK at some pixels; real data: NaN there
  hux_type type;
};

void PrintTo(const LargeCase& c, std::ostream* os) { *os << c.name; }

class LargeImageTest : public FitsIoTest, public ::testing::WithParamInterface<LargeCase> {};

TEST_P(LargeImageTest, EveryPixelReadsItsValue) {
  const LargeCase& c = GetParam();
  const long long nx = 1031;
  const long long ny = 1021;  // over a million pixels: several threads, and rows that end mid-block
  // The first and last pixels, both sides of positions 4096 and 32768, and one in the middle.
  // Errors at the seams between blocks would show there first.
  const std::vector<long long> undefined = {0, 4095, 4096, 32767, 32768, nx * ny / 2 + 3, nx * ny - 1};
  FitsImage image;
  image.bitpix = c.bitpix;
  image.bzero = c.bzero;
  image.bscale = c.bscale;
  image.axes = {nx, ny};
  image.values.resize(static_cast<size_t>(nx * ny));
  for (long long i = 0; i < nx * ny; ++i) {
    // Bytes run from 0 to 254, the other layouts from -30000 to 30000. That leaves 255, -32768 and
    // INT_MIN free to serve as BLANK.
    const double stored = c.bitpix == 8 ? (i * 7) % 255 : ((i * 7919) % 60001) - 30000;
    // The largest size is 30000 * 65537 = 1966110000, which still fits 32 bits.
    const double wide = c.bitpix == 32 || c.bitpix == 64 ? stored * 65537.0 : stored;  // beyond 16 bits
    // Eighths of these integers, and quarters with an offset of 1.5, are exact even as float, so
    // the check below can compare for equality.
    image.values[static_cast<size_t>(i)] = c.bitpix < 0 ? stored / 8.0 : c.bzero + c.bscale * wide;
  }
  if (c.blank && c.bitpix > 0) {
    image.hasBlank = true;
    image.blank = c.bitpix == 8 ? 255 : c.bitpix == 16 ? -32768 : INT_MIN;  // a value no pixel holds
    image.blankPixels = undefined;
  } else if (c.blank) {
    // Real data has no BLANK; the undefined pixels are NaN in the data itself.
    for (long long i : undefined) image.values[static_cast<size_t>(i)] = std::numeric_limits<double>::quiet_NaN();
  }
  const std::string path = dir.file("large.fits");
  vyx::test::WriteFitsImage(path, image);

  ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
  ASSERT_NE(loaded, nullptr) << hux_error_get_message();
  EXPECT_EQ(hux_image_get_type(loaded.get()), c.type);
  const auto check = [&](const hux_image* result) {
    long long wrong = 0;
    // Stops after five wrong pixels, since a faulty conversion could otherwise report over a
    // million.
    for (long long i = 0; i < nx * ny && wrong < 5; ++i) {
      int rejected = 0;
      // Turns the running index into coordinates that start at 1: i = 1031 is x = 1, y = 2.
      const double value = hux_image_get(result, i % nx + 1, i / nx + 1, &rejected);
      const bool expected_rejected = c.blank && std::find(undefined.begin(), undefined.end(), i) != undefined.end();
      // The value under a rejected pixel is not compared, because NaN equals nothing, not even
      // itself.
      if (rejected != (expected_rejected ? 1 : 0) ||
          (!expected_rejected && value != image.values[static_cast<size_t>(i)])) {
        ADD_FAILURE() << "pixel " << i << ": " << value << " rejected " << rejected;
        ++wrong;
      }
    }
    EXPECT_EQ(hux_image_count_rejected(result), c.blank ? static_cast<hux_size>(undefined.size()) : 0);
  };
  check(loaded.get());

  // Again into the same image, after marks and values of another content.
  hux_image_reject(loaded.get(), 2, 2);
  hux_image_set(loaded.get(), 1, 2, 12345.0);
  vyx::HuxFitsIndexPtr index(hux_fits_index_load(path.c_str()));
  // Loads into the existing image instead of creating one, so its old values and marks both have
  // to be overwritten.
  ASSERT_EQ(hux_fits_index_load_image_into(index.get(), loaded.get(), 0, 0), HUX_ERROR_NONE) << hux_error_get_message();
  check(loaded.get());
}

// The expected type follows from the range: plain and unsigned 16-bit data fits an int, scaled
// 16-bit data becomes float, and unsigned 32-bit and 64-bit data become double.
INSTANTIATE_TEST_SUITE_P(EveryConversion, LargeImageTest,
                         ::testing::Values(LargeCase{"Bytes", 8, 0, 1, false, HUX_TYPE_INT},
                                           LargeCase{"BytesBlank", 8, 0, 1, true, HUX_TYPE_INT},
                                           LargeCase{"Short", 16, 0, 1, false, HUX_TYPE_INT},
                                           LargeCase{"UnsignedShort", 16, 32768, 1, false, HUX_TYPE_INT},
                                           LargeCase{"ShortBlank", 16, 0, 1, true, HUX_TYPE_INT},
                                           LargeCase{"ShortScaled", 16, 1.5, 0.25, false, HUX_TYPE_FLOAT},
                                           LargeCase{"Int", 32, 0, 1, false, HUX_TYPE_INT},
                                           LargeCase{"IntBlank", 32, 0, 1, true, HUX_TYPE_INT},
                                           LargeCase{"UnsignedInt", 32, 2147483648.0, 1, false, HUX_TYPE_DOUBLE},
                                           LargeCase{"Long", 64, 0, 1, false, HUX_TYPE_DOUBLE},
                                           LargeCase{"Float", -32, 0, 1, false, HUX_TYPE_FLOAT},
                                           LargeCase{"FloatNaN", -32, 0, 1, true, HUX_TYPE_FLOAT},
                                           LargeCase{"Double", -64, 0, 1, false, HUX_TYPE_DOUBLE},
                                           LargeCase{"DoubleNaN", -64, 0, 1, true, HUX_TYPE_DOUBLE}),
                         [](const ::testing::TestParamInfo<LargeCase>& param_info) { return param_info.param.name; });

// An index describes the file as it was: a file replaced since is refused, and a load into an
// image of another size is refused without touching it.
TEST_F(FitsIoTest, IndexRefusesAChangedFileAndAnImageOfAnotherSize) {
  FitsImage image;
  image.axes = {3, 2};
  image.values = {1, 2, 3, 4, 5, 6};
  const std::string path = dir.file("indexed.fits");
  vyx::test::WriteFitsImage(path, image);
  vyx::HuxFitsIndexPtr index(hux_fits_index_load(path.c_str()));
  ASSERT_NE(index, nullptr);

  // Six pixels as well, but in another shape, so comparing the pixel counts alone would not be
  // enough.
  ImagePtr other(hux_image_new(2, 3, HUX_TYPE_INT));
  EXPECT_EQ(hux_fits_index_load_image_into(index.get(), other.get(), 0, 0), HUX_ERROR_INCOMPATIBLE_INPUT);
  // A new image starts with zeros, so any pixel written before the refusal would show.
  EXPECT_EQ(pixels(other.get()), std::vector<double>(6, 0.0));

  image.values = {7, 8, 9, 10, 11, 12};
  image.keywords = {{"OBJECT", "a longer header, so that the data moves"}};
  const std::string replacement = dir.file("replacement.fits");
  vyx::test::WriteFitsImage(replacement, image);
  // Renaming puts a different file under the old path, while the index still describes the one it
  // replaced.
  ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
  EXPECT_EQ(hux_fits_index_load_image(index.get(), HUX_TYPE_UNSPECIFIED, 0, 0), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_FILE_IO);
  // The message is checked too, because the code alone would also fit an ordinary read error.
  EXPECT_NE(std::string(hux_error_get_message()).find("changed since its headers were read"), std::string::npos);
}

// Several HDUs from one opening, in order, with null for those that do not load.
TEST_F(FitsIoTest, LoadEachHandsOverEveryListedHdu) {
  FitsImage first;
  first.bitpix = 16;
  first.axes = {2, 1};
  first.values = {1, 2};
  FitsImage second = first;
  second.bitpix = -32;
  second.values = {3.5, 4.5};
  const std::string path = dir.file("each.fits");
  // The third image is left at its defaults, without axes or values, so HDU 2 exists but has
  // nothing to load.
  vyx::test::FitsTestWriter(path).addImage(first).addImage(second).addImage(FitsImage()).close();

  // Collects what the callback receives, in the order of the calls.
  struct Seen {
    std::vector<hux_size> indices;
    std::vector<double> firsts;
  } seen;
  // 7 lies beyond the end of the file. Neither it nor the empty HDU may stop the loop.
  const hux_size hdus[] = {0, 1, 2, 7};
  hux_image_load_each(
      path.c_str(), HUX_TYPE_UNSPECIFIED, 0, hdus, 4,
      [](void* context, hux_size i, hux_image* image) {
        // The lambda captures nothing, since only then does it convert to a plain function
        // pointer; its state arrives through the context argument.
        auto* record = static_cast<Seen*>(context);
        record->indices.push_back(i);
        // -1 stands for a null image and differs from every first pixel in the file.
        record->firsts.push_back(image != nullptr ? pixel(image, 1, 1) : -1.0);
        // The callback receives ownership of each image and must delete it.
        hux_image_delete(image);
      },
      &seen);
  // The callback gets the position in the list and not the HDU number: HDU 7 arrives as 3.
  EXPECT_EQ(seen.indices, (std::vector<hux_size>{0, 1, 2, 3}));
  EXPECT_EQ(seen.firsts, (std::vector<double>{1.0, 3.5, -1.0, -1.0}));
}

// Infinite pixels of a real HDU are values; NaN is rejected.
TEST_F(FitsIoTest, InfinitiesStayValues) {
  const double inf = std::numeric_limits<double>::infinity();
  for (int bitpix : {-32, -64}) {
    SCOPED_TRACE(bitpix);
    FitsImage image;
    image.bitpix = bitpix;
    image.axes = {4, 1};
    image.values = {1.0, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    const std::string path = dir.file("inf.fits");
    vyx::test::WriteFitsImage(path, image);
    ImagePtr loaded(hux_image_load(path.c_str(), HUX_TYPE_UNSPECIFIED, 0, 0));
    ASSERT_NE(loaded, nullptr);
    int rejected = -1;
    // The value and the mark are both checked, since an infinite pixel could keep its value and
    // still be rejected.
    EXPECT_EQ(hux_image_get(loaded.get(), 2, 1, &rejected), inf);
    EXPECT_EQ(rejected, 0);
    EXPECT_EQ(hux_image_get(loaded.get(), 3, 1, &rejected), -inf);
    EXPECT_EQ(rejected, 0);
    hux_image_get(loaded.get(), 4, 1, &rejected);
    EXPECT_EQ(rejected, 1);
    // Only the NaN is counted, which also confirms that the finite first pixel is unmarked.
    EXPECT_EQ(hux_image_count_rejected(loaded.get()), 1);
  }
}

}  // namespace
