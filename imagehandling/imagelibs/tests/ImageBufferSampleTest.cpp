// Images, segments and cubes fed to the image buffer as samples.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "BufferFixture.h"
#include "FitsFiles.h"
#include "SampleBuilder.h"

namespace vyx {
namespace {

using test::BufferFixture;
using test::Bytes;
using test::Image2D;
using test::Image3D;
using test::Sample;

// Six pixel values (3 x 2) of each data type, the last one at the type's edge.
struct TypeCase {
  uint32_t data_type;
  // Type of the image the buffer builds. Unsigned 16-bit values go into a float image and unsigned
  // 32-bit ones into a double image; both hold every value of their source type exactly.
  hux_type image_type;
  std::vector<double> values;
};

void PrintTo(const TypeCase& c, std::ostream* os) { *os << "data type " << c.data_type; }

// Converts the values to the element type and lays them out in the wanted byte order. Values must
// lie in the range of an integer type, since converting an out-of-range double is undefined;
// fractions are cut off. UINT32 is handled by the default branch.
std::vector<uint8_t> elementBytes(uint32_t data_type, const std::vector<double>& values, bool big_endian) {
  switch (data_type) {
    case UINT8:
      return Bytes(std::vector<uint8_t>(values.begin(), values.end()), big_endian);
    case SINT16:
      return Bytes(std::vector<int16_t>(values.begin(), values.end()), big_endian);
    case SINT32:
      return Bytes(std::vector<int32_t>(values.begin(), values.end()), big_endian);
    case FLOAT32:
      return Bytes(std::vector<float>(values.begin(), values.end()), big_endian);
    case FLOAT64:
      return Bytes(values, big_endian);
    case UINT16:
      return Bytes(std::vector<uint16_t>(values.begin(), values.end()), big_endian);
    default:
      return Bytes(std::vector<uint32_t>(values.begin(), values.end()), big_endian);
  }
}

// The edge values expose a wrong sign or width: 65535 read as a signed 16-bit number would be -1,
// and 4000000000 is above the signed 32-bit maximum of 2147483647. Big-endian runs use the same
// values.
const TypeCase TYPE_CASES[] = {
    {UINT8, HUX_TYPE_INT, {0, 1, 2, 3, 4, 255}},
    {SINT16, HUX_TYPE_INT, {0, 1, -2, 3, 4, -32768}},
    {SINT32, HUX_TYPE_INT, {0, 1, -2, 3, 4, -2000000000}},
    {FLOAT32, HUX_TYPE_FLOAT, {0, 1.5, -2.25, 3, 4, 3.0e38}},
    {FLOAT64, HUX_TYPE_DOUBLE, {0, 1.5, -2.25, 3, 4, 1.0e300}},
    {UINT16, HUX_TYPE_FLOAT, {0, 1, 2, 3, 4, 65535}},
    {UINT32, HUX_TYPE_DOUBLE, {0, 1, 2, 3, 4, 4000000000.0}},
};

// Looks the type up in the table above, so that other tests share its expectations; a type without
// an entry gives HUX_TYPE_INVALID, which no built image should match.
hux_type imageTypeOf(uint32_t data_type) {
  for (const TypeCase& c : TYPE_CASES) {
    if (c.data_type == data_type) return c.image_type;
  }
  return HUX_TYPE_INVALID;
}

class DataTypeTest : public BufferFixture, public ::testing::WithParamInterface<std::tuple<TypeCase, bool>> {};

TEST_P(DataTypeTest, WholeImageAndCubeLayerKeepTheSampleValues) {
  const TypeCase& type = std::get<0>(GetParam());
  const bool big_endian = std::get<1>(GetParam());
  const std::vector<uint8_t> data = elementBytes(type.data_type, type.values, big_endian);

  // The same bytes go in once as an image and once as a cube with a single layer; both must show
  // the same pixels.
  for (int topic : {IMAGE_2D, IMAGE_3D}) {
    SCOPED_TRACE(topic);
    std::unique_ptr<DataSample> sample;
    if (topic == IMAGE_2D) {
      MetaDataElementsImage2D record = Image2D(type.data_type, 3, 2);
      record.meta_data_base.byte_order_little_endian = !big_endian;
      sample = Sample(record, data, data.size() + 64);
    } else {
      MetaDataElementsImage3D record = Image3D(type.data_type, 3, 2, 1);
      record.meta_data_base.byte_order_little_endian = !big_endian;
      sample = Sample(record, data, data.size() + 64);
    }
    // Both topics run on one buffer, so the signal is checked as an increment and not as a fixed
    // count.
    const int before = signals;
    buffer->ProcessDataSample(std::move(sample));
    ASSERT_EQ(signals, before + 1) << log.capture.dump();
    // The sample is gone; the slot owns its pixels.
    ASSERT_EQ(hux_image_get_type(buffer->get_Image()), type.image_type);
    EXPECT_EQ(buffer->get_ImageWidth(), 3);
    EXPECT_EQ(buffer->get_ImageHeight(), 2);
    for (int i = 0; i < 6; ++i) {
      // Starts at a value that is neither result, so the 0 expected below proves that the call has
      // set it.
      int rejected = -1;
      // 3.0e38 has no exact float representation. The sample carries the rounded value, so the
      // expectation is rounded the same way and can be compared for equality.
      const double expected = type.data_type == FLOAT32 ? static_cast<float>(type.values[i]) : type.values[i];
      // Pixel positions count from 1, with x running fastest: value i = 4 is at x = 2, y = 2.
      EXPECT_EQ(buffer->get_PixelValue(i % 3 + 1, i / 3 + 1, &rejected), expected) << "pixel " << i;
      EXPECT_EQ(rejected, 0);
    }
    EXPECT_TRUE(buffer->get_FirstSegmentReceived());
  }
}

INSTANTIATE_TEST_SUITE_P(AllTypes, DataTypeTest,
                         ::testing::Combine(::testing::ValuesIn(TYPE_CASES), ::testing::Bool()));

TEST_F(BufferFixture, TypeTableGivesBitsPerPixelAndLogTexts) {
  // Indexed by the data type number. Negative values follow the FITS convention for floating
  // point, so the two unsigned types report -32 and -64 like the float and double images they are
  // shown in. The number 7 is unknown and gives 0.
  const int expected[] = {8, 16, 32, -32, -64, -32, -64, 0};
  for (uint32_t type = 0; type < 8; ++type) EXPECT_EQ(ImageBuffer::bitsPerPixelFromDataType(type), expected[type]);

  buffer->ProcessDataSample(Sample(Image2D(UINT16, 1, 1), Bytes(std::vector<uint16_t>{7})));
  // The closing parenthesis keeps this text from matching the line checked next, so one UINT16
  // sample has to log both.
  EXPECT_TRUE(log.capture.contains("Create HUX image from sample data (2 byte/pixel)"));
  EXPECT_TRUE(log.capture.contains("Create HUX image from sample data (2 byte/pixel unsigned integer)"));
  EXPECT_TRUE(log.capture.contains("Image data available now"));
}

// The 2 x 2 chunks of 100 x 50 pixels, in the order the publisher sends them, each filled with
// its own value.
class SegmentTest : public BufferFixture, public ::testing::WithParamInterface<uint32_t> {
 protected:
  // Sends one chunk as an incomplete image. The whole image is 2 * 100 by 2 * 50 pixels, and the
  // first pixel is given from 0, with rows counted from the top.
  void feed(uint32_t image_id, uint32_t fx, uint32_t fy, int value, bool last) {
    MetaDataElementsImage2D record = Image2D(GetParam(), 100, 50);
    record.meta_data_base.complete_flag = false;
    record.meta_data_base.last_segment = last;
    record.number_chunks_x = record.number_chunks_y = 2;
    record.first_pixel_x = fx;
    record.first_pixel_y = fy;
    record.image_id = image_id;
    const std::vector<double> values(100 * 50, value);
    buffer->ProcessDataSample(Sample(record, elementBytes(GetParam(), values, false)));
  }

