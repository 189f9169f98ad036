// Modes 5 to 7 of the publisher simulator: a segmented image (IMAGE_2D) and unsigned 16-bit
// and 32-bit images (IMAGE_3D).
#include <vyx/VyxEncDecImage2D.h>
#include <vyx/VyxEncDecImage3D.h>

#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxPublisherSimulator.h"
#include "vyx/simulator/ExitStatus.h"
#include "vyx/simulator/SyntheticData.h"

namespace vyx {

namespace {
const unsigned SEGMENT_SIZE = 100;
const unsigned CHUNKS = 5;
// One segment: 100 x 100 pixels of 2 bytes. It must follow a change of SEGMENT_SIZE, as it is the
// size registered for the samples.
const int SEGMENT_BYTES = 20000;
const int UNSIGNED_IMAGE_SIZE = 1000;
}  // namespace

int VyxPublisherSimulator::RunSegmentedImageTransfer() {
  return RunGeneratedMode("Segmented image use case", [this] {
    if (!RegisterOrQuit(SEGMENT_BYTES)) return simulator::EXIT_STARTUP_FAILED;
    PublishData_SegmentedImageTransfer(2, SEGMENT_SIZE, SEGMENT_SIZE, SEGMENT_BYTES);
    return simulator::EXIT_NORMAL;
  });
}

void VyxPublisherSimulator::PublishData_SegmentedImageTransfer(int bytes_per_pixel, unsigned width, unsigned height,
                                                               int vector_elements) {
  auto encoder = std::make_unique<VyxEncDecImage2D>();
  publisher->set_topic_id(encoder->get_topic_id());
  MetaDataElementsImage2D record;
  // The pixels are generated as unsigned 16-bit values, but the largest is 100 x 24 = 2400, so
  // they read the same as SINT16.
  FillMetadataBase(record, bytes_per_pixel, 2, false, true, SINT16);
  FillMetadataSpecific(record, width, height, 1, 1, CHUNKS, CHUNKS);
  record.meta_data_base.description = "segmented image transfer";
  // Position in the grid, i for the column and j for the row. Together with image_id it lives
  // outside the loop body, which sends one segment per call.
  int i = 0;
  int j = 0;
  uint32_t image_id = 0;
  std::vector<unsigned char> data;
  PublishingLoop(
      [&](int sample_id) {
        data.clear();
        simulator::AppendImageSegment(width, height, i, j, CHUNKS, data);
        // The columns run fastest. The segment at i = 4, j = 4 has offsets 400 and 400 and is the
        // 25th and last of its image.
        const bool end_of_row = i == static_cast<int>(CHUNKS) - 1;
        const bool last = end_of_row && j == static_cast<int>(CHUNKS) - 1;
        CompleteMetadataSpecific(record, width * static_cast<unsigned>(i), height * static_cast<unsigned>(j), last,
                                 image_id);
        if (!SendSample(encoder->Encode(record), *encoder, sample_id, data, true,
                        "Vector elements: " + std::to_string(vector_elements))) {
          return false;
        }
        // The position moves on only after a successful send, so a failed one leaves the same
        // segment and image_id current. After the last segment i and j return to 0 and the next
        // image begins.
        if (last) ++image_id;
        i = end_of_row ? 0 : i + 1;
        if (end_of_row) j = last ? 0 : j + 1;
        return true;
      },
      "");
}

int VyxPublisherSimulator::RunUnsignedIntegerTransfer(unsigned bits) {
  return RunGeneratedMode("Unsigned Integer use case", [this, bits] {
    // Only 32 selects the wide format; any other value is described as 2-byte UINT16, so bits must
    // be 16 or 32 to agree with the generated data.
    const bool wide = bits == 32;
    const unsigned bytes_per_pixel = wide ? 4 : 2;
    // One million pixels stay in range: the last one is 999999 x 0.0655, truncated to 65499, or
    // 999999 x 4294 = 4293995706. The buffer takes 2000000 or 4000000 bytes, which fits the int
    // size below.
    const std::vector<unsigned char> data = simulator::UnsignedRamp(bits, UNSIGNED_IMAGE_SIZE * UNSIGNED_IMAGE_SIZE);
    return PublishData_UnsignedIntegerTransfer(bytes_per_pixel, UNSIGNED_IMAGE_SIZE, UNSIGNED_IMAGE_SIZE, 2,
                                               wide ? UINT32 : UINT16, static_cast<int>(data.size()), data,
                                               {"Unsigned Integer"});
  });
}

// The pixel counts come as y before x, while the metadata call takes the width (x) first. The
// square image used here would not reveal a mix-up.
int VyxPublisherSimulator::PublishData_UnsignedIntegerTransfer(unsigned bytes_per_pixel, int number_pixels_y,
                                                               int number_pixels_x, int number_dimensions,
                                                               unsigned data_type, int max_size,
                                                               const std::vector<unsigned char>& data,
                                                               const std::vector<std::string>& descriptions) {
  if (!RegisterOrQuit(max_size)) return simulator::EXIT_STARTUP_FAILED;
  MetaDataElementsImage3D record;
  auto encoder = std::make_unique<VyxEncDecImage3D>();
  publisher->set_topic_id(encoder->get_topic_id());
  PublishingLoop(
      [&](int sample_id) {
        record.meta_data_base.description = descriptions[sample_id % descriptions.size()];
        FillMetadataBase(record, static_cast<int>(bytes_per_pixel), static_cast<unsigned>(number_dimensions), true,
                         true, true, data_type);
        FillMetadataSpecific(record, static_cast<unsigned>(number_pixels_x), static_cast<unsigned>(number_pixels_y), 1,
                             1, 1, 1);
        return SendSample(encoder->Encode(record), *encoder, sample_id, data);
      },
      "RunUnsignedIntegerTransfer()");
  return simulator::EXIT_NORMAL;
}

}  // namespace vyx
