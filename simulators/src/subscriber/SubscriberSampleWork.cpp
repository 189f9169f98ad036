// What the subscriber simulator does with one received sample, by mode.
#include <vyx/VyxEncDecBinaryxD.h>
#include <vyx/VyxEncDecImage3D.h>

#include "SubscriberTexts.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/VyxSubscriberSimulator.h"
#include "vyx/simulator/LittleEndian.h"
#include "vyx/simulator/NumberText.h"
#include "vyx/simulator/SampleShape.h"

namespace vyx {

namespace {
// Smallest arrays that hold the examples the modes log: elements 250 to 269 of the trace, and
// [2][15][6][40] of the four-dimensional array.
const std::vector<uint64_t> OSCILLOSCOPE_MINIMUM{270};
// Each entry is one more than the largest index used on its axis. The logged examples
// [1][15][4][12], [0][10][2][40] and [2][5][6][20] reach 2, 15, 6 and 40, which gives 3, 16, 7 and
// 41.
const std::vector<uint64_t> MULTIDIM_MINIMUM{3, 16, 7, 41};
}  // namespace

// The topic is tested before decoding because the decoder used here understands only 3D image
// metadata. The dump comes last and relies on the decoded values.
void VyxSubscriberSimulator::HandleImageSample(DataSample& sample) {
  if (sample.topic_id != IMAGE_3D) {
    SkipSample(subscriber_texts::IMAGE_MODE, sample, "topic " + std::to_string(sample.topic_id) + " is not IMAGE_3D");
    return;
  }
  VyxEncDecImage3D decoder;
  if (decoder.Decode(sample.meta_data_length, sample.meta_data) != 1) {
    SkipSample(subscriber_texts::IMAGE_MODE, sample, "metadata could not be decoded");
    return;
  }
  logMetaDataImage3D(&sample, &decoder);
  PrintStatistics();
  DumpAsFile(&sample, &decoder);
}

void VyxSubscriberSimulator::HandleOscilloscopeSample(DataSample& sample) {
  const std::vector<std::string> dimensions = getDimensions(&sample);
  std::vector<uint64_t> sizes;
  // An empty list can only mean failed decoding, as getDimensions returns at least one part
  // otherwise.
  const std::string problem =
      dimensions.empty()
          ? "metadata could not be decoded"
          : simulator::ArrayShapeProblem(dimensions, OSCILLOSCOPE_MINIMUM, sizeof(float), sample.data.size(), &sizes);
  if (!problem.empty()) {
    SkipSample(subscriber_texts::OSCILLOSCOPE_MODE, sample, problem);
    return;
  }
  Log(VyxLogger::VYX_INFO, "Checking some examples of the transferred array of size [500]:");
  // The bounds are fixed, and the minimum of 270 elements is what keeps them inside the data:
  // index 269 ends at byte 1080 with 4-byte floats.
  for (size_t i = 250; i < 270; ++i) {
    Log(VyxLogger::VYX_INFO, "Array value [" + std::to_string(i) + "]: " +
                                 simulator::FixedText(simulator::ReadLittleEndian<float>(sample.data.data(), i)));
  }
  PrintStatistics();
}

void VyxSubscriberSimulator::HandleMultiDimSample(DataSample& sample) {
  const std::vector<std::string> dimensions = getDimensions(&sample);
  std::vector<uint64_t> sizes;
  // The shape check also fills sizes, which the index calculation below depends on, so sizes may
  // be used only once problem is empty.
  const std::string problem =
      dimensions.empty()
          ? "metadata could not be decoded"
          : simulator::ArrayShapeProblem(dimensions, MULTIDIM_MINIMUM, element_size, sample.data.size(), &sizes);
  if (!problem.empty()) {
    SkipSample(subscriber_texts::MULTIDIM_MODE, sample, problem);
    return;
  }
  auto element = [&](uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    // The last index runs fastest. With sizes 10, 20, 8 and 42, element [1][15][4][12] gives
    // 1*20+15 = 35, then 35*8+4 = 284, then 284*42+12 = 11940.
    const uint64_t index = ((a * sizes[1] + b) * sizes[2] + c) * sizes[3] + d;
    return std::to_string(simulator::ReadLittleEndian<uint16_t>(sample.data.data(), static_cast<size_t>(index)));
  };
  Log(VyxLogger::VYX_INFO, "Checking some examples of the transferred array of size [10][20][8][42]:");
  Log(VyxLogger::VYX_INFO, "Array value [1][15][4][12]: " + element(1, 15, 4, 12));
  Log(VyxLogger::VYX_INFO, "Array value [0][10][2][40]: " + element(0, 10, 2, 40));
  Log(VyxLogger::VYX_INFO, "Array value [2][05][6][20]: " + element(2, 5, 6, 20));
  PrintStatistics();
}

// Decodes and logs the metadata, then splits the dimension text at commas. Decoding failure gives
// an empty list.
std::vector<std::string> VyxSubscriberSimulator::getDimensions(DataSample* sample) {
  VyxEncDecBinaryxD decoder;
  if (decoder.Decode(sample->meta_data_length, sample->meta_data) != 1) return {};
  logMetaDataBinaryxD(sample, &decoder);
  // Starting with one empty part means that 10,20 gives two parts, a trailing comma adds an empty
  // one, and empty text still yields a single empty part.
  std::vector<std::string> parts(1);
  for (char c : decoder.get_array_dimensions()) {
    if (c == ',') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace vyx
