#include "MetaDataSamples.h"

#include <vyx/VyxConstants.h>

#include <gtest/gtest.h>

#include <regex>

namespace vyx {
namespace test {
namespace {

// The consumer's view: the block sits at the start of the sample's fixed-size metadata
// buffer, followed by whatever the slot held before.
std::vector<unsigned char> InSampleBuffer(const std::vector<unsigned char>& block) {
  std::vector<unsigned char> buffer(META_DATA_LENGTH, 0xAB);
  std::copy(block.begin(), block.end(), buffer.begin());
  return buffer;
}

// Encodes the record with a fresh encoder and decodes the block, as a consumer does, from
// the sample's metadata buffer.
template <typename Coder, typename Elements>
Coder RoundTrip(const Elements& record) {
  Coder encoder;
  EXPECT_EQ(encoder.Encode(record), 1);
  const std::vector<unsigned char> block = encoder.get_meta_data();
  Coder decoder;
  EXPECT_EQ(decoder.Decode(static_cast<int>(block.size()), InSampleBuffer(block)), 1);
  EXPECT_EQ(decoder.get_meta_data(), block);
  return decoder;
}

TEST(EncDecRoundTrip, Image2DKeepsEveryField) {
  const MetaDataElementsImage2D record = SampleImage2D();
  ExpectImage2D(RoundTrip<VyxEncDecImage2D>(record), record);
}

TEST(EncDecRoundTrip, Image3DKeepsEveryField) {
  const MetaDataElementsImage3D record = SampleImage3D();
  ExpectImage3D(RoundTrip<VyxEncDecImage3D>(record), record);
}

TEST(EncDecRoundTrip, BinaryxDKeepsEveryFieldAndHasNoWorldCoordinates) {
  const MetaDataElementsBinaryxD record = SampleBinaryxD();
  ExpectBinaryxD(RoundTrip<VyxEncDecBinaryxD>(record), record);
}

TEST(EncDecRoundTrip, EmptyOptionalTextsStayEmpty) {
  MetaDataElementsBinaryxD record = SampleBinaryxD();
  record.meta_data_base.description.clear();
  record.configuration_map_name.clear();
  record.labels.clear();
  ExpectBinaryxD(RoundTrip<VyxEncDecBinaryxD>(record), record);
}

// The encoder knows its record at once: producers log its time before writing the block.
TEST(EncDecRoundTrip, EncoderGettersDescribeTheEncodedRecord) {
  const MetaDataElementsImage2D record = SampleImage2D();
  VyxEncDecImage2D encoder;
  ASSERT_EQ(encoder.Encode(record), 1);
  ExpectImage2D(encoder, record);
}

// The three flags are neighbours in the block; each combination must come back unmixed.
TEST(EncDecRoundTrip, FlagsKeepTheirPlaces) {
  for (int bits = 0; bits < 8; ++bits) {
    MetaDataElementsImage3D record = SampleImage3D();
    record.meta_data_base.complete_flag = (bits & 1) != 0;
    record.meta_data_base.last_segment = (bits & 2) != 0;
    record.meta_data_base.byte_order_little_endian = (bits & 4) != 0;
    SCOPED_TRACE(bits);
    ExpectBase(RoundTrip<VyxEncDecImage3D>(record), record.meta_data_base);
  }
}

// Producers leave the time empty; the encoder stamps it, and the stamp travels with the block.
TEST(EncDecRoundTrip, EncodeStampsTheTimeWhenEmpty) {
  MetaDataElementsImage3D record = SampleImage3D();
  record.meta_data_base.utc_timestamp.clear();
  VyxEncDecImage3D encoder;
  ASSERT_EQ(encoder.Encode(record), 1);
  const std::string stamp = encoder.get_utc_timestamp();
  EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6})"))) << stamp;

  const std::vector<unsigned char> block = encoder.get_meta_data();
  VyxEncDecImage3D decoder;
  ASSERT_EQ(decoder.Decode(static_cast<int>(block.size()), block), 1);
  EXPECT_EQ(decoder.get_utc_timestamp(), stamp);
}

// A producer keeps one encoder for its stream: each Encode describes only its own record.
TEST(EncDecRoundTrip, ReusedEncoderDescribesTheLastRecord) {
  VyxEncDecImage2D encoder;
  ASSERT_EQ(encoder.Encode(SampleImage2D()), 1);
  MetaDataElementsImage2D next;
  next.meta_data_base.utc_timestamp = "later";
  next.number_pixels_x = 5;
  ASSERT_EQ(encoder.Encode(next), 1);
  const std::vector<unsigned char> block = encoder.get_meta_data();

  VyxEncDecImage2D decoder;
  ASSERT_EQ(decoder.Decode(static_cast<int>(block.size()), block), 1);
  ExpectImage2D(decoder, next);
}

TEST(EncDecKinds, TopicIdAndKindThroughTheBase) {
  for (const Kind& kind : AllKinds()) {
    SCOPED_TRACE(kind.name);
    std::unique_ptr<VyxEncDec> decoder = kind.create();
    EXPECT_EQ(decoder->get_topic_id(), kind.topic_id);
    EXPECT_TRUE(decoder->get_meta_data().empty());
    ExpectCleared(*decoder);
  }
  EXPECT_EQ(VyxEncDecImage2D().get_topic_id(), 0);
  EXPECT_EQ(VyxEncDecImage3D().get_topic_id(), 1);
  EXPECT_EQ(VyxEncDecBinaryxD().get_topic_id(), 2);
}

}  // namespace
}  // namespace test
}  // namespace vyx
