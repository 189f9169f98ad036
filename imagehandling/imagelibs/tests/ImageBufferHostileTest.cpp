// Samples whose metadata or geometry cannot be trusted: each is dropped with an error line,
// without an image and without a signal, and the buffer goes on working. Run under ASan.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "BufferFixture.h"
#include "SampleBuilder.h"

namespace vyx {
namespace {

using test::BinaryxD;
using test::Bytes;
using test::Image2D;
using test::Image3D;
using test::MakeSample;
using test::Sample;

using SampleMaker = std::function<std::unique_ptr<DataSample>()>;

// The table holds factories rather than samples because a sample is a unique_ptr that the buffer
// consumes; every test run builds its own. The name becomes the suffix of the generated test name,
// so it must be unique and made of letters and digits.
struct HostileCase {
  const char* name;
  SampleMaker make;
};

// GoogleTest finds this overload by argument type and uses it to print the parameter; otherwise it
// would dump the raw bytes of the struct.
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const uint32_t MAX_U32 = std::numeric_limits<uint32_t>::max();

// Describes one chunk of an image that has the same number of chunks in both directions, so the
// whole image is w * chunks by h * chunks. First pixels count from 0: segment(4, 4, 2, 5, 0)
// belongs to an 8 x 8 image and would need columns 5 to 8, one past the last column 7.
MetaDataElementsImage2D segment(uint32_t w, uint32_t h, uint32_t chunks, uint32_t fx, uint32_t fy) {
  MetaDataElementsImage2D record = Image2D(SINT16, w, h);
  record.meta_data_base.complete_flag = false;
  record.number_chunks_x = record.number_chunks_y = chunks;
  record.first_pixel_x = fx;
  record.first_pixel_y = fy;
  record.image_id = 99;
  return record;
}

// Everything but the length is a valid 2 x 2 image with its four bytes, so only the length can be
// the reason for the drop.
std::unique_ptr<DataSample> withMetaLength(int32_t length) {
  auto sample = Sample(Image2D(UINT8, 2, 2), std::vector<uint8_t>(4, 1));
  sample->meta_data_length = length;
  return sample;
}

// Sizes are chosen around integer limits. A first row of MAX_U32 plus 4 rows wraps to 3 in 32
// bits, which would look inside the 8 rows. A cube layer of 2^31 x 2 pixels wraps to 0. The cube
// at the limit has 2^31 bytes per layer and 2^32 - 1 layers, just under 2^63 bytes, so its size
// still fits a signed 64-bit number and has to be refused against the 64 bytes present.
const HostileCase HOSTILE_CASES[] = {
    {"MetadataLengthZero", [] { return withMetaLength(0); }},
    {"MetadataLengthNegative", [] { return withMetaLength(-4); }},
    {"MetadataLengthAboveBuffer", [] { return withMetaLength(META_DATA_LENGTH + 1); }},
    {"MetadataLengthBeyondShortVector",
     [] {
       auto sample = Sample(Image2D(UINT8, 2, 2), std::vector<uint8_t>(4, 1));
       // The claimed length equals the allowed maximum but the vector holds 8 bytes, so comparing
       // with the constant alone is not enough.
       sample->meta_data.resize(8);
       sample->meta_data_length = META_DATA_LENGTH;
       return sample;
     }},
    {"GarbageMetadata",
     [] { return MakeSample(IMAGE_2D, std::vector<unsigned char>(200, 0xA5), std::vector<uint8_t>(64, 1)); }},
    {"MetadataOfAnotherKind",
     [] {
       // The record is well formed in itself; only the topic says that it should be an image.
       return MakeSample(IMAGE_2D, test::Encoded<VyxEncDecBinaryxD>(BinaryxD(FLOAT32, "4", "")),
                         std::vector<uint8_t>(64, 1));
     }},
    {"UnknownDataType",
     [] {
       MetaDataElementsImage2D record = Image2D(UINT8, 2, 2);
       // Type 7 is the first number past the known types; bitsPerPixelFromDataType gives 0 for it.
       record.meta_data_base.data_type = 7;
       return Sample(record, std::vector<uint8_t>(64, 1));
     }},
    {"BytesPerPixelWiderThanTypeBigEndian",
     [] {
       // Swapping by 8-byte elements counted this way ran past the buffer.
       MetaDataElementsImage2D record = Image2D(FLOAT32, 2, 2);
       // By data type the four pixels take 16 bytes and fit into the 18 given; by this width they
       // would take 32.
       record.meta_data_base.bytes_per_pixel = 8;
       record.meta_data_base.byte_order_little_endian = false;
       return Sample(record, std::vector<uint8_t>(18, 1));
     }},
    {"BytesPerPixelZero",
     [] {
       MetaDataElementsImage2D record = Image2D(SINT16, 2, 2);
       // A size computed from this width is 0 and would fit any buffer, so the 64 bytes present
       // must not be enough to accept the sample.
       record.meta_data_base.bytes_per_pixel = 0;
       record.meta_data_base.byte_order_little_endian = false;
       return Sample(record, std::vector<uint8_t>(64, 1));
     }},
    {"WidthZero", [] { return Sample(Image2D(UINT8, 0, 2), std::vector<uint8_t>(64, 1)); }},
    {"ChunksZero", [] { return Sample(segment(2, 2, 0, 0, 0), std::vector<uint8_t>(64, 1)); }},
    {"WholeImageBeyondPixelCap", [] { return Sample(segment(65535, 1, 65535, 0, 0), std::vector<uint8_t>(64, 1)); }},
    {"ChunkProductBeyond32Bits",
     [] { return Sample(segment(MAX_U32, MAX_U32, MAX_U32, 0, 0), std::vector<uint8_t>(64, 1)); }},
    {"ImageBeyondDataBuffer", [] { return Sample(Image2D(FLOAT64, 100, 100), std::vector<uint8_t>(100, 1)); }},
    {"HugeCompleteImage", [] { return Sample(Image2D(UINT8, MAX_U32, MAX_U32), std::vector<uint8_t>(64, 1)); }},
    {"SegmentRightOfImage", [] { return Sample(segment(4, 4, 2, 5, 0), std::vector<uint8_t>(64, 1)); }},
    {"SegmentBelowImage", [] { return Sample(segment(4, 4, 2, 0, MAX_U32), std::vector<uint8_t>(64, 1)); }},
    {"CubeLayersBeyondDataBuffer", [] { return Sample(Image3D(SINT16, 2, 2, 1000), std::vector<uint8_t>(16, 1)); }},
    {"CubeLayersAtTheLimit",
     [] { return Sample(Image3D(FLOAT64, 65536, 4096, MAX_U32), std::vector<uint8_t>(64, 1)); }},
    {"CubeLayerBeyondPixelCap", [] { return Sample(Image3D(UINT8, 1u << 31, 2, 1), std::vector<uint8_t>(64, 1)); }},
    {"EmptyDataBuffer", [] { return Sample(Image2D(UINT8, 1, 1), std::vector<uint8_t>()); }},
    {"ArrayDimensionsNotANumber", [] { return Sample(BinaryxD(FLOAT32, "abc", "map"), std::vector<uint8_t>(64, 1)); }},
    {"ArrayDimensionsEmpty", [] { return Sample(BinaryxD(FLOAT32, "", "map"), std::vector<uint8_t>(64, 1)); }},
    {"ArrayDimensionsNegative", [] { return Sample(BinaryxD(FLOAT32, "-5", "map"), std::vector<uint8_t>(64, 1)); }},
    {"ArrayDimensionsSigned", [] { return Sample(BinaryxD(FLOAT32, "+5", "map"), std::vector<uint8_t>(64, 1)); }},
    {"ArrayDimensionsOverflow",
     [] { return Sample(BinaryxD(FLOAT32, "99999999999999999999", ""), std::vector<uint8_t>(64, 1)); }},
    {"ArrayDimensionsEmptyEntry",
     [] {
       MetaDataElementsBinaryxD record = BinaryxD(SINT16, "3,,4", "");
       // The declared count agrees with the three entries between the commas, which leaves the
       // empty one as the thing to refuse.
       record.meta_data_base.number_dimensions = 3;
       return Sample(record, std::vector<uint8_t>(64, 1));
     }},
    {"ArrayBeyondDataBuffer", [] { return Sample(BinaryxD(FLOAT32, "1000", ""), std::vector<uint8_t>(64, 1)); }},
    {"ArrayZeroLength", [] { return Sample(BinaryxD(FLOAT32, "0", ""), std::vector<uint8_t>(64, 1)); }},
};

class HostileSampleTest : public test::BufferFixture, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileSampleTest, IsDroppedAndTheBufferGoesOn) {
  buffer->ProcessDataSample(Sample(Image2D(UINT8, 2, 2), Bytes(std::vector<uint8_t>{1, 2, 3, 4})));
  ASSERT_EQ(signals, 1);
  const hux_image* shown = buffer->get_Image();
  // The valid sample has logged the creation of its own image; without clearing, the check below
  // that no image was created would fail.
  log.capture.clear();