  // Value of each quarter: top-left, top-right, bottom-left, bottom-right.
  std::vector<double> quarters() { return {pixel(1, 100), pixel(200, 51), pixel(100, 50), pixel(101, 1)}; }
};

TEST_P(SegmentTest, SegmentsAssembleAcrossImageIds) {
  feed(7, 0, 0, 1, false);
  ASSERT_EQ(signals, 1) << log.capture.dump();
  EXPECT_EQ(buffer->get_ImageWidth(), 200);
  EXPECT_EQ(buffer->get_ImageHeight(), 100);
  // The image has its full size from the first segment on; the quarters not yet received are 0.
  EXPECT_EQ(quarters(), (std::vector<double>{1, 0, 0, 0}));
  EXPECT_FALSE(buffer->get_FirstSegmentReceived());

  // First pixel (100, 0) lands at x = 101, y = 51: the top-right quarter, exactly.
  feed(7, 100, 0, 2, false);
  // The corner pixel of the new quarter and its neighbours to the left and below: a placement off
  // by one column or row changes one of them.
  EXPECT_EQ(pixel(101, 51), 2);
  EXPECT_EQ(pixel(100, 51), 1);
  EXPECT_EQ(pixel(101, 50), 0);
  EXPECT_EQ(quarters(), (std::vector<double>{1, 2, 0, 0}));

  feed(7, 0, 50, 3, false);
  EXPECT_EQ(quarters(), (std::vector<double>{1, 2, 3, 0}));
  feed(7, 100, 50, 4, true);
  EXPECT_EQ(quarters(), (std::vector<double>{1, 2, 3, 4}));
  EXPECT_TRUE(buffer->get_LastSegment());
  // Even the last segment leaves this flag false; it turns true with the first segment of the next
  // image id.
  EXPECT_FALSE(buffer->get_FirstSegmentReceived());
  // Every segment raises a signal, so the image is shown while it grows.
  EXPECT_EQ(signals, 4);

  // A new image id starts from a blank image; one whole image has passed.
  feed(8, 100, 50, 5, false);
  EXPECT_TRUE(buffer->get_FirstSegmentReceived());
  // The values 1, 2 and 3 of the previous image are gone although this id begins with its
  // bottom-right chunk: the blank start depends on the id, not on receiving the chunk at (0, 0).
  EXPECT_EQ(quarters(), (std::vector<double>{0, 0, 0, 5}));
  feed(8, 0, 0, 6, false);
  EXPECT_EQ(quarters(), (std::vector<double>{6, 0, 0, 5}));
  feed(8, 100, 0, 7, false);
  EXPECT_EQ(quarters(), (std::vector<double>{6, 7, 0, 5}));
  // The range is logged as x/y of the two corners, counted from 1: the chunk with first pixel (0,
  // 0) covers columns 1 to 100 and rows 51 to 100.
  EXPECT_TRUE(log.capture.contains("Extract from position 1/51 - 100/100"));
}

// Whole images between segmented ones leave nothing in the image being assembled, and segments
// leave nothing in a whole image.
TEST_P(SegmentTest, WholeImagesAndSegmentsDoNotMix) {
  // The whole image has the same 200 x 100 size and type as the assembled one, so a size or type
  // check cannot keep the two apart.
  const auto whole = [this](int value) {
    buffer->ProcessDataSample(
        Sample(Image2D(GetParam(), 200, 100), elementBytes(GetParam(), std::vector<double>(200 * 100, value), false)));
  };
  // In the second round the buffer has already held both kinds of image. The image id changes with
  // the round, so each round assembles a new image.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // Two whole images in a row leave nonzero pixels in both of the buffer's slots; the zeros
    // expected after the first segment show that none of them leaks through.
    whole(9);
    whole(8);
    EXPECT_EQ(quarters(), (std::vector<double>{8, 8, 8, 8}));
    feed(20 + round, 0, 0, 1, false);
    EXPECT_EQ(quarters(), (std::vector<double>{1, 0, 0, 0}));
    feed(20 + round, 100, 0, 2, false);
    feed(20 + round, 0, 50, 3, false);
    EXPECT_EQ(quarters(), (std::vector<double>{1, 2, 3, 0}));
    feed(20 + round, 100, 50, 4, true);
    EXPECT_EQ(quarters(), (std::vector<double>{1, 2, 3, 4}));
  }
  whole(7);
  EXPECT_EQ(quarters(), (std::vector<double>{7, 7, 7, 7}));
}

// SINT16 elements have to be widened to the int pixels of the image, while FLOAT32 and FLOAT64
// elements already have the type of the image's pixels.
INSTANTIATE_TEST_SUITE_P(CopiedAndWrapped, SegmentTest, ::testing::Values(SINT16, FLOAT32, FLOAT64));

TEST_F(BufferFixture, CubeShowsItsFirstLayerAndNamesItsLayersInTheHeader) {
  std::vector<uint16_t> layers(4 * 3 * 2);
  // The first layer holds 1 to 12 and the second 1012 to 1023, so a pixel taken from the wrong
  // layer is recognised by its value.
  for (std::size_t i = 0; i < layers.size(); ++i) layers[i] = static_cast<uint16_t>(i < 12 ? i + 1 : 1000 + i);
  buffer->ProcessDataSample(Sample(Image3D(UINT16, 4, 3, 2), Bytes(layers)));
  ASSERT_EQ(signals, 1) << log.capture.dump();
  EXPECT_EQ(hux_image_get_size_x(buffer->get_Image()), 4);
  EXPECT_EQ(hux_image_get_size_y(buffer->get_Image()), 3);
  EXPECT_EQ(pixel(1, 1), 1);
  EXPECT_EQ(pixel(4, 3), 12);
  // Planes and axes describe the two-dimensional image on show; the header checked below still
  // describes the cube with its three axes and two layers.
  EXPECT_EQ(buffer->get_NumberPlanes(), 1);
  EXPECT_EQ(buffer->get_NumberAxis(), 2);
  const hux_propertylist* header = buffer->get_PropertyList();
  EXPECT_EQ(hux_propertylist_get_int(header, "NAXIS"), 3);
  EXPECT_EQ(hux_propertylist_get_int(header, "NAXIS3"), 2);
  EXPECT_TRUE(log.capture.contains("ImageBuffer: HandleMultiLayer"));
  EXPECT_TRUE(log.capture.contains("Number layers: 2"));
}

// Builds a 4 x 4 image whose sky description differs between tests only in the CD matrix. The
// other numbers are exact in binary, so passing through 32-bit floats does not change them and
// they can be compared as doubles.
MetaDataElementsImage2D withWcs(double cd1_1, double cd1_2, double cd2_1, double cd2_2) {
  MetaDataElementsImage2D record = Image2D(FLOAT32, 4, 4);
  record.number_chunks_x = 1;
  record.wcs_info.reference_point_x = 2.0f;
  record.wcs_info.reference_point_y = 2.5f;
  record.wcs_info.ra_reference_point = 150.0f;
  record.wcs_info.dec_reference_point = -30.0f;
  // CDELT is nonzero on both axes and would be usable by itself, which gives the singular matrix
  // test its point.
  record.wcs_info.arcsec_pixel_x = 0.5f;
  record.wcs_info.arcsec_pixel_y = 0.25f;
  record.wcs_info.rotation_x_axis = 0.0f;
  record.wcs_info.cd1_1 = static_cast<float>(cd1_1);
  record.wcs_info.cd1_2 = static_cast<float>(cd1_2);
  record.wcs_info.cd2_1 = static_cast<float>(cd2_1);
  record.wcs_info.cd2_2 = static_cast<float>(cd2_2);
  record.wcs_info.epoch_equinox = 2000.0f;
  record.wcs_info.type_1 = "RA---TAN";
  record.wcs_info.type_2 = "DEC--TAN";
  return record;
}

TEST_F(BufferFixture, HeaderFromMetadataHoldsTheKeywordsInOrder) {
  // The determinant is -1e-8 - 1e-10, not zero, so this matrix also yields the world coordinates
  // expected at the end.
  buffer->ProcessDataSample(Sample(withWcs(-1e-4, 1e-5, 1e-5, 1e-4), Bytes(std::vector<float>(16, 1.0f))));
  const hux_propertylist* header = buffer->get_PropertyList();
  ASSERT_NE(header, nullptr);
  // The FITS standard requires SIMPLE, BITPIX, NAXIS and the NAXISn cards first and in this order,
  // so the position of each keyword is checked and not just its presence.
  const char* names[] = {"SIMPLE", "BITPIX", "NAXIS",  "NAXIS1", "NAXIS2", "EQUINOX", "CRPIX1",
                         "CRPIX2", "CRVAL1", "CRVAL2", "CDELT1", "CDELT2", "CROTA2",  "CD1_1",
                         "CD1_2",  "CD2_1",  "CD2_2",  "CTYPE1", "CTYPE2"};
  // Stops the test on a different size, because the loop reads the fixed indexes 0 to 18.
  ASSERT_EQ(hux_propertylist_get_size(header), 19);
  for (int i = 0; i < 19; ++i) EXPECT_STREQ(hux_property_get_name(hux_propertylist_get(header, i)), names[i]);
  EXPECT_TRUE(hux_propertylist_get_bool(header, "SIMPLE"));
  EXPECT_EQ(hux_propertylist_get_int(header, "BITPIX"), -32);
  EXPECT_EQ(hux_propertylist_get_int(header, "NAXIS1"), 4);
  EXPECT_DOUBLE_EQ(hux_propertylist_get_double(header, "CRVAL2"), -30.0);
  EXPECT_DOUBLE_EQ(hux_propertylist_get_double(header, "EQUINOX"), 2000.0);
  EXPECT_STREQ(hux_propertylist_get_string(header, "CTYPE2"), "DEC--TAN");
  EXPECT_NE(buffer->get_Wcs(), nullptr);
}

// A CD matrix that is present (not all zero) must be invertible: a singular one gives no world
// coordinates, whatever CDELT says (the wider table is in ImageBufferWorldCoordinatesTest).
TEST_F(BufferFixture, NoWorldCoordinatesFromASingularCdMatrix) {
  // Each row is cd1_1, cd1_2, cd2_1, cd2_2 with a determinant of 0: the first, second and fourth
  // have a zero row, the third a zero column.
  const double cd[][4] = {{0, 0, 1e-5, 1e-4}, {-1e-4, 0, 0, 0}, {0, 1e-5, 0, 1e-4}, {-1e-4, 1e-5, 0, 0}};
  for (const auto& c : cd) {
    // Makes the message expected below come from this matrix and not from the one before.
    log.capture.clear();
    buffer->ProcessDataSample(Sample(withWcs(c[0], c[1], c[2], c[3]), Bytes(std::vector<float>(16, 1.0f))));
    EXPECT_NE(buffer->get_PropertyList(), nullptr);
    EXPECT_EQ(buffer->get_Wcs(), nullptr);
    EXPECT_TRUE(log.capture.contains("Could not load WCS data"));
  }
  EXPECT_EQ(signals, 4);  // the image is shown all the same
}

TEST_F(BufferFixture, SampleOfAnotherTopicChangesNothing) {
  buffer->ProcessDataSample(Sample(Image2D(UINT8, 2, 2), Bytes(std::vector<uint8_t>{1, 2, 3, 4})));
  const hux_image* shown = buffer->get_Image();
  auto other = Sample(Image2D(UINT8, 2, 2), Bytes(std::vector<uint8_t>{5, 6, 7, 8}));
  // Apart from the topic the sample is valid and has the size of the shown image, so the topic
  // alone must keep its pixels out.
  other->topic_id = 5;
  buffer->ProcessDataSample(std::move(other));
  EXPECT_EQ(buffer->get_Image(), shown);
  EXPECT_EQ(signals, 1);
  EXPECT_EQ(pixel(2, 2), 4);
}

// Random element values that the data type holds exactly.
std::vector<double> randomValues(uint32_t data_type, std::size_t count, unsigned seed) {
  // A fixed seed repeats the same values with the same standard library, so a failure can be
  // reproduced, while different seeds give samples that can be told apart.
  std::mt19937 random(seed);
  std::vector<double> values(count);
  // Fills the vector from the closed range, both ends included. Drawing in long long covers the
  // unsigned 32-bit maximum, and a double holds every such integer exactly.
  const auto in = [&](double low, double high) {
    std::uniform_int_distribution<long long> value(static_cast<long long>(low), static_cast<long long>(high));
    for (double& v : values) v = static_cast<double>(value(random));
  };
  switch (data_type) {
    case UINT8:
      in(0, 255);
      break;
    case SINT16:
      in(-32768, 32767);
      break;
    case UINT16:
      in(0, 65535);
      break;
    case SINT32:
      in(-2147483648.0, 2147483647.0);
      break;
    case UINT32:
      in(0, 4294967295.0);
      break;
    default: {
      std::uniform_real_distribution<float> value(-1.0e6f, 1.0e6f);
      for (double& v : values) v = value(random);  // float values: exact in both real types
    }
  }
  return values;
}

std::unique_ptr<DataSample> WholeImage(uint32_t data_type, uint32_t w, uint32_t h, const std::vector<double>& values) {
  return Sample(Image2D(data_type, w, h), elementBytes(data_type, values, false));
}

// Every pixel of the buffer's image, row by row from row 1, and whether any is rejected.
std::vector<double> shownValues(ImageBuffer& buffer, bool* any_rejected) {
  // Row 1 holds the first row of a sample, so the result can be compared directly with the values
  // the sample was made from.
  const hux_image* image = buffer.get_Image();
  std::vector<double> values;
  *any_rejected = false;
  for (hux_size y = 1; y <= hux_image_get_size_y(image); ++y) {
    for (hux_size x = 1; x <= hux_image_get_size_x(image); ++x) {
      int rejected = 0;
      values.push_back(hux_image_get(image, x, y, &rejected));
      *any_rejected = *any_rejected || rejected != 0;
    }
  }
  return values;
}

struct ReuseCase {
  uint32_t data_type;
  uint32_t width;
  uint32_t height;
};

void PrintTo(const ReuseCase& c, std::ostream* os) {
  *os << "data type " << c.data_type << ", " << c.width << " x " << c.height;
}

class SlotReuseTest : public BufferFixture, public ::testing::WithParamInterface<ReuseCase> {};

// Same-sized samples are written into the slots' images: each shown image is its own sample, never
// a mix with the one the slot held before.
TEST_P(SlotReuseTest, EverySampleShowsItsOwnValuesInTheReusedSlotImages) {
  const ReuseCase c = GetParam();
  // Samples alternate between two slots; entry n % 2 remembers the image last shown from that
  // slot.
  const hux_image* slot_images[2] = {nullptr, nullptr};
  for (unsigned n = 0; n < 5; ++n) {
    SCOPED_TRACE(n);
    // The seed changes with the sample, so pixels left over from an earlier one show up as
    // differences.
    const std::vector<double> values = randomValues(c.data_type, std::size_t(c.width) * c.height, n);
    buffer->ProcessDataSample(WholeImage(c.data_type, c.width, c.height, values));
    ASSERT_EQ(signals, int(n) + 1) << log.capture.dump();
    bool any_rejected = true;
    EXPECT_EQ(shownValues(*buffer, &any_rejected), values);
    EXPECT_FALSE(any_rejected);
    // Samples 0 and 1 fill the slots for the first time. From then on the pointer must repeat:
    // sample 2 shows the image of sample 0, sample 3 that of sample 1.
    if (n >= 2) {
      EXPECT_EQ(buffer->get_Image(), slot_images[n % 2]) << "slot image made anew";
    }
    slot_images[n % 2] = buffer->get_Image();
  }
}

// One type of each conversion; the large image is converted row-parallel. Rows of 13 and 3
// elements start at every alignment and end between the eight-element steps of the conversion.
INSTANTIATE_TEST_SUITE_P(Types, SlotReuseTest,
                         ::testing::Values(ReuseCase{UINT8, 13, 7}, ReuseCase{SINT16, 7, 13}, ReuseCase{SINT32, 9, 9},
                                           ReuseCase{FLOAT32, 10, 3}, ReuseCase{FLOAT64, 3, 10},
                                           ReuseCase{UINT32, 8, 8}, ReuseCase{UINT16, 1100, 1000},
                                           ReuseCase{UINT16, 13, 9}, ReuseCase{UINT16, 3, 5}));

TEST_F(BufferFixture, SizeOrTypeChangesGiveImagesOfTheNewGeometry) {
  // With two slots in turn, each step meets the image from two steps before. The third step puts 4
  // x 5 where 5 x 4 was: both have 20 pixels, so comparing the pixel count would keep the wrong
  // row length. The fourth changes only the type. SINT32 follows UINT8 at 6 x 6, where both use an
  // int image and only the conversion differs.
  const ReuseCase steps[] = {{UINT16, 5, 4}, {UINT16, 4, 5}, {UINT16, 4, 5}, {FLOAT64, 4, 5}, {UINT8, 4, 5},
                             {UINT8, 6, 6},  {UINT8, 6, 6},  {SINT32, 6, 6}, {UINT16, 5, 4}};
  unsigned seed = 100;
  for (const ReuseCase& step : steps) {
    SCOPED_TRACE(::testing::PrintToString(step));
    const std::vector<double> values = randomValues(step.data_type, std::size_t(step.width) * step.height, ++seed);
    buffer->ProcessDataSample(WholeImage(step.data_type, step.width, step.height, values));
    ASSERT_EQ(hux_image_get_type(buffer->get_Image()), imageTypeOf(step.data_type));
    EXPECT_EQ(hux_image_get_size_x(buffer->get_Image()), hux_size(step.width));
    EXPECT_EQ(hux_image_get_size_y(buffer->get_Image()), hux_size(step.height));
    EXPECT_EQ(buffer->get_ImageWidth(), int(step.width));
    bool any_rejected = true;
    EXPECT_EQ(shownValues(*buffer, &any_rejected), values);
  }
}

// A slot image with rejected pixels (a file's BLANK) is not refilled in place: a sample brings no
// rejected pixels.
TEST_F(BufferFixture, SampleAfterAFileWithBlankPixelsHasNoRejectedPixel) {
  test::TempDir dir("imagelibs-reuse");
  test::FitsImage blank = test::MakeImage(16, {4, 3});
  // The file has the size and bit depth of the samples sent later, so the rejected pixel is what
  // sets its image apart.
  blank.hasBlank = true;
  blank.blank = -1;
  blank.blankPixels = {3};
  const std::string path = dir.file("blank.fits");
  test::WriteFitsImage(path, blank);
  ASSERT_TRUE(buffer->LoadFile(path, 0)) << log.capture.dump();
  bool any_rejected = false;
  // Called only for the flag. Unless the file really brings a rejected pixel, the checks after the
  // samples would prove nothing.
  shownValues(*buffer, &any_rejected);
  ASSERT_TRUE(any_rejected);

  // Two samples reach both slots, including the one that held the file's image.
  for (unsigned n = 0; n < 2; ++n) {
    const std::vector<double> values = randomValues(SINT16, 12, n);
    buffer->ProcessDataSample(WholeImage(SINT16, 4, 3, values));
    EXPECT_EQ(shownValues(*buffer, &any_rejected), values);
    EXPECT_FALSE(any_rejected) << "sample " << n;
  }
}

}  // namespace
}  // namespace vyx
