// Modes 2 to 4 of the publisher simulator: 1-D and 4-D arrays as BINARY_xD samples.
#include <vyx/VyxEncDecBinaryxD.h>

#include "PublisherTexts.h"
#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxPublisherSimulator.h"
#include "vyx/simulator/ExitStatus.h"
#include "vyx/simulator/LittleEndian.h"
#include "vyx/simulator/NumberText.h"
#include "vyx/simulator/SyntheticData.h"

namespace vyx {

namespace {

// The sizes appear again as literals in the mode functions below ("500" and 2000 bytes, "1156",
// "10,20,8,42" and 134400 bytes), so a change here must be made there too.
const int OSCILLOSCOPE_ELEMENTS = 500;
const int NUMERICAL_ELEMENTS = 1156;
const int DIMENSIONS[4] = {10, 20, 8, 42};

// Flattens the four indices with the last one fastest, the order in which MultiDimensionalArray
// writes. Example: [1][15][4][12] is ((1 x 20 + 15) x 8 + 4) x 42 + 12 = 11940, where the value is
// 1 + 15 + 4 + 12 = 32.
std::string UnsignedText(const std::vector<unsigned char>& data, int a, int b, int c, int d) {
  const size_t index = ((static_cast<size_t>(a) * DIMENSIONS[1] + b) * DIMENSIONS[2] + c) * DIMENSIONS[3] + d;
  return std::to_string(simulator::ReadLittleEndian<uint16_t>(data.data(), index));
}

}  // namespace

int VyxPublisherSimulator::RunOscilloscopeTransfer() {
  return RunGeneratedMode("Oscilloscope use case", [this] {
    const std::vector<unsigned char> data = simulator::OscilloscopeTrace(OSCILLOSCOPE_ELEMENTS);
    LogArrayExamples("Checking some examples of the array of size [500]:", data.data(), data.size());
    // 500 floats of 4 bytes make the 2000 bytes given as the largest sample size.
    return PublishData_MultiDimension(4, 1, FLOAT32, "500", 2000, data, publisher_texts::SampleDescriptions());
  });
}

int VyxPublisherSimulator::RunMultiDimensionalArrayTransfer() {
  return RunGeneratedMode("Multidimensional array use case", [this] {
    const std::vector<unsigned char> data =
        simulator::MultiDimensionalArray(DIMENSIONS[0], DIMENSIONS[1], DIMENSIONS[2], DIMENSIONS[3]);
    Log(VyxLogger::VYX_INFO, "Checking some examples of the array of size [10][20][8][42]:");
    Log(VyxLogger::VYX_INFO, "Array value [1][15][4][12]: " + UnsignedText(data, 1, 15, 4, 12));
    Log(VyxLogger::VYX_INFO, "Array value [0][10][2][40]: " + UnsignedText(data, 0, 10, 2, 40));
    Log(VyxLogger::VYX_INFO, "Array value [2][05][6][20]: " + UnsignedText(data, 2, 5, 6, 20));
    // 10 x 20 x 8 x 42 elements of 2 bytes are 134400 bytes. The largest value is 9 + 19 + 7 + 41
    // = 76, so the unsigned data reads the same as SINT16.
    return PublishData_MultiDimension(2, 4, SINT16, "10,20,8,42", 134400, data, publisher_texts::SampleDescriptions());
  });
}

int VyxPublisherSimulator::PublishData_MultiDimension(unsigned bytes_per_pixel, int number_dimensions,
                                                      unsigned data_type, const std::string& array_dimensions,
                                                      int max_size, const std::vector<unsigned char>& data,
                                                      const std::vector<std::string>& descriptions) {
  // Registration comes first: the publisher is used only after it succeeded, and a failure ends
  // the mode before any sample is built.
  if (!RegisterOrQuit(max_size)) return simulator::EXIT_STARTUP_FAILED;
  auto encoder = std::make_unique<VyxEncDecBinaryxD>();
  publisher->set_topic_id(encoder->get_topic_id());
  MetaDataElementsBinaryxD record;
  InitMetaDataBinaryXD(&record, bytes_per_pixel, static_cast<unsigned>(number_dimensions), true, true, true, data_type,
                       array_dimensions);
  record.labels = "multidim";
  PublishingLoop(
      [&](int sample_id) {
        // The description is the only field that changes between samples; the texts are used in
        // rotation, so the list must not be empty.
        record.meta_data_base.description = descriptions[sample_id % descriptions.size()];
        return TransferData(encoder.get(), record, data, sample_id);
      },
      "");
  return simulator::EXIT_NORMAL;
}

int VyxPublisherSimulator::RunNumericalSampleArrayTransfer() {
  return RunGeneratedMode("numerical sample array use case", [this] {
    if (!RegisterOrQuit(NUMERICAL_ELEMENTS * 4)) return simulator::EXIT_STARTUP_FAILED;
    auto encoder = std::make_unique<VyxEncDecBinaryxD>();
    publisher->set_topic_id(encoder->get_topic_id());
    MetaDataElementsBinaryxD record;
    InitMetaDataBinaryXD(&record, 4, 1, true, true, true, FLOAT32, "1156");
    record.meta_data_base.description = "Numerical sample array transfer";
    record.configuration_map_name = "ConfigurationMap_WQZ";
    record.labels = "numerical, sample";
    // Shift of the ramp, kept across calls of the loop body: sample 0 holds 1 to 1156, the next
    // one 2 to 1156 followed by 1.
    int k = 0;
    std::vector<unsigned char> data;
    PublishingLoop(
        [&](int sample_id) {
          // The fill function appends, so without this each sample would grow by 4624 bytes beyond
          // the registered size.
          data.clear();
          FillDataVectorNumericalSample(NUMERICAL_ELEMENTS, k, data);
          // A failed send returns before k moves on, so the shift advances only with samples that
          // were sent.
          if (!TransferData(encoder.get(), record, data, sample_id)) return false;
          // Only k modulo the element count matters; keeping it small avoids an overflow.
          k = (k + 1) % NUMERICAL_ELEMENTS;
          return true;
        },
        "");
    return simulator::EXIT_NORMAL;
  });
}

void VyxPublisherSimulator::FillDataVectorNumericalSample(int count, int k, std::vector<unsigned char>& data) const {
  // Only the part appended by this call is logged. The data pointer is taken after the append,
  // which may move the buffer.
  const size_t start = data.size();
  simulator::AppendNumericalSample(count, k, data);
  LogArrayExamples("Checking some examples of the array", data.data() + start, data.size() - start);
}

bool VyxPublisherSimulator::TransferData(VyxEncDecBinaryxD* encoder, const MetaDataElementsBinaryxD& record,
                                         const std::vector<unsigned char>& data, int sample_id) {
  // The record is encoded anew for each sample, so changes made by the loop body reach the
  // metadata.
  return SendSample(encoder->Encode(record), *encoder, sample_id, data, true);
}

void VyxPublisherSimulator::LogArrayExamples(const std::string& title, const unsigned char* floats, size_t size) const {
  Log(VyxLogger::VYX_INFO, title);
  // Logs up to 20 values from the middle of the array. The size check stops at the last whole
  // float; an array below 251 x 4 = 1004 bytes gives no value lines.
  for (size_t i = 250; i < 270 && (i + 1) * sizeof(float) <= size; ++i) {
    Log(VyxLogger::VYX_INFO, "Array value [" + std::to_string(i) +
                                 "]: " + simulator::FixedText(simulator::ReadLittleEndian<float>(floats, i)));
  }
}

}  // namespace vyx