  buffer->ProcessDataSample(GetParam().make());
  EXPECT_EQ(signals, 1);
  // The pointer shows that no other image took its place, the pixel that the shown one was not
  // overwritten.
  EXPECT_EQ(buffer->get_Image(), shown);
  EXPECT_EQ(pixel(2, 2), 4);
  EXPECT_TRUE(log.capture.contains("ImageBuffer: Sample dropped: ")) << log.capture.dump();
  EXPECT_FALSE(log.capture.contains("Create HUX image from sample data")) << log.capture.dump();

  // A valid sample must still get through after the drop: the second signal arrives and pixel (2,
  // 2) is the fourth byte, 8.
  buffer->ProcessDataSample(Sample(Image2D(UINT8, 2, 2), Bytes(std::vector<uint8_t>{5, 6, 7, 8})));
  EXPECT_EQ(signals, 2);
  EXPECT_EQ(pixel(2, 2), 8);
}

INSTANTIATE_TEST_SUITE_P(Samples, HostileSampleTest, ::testing::ValuesIn(HOSTILE_CASES),
                         [](const ::testing::TestParamInfo<HostileCase>& param_info) { return param_info.param.name; });

class NullSampleTest : public test::BufferFixture {};

// A null pointer has its own message, not the "Sample dropped" line of the table cases, and needs
// no image shown beforehand.
TEST_F(NullSampleTest, IsLogged) {
  buffer->ProcessDataSample(nullptr);
  EXPECT_TRUE(log.capture.contains("ImageBuffer: No data sample"));
  EXPECT_EQ(signals, 0);
}

}  // namespace
}  // namespace vyx
