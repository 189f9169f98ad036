// Builds without the data-transfer library: attaching resets the buffer's stream state and logs
// that no acquisition exists; samples are still taken through ProcessDataSample.
#include <gtest/gtest.h>

#include "BufferFixture.h"
#include "SampleBuilder.h"

namespace vyx {
namespace {

using test::BufferFixture;

TEST_F(BufferFixture, AttachWithoutDataTransferKeepsTheBufferUsable) {
  MetaDataElementsImage2D record = test::Image2D(FLOAT32, 2, 2);
  record.wcs_info.cd1_1 = record.wcs_info.cd1_2 = record.wcs_info.cd2_1 = record.wcs_info.cd2_2 = 1e-4f;
  record.wcs_info.type_1 = "RA---TAN";
  record.wcs_info.type_2 = "DEC--TAN";
  buffer->ProcessDataSample(test::Sample(record, test::Bytes(std::vector<float>(4, 1.0f))));
  ASSERT_NE(buffer->get_PropertyList(), nullptr);

  buffer->AttachDataStream("rux.rr://127.0.0.1:1 stream");
  EXPECT_TRUE(log.capture.contains("ImageBuffer: Attaching data stream: rux.rr://127.0.0.1:1 stream"));
  EXPECT_TRUE(log.capture.contains("ImageBuffer: No data acquisition"));
  EXPECT_FALSE(buffer->get_AttachedToStream());
  EXPECT_FALSE(buffer->get_FirstSegmentReceived());
  EXPECT_EQ(buffer->get_Wcs(), nullptr);
  EXPECT_EQ(buffer->get_PropertyList(), nullptr);
  EXPECT_NE(buffer->get_Image(), nullptr);
  buffer->DetachDataStream("rux.rr://127.0.0.1:1 stream");
}

}  // namespace
}  // namespace vyx
