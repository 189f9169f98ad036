#include "MetaDataSamples.h"

#include <vyx/VyxConstants.h>

#include <gtest/gtest.h>

namespace vyx {
namespace test {
namespace {

// A block must fit the sample's metadata buffer: up to META_DATA_LENGTH bytes are taken, one
// more is refused (no truncated or oversized block is handed out).
TEST(EncDecLimits, BlockUpToMetaDataLengthIsAcceptedOneMoreIsRefused) {
  MetaDataElementsImage3D record = SampleImage3D();
  VyxEncDecImage3D encoder;
  size_t last_size = 0;
  std::string description;
  while (record.meta_data_base.description.size() <= static_cast<size_t>(META_DATA_LENGTH) &&
         encoder.Encode(record) == 1) {
    last_size = encoder.get_meta_data().size();
    description = record.meta_data_base.description;
    record.meta_data_base.description += 'x';
  }
  ASSERT_EQ(last_size, static_cast<size_t>(META_DATA_LENGTH));
  ExpectCleared(encoder);

  record.meta_data_base.description = description;
  ASSERT_EQ(encoder.Encode(record), 1);
  const std::vector<unsigned char> block = encoder.get_meta_data();
  ASSERT_EQ(block.size(), static_cast<size_t>(META_DATA_LENGTH));
  VyxEncDecImage3D decoder;
  ASSERT_EQ(decoder.Decode(META_DATA_LENGTH, block), 1);
  ExpectImage3D(decoder, record);
}

// A refused record must not leave the previous sample's block behind to be sent again.
TEST(EncDecLimits, RefusedEncodeDropsThePreviousBlock) {
  VyxEncDecBinaryxD encoder;
  ASSERT_EQ(encoder.Encode(SampleBinaryxD()), 1);
  MetaDataElementsBinaryxD oversized = SampleBinaryxD();
  oversized.labels.assign(4 * META_DATA_LENGTH, 'l');
  EXPECT_EQ(encoder.Encode(oversized), -1);
  ExpectCleared(encoder);
}

}  // namespace
}  // namespace test
}  // namespace vyx
