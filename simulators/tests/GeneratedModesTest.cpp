// Modes 2 to 7 of the publisher simulator as a subscriber receives them, and modes 2 and 3 of
// the subscriber simulator, with one broker and with two.
#include <gtest/gtest.h>
#include <signal.h>

#include <vyx/VyxEncDecBinaryxD.h>
#include <vyx/VyxEncDecImage2D.h>
#include <vyx/VyxEncDecImage3D.h>

#include <cmath>
#include <functional>
#include <ostream>

#include "SimulatorTestSupport.h"
#include "vyx/simulator/LittleEndian.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

using simulator::ReadLittleEndian;

// CheckOscilloscope picks the entry by sample id modulo 3, so the order of the three texts counts:
// sample 4 carries "Not so short description".
const std::vector<std::string> DESCRIPTIONS{"Short description", "Not so short description",
                                            "Very looooooooooooooooooooong description"};

// Fills the caller's decoder, which the checks then read field by field. An ASSERT leaves only the
// function it stands in, so callers wrap this in ASSERT_NO_FATAL_FAILURE; without that they would
// go on to compare the fields of a decoder that failed.
template <class Decoder>
void Decode(const DataSample& sample, Decoder& decoder) {
  ASSERT_EQ(decoder.Decode(sample.meta_data_length, sample.meta_data), 1);
  EXPECT_TRUE(decoder.get_byte_order_little_endian());
  // 26 characters are a date, a separator and a time with six decimals: 10 + 1 + 8 + 1 + 6.
  EXPECT_EQ(decoder.get_utc_timestamp().size(), 26u) << decoder.get_utc_timestamp();
}

// Mode 2: one dimension of 500 floats of 4 bytes, hence 2000 bytes. The elements checked hold a
// tenth of their index (254 gives 25.4), except element 255, which holds the marker 1.23456.
void CheckOscilloscope(const DataSample& sample) {
  VyxEncDecBinaryxD d;
  ASSERT_NO_FATAL_FAILURE(Decode(sample, d));
  EXPECT_EQ(sample.topic_id, 2);
  EXPECT_EQ(d.get_bytes_per_pixel(), 4u);
  EXPECT_EQ(d.get_number_dimensions(), 1u);
  EXPECT_EQ(d.get_data_type(), 3u);
  EXPECT_EQ(d.get_array_dimensions(), "500");
  EXPECT_EQ(d.get_labels(), "multidim");
  EXPECT_EQ(d.get_configuration_map_name(), "");
  EXPECT_EQ(d.get_description(), DESCRIPTIONS[static_cast<size_t>(sample.sample_id) % 3]);
  ASSERT_EQ(sample.data.size(), 2000u);
  // The last argument of ReadLittleEndian counts elements, not bytes: 499 is the last float of the
  // 2000 bytes.
  EXPECT_EQ(ReadLittleEndian<float>(sample.data.data(), 0), 1.23456f);
  EXPECT_EQ(ReadLittleEndian<float>(sample.data.data(), 255), 1.23456f);
  EXPECT_EQ(ReadLittleEndian<float>(sample.data.data(), 254), 25.4f);
  EXPECT_EQ(ReadLittleEndian<float>(sample.data.data(), 499), 49.9f);
}

// Mode 3: 10 x 20 x 8 x 42 = 67200 elements of 2 bytes give the 134400 bytes, and each element is
// the sum of its four indices.
void CheckMultiDimensional(const DataSample& sample) {
  VyxEncDecBinaryxD d;
  ASSERT_NO_FATAL_FAILURE(Decode(sample, d));
  EXPECT_EQ(d.get_bytes_per_pixel(), 2u);
  EXPECT_EQ(d.get_number_dimensions(), 4u);
  EXPECT_EQ(d.get_data_type(), 1u);
  EXPECT_EQ(d.get_array_dimensions(), "10,20,8,42");
  ASSERT_EQ(sample.data.size(), 134400u);
  EXPECT_EQ(sample.data[0], 0);
  EXPECT_EQ(sample.data[1], 0);
  // The last element is 9 + 19 + 7 + 41 = 76; its low byte comes first, which pins the byte order
  // independently of ReadLittleEndian.
  EXPECT_EQ(sample.data[134398], 76);
  EXPECT_EQ(sample.data[134399], 0);
  // k advances with the innermost loop, so the last dimension varies fastest, in the order the
  // metadata names the dimensions. Swapping loops would compare the wrong elements.
  size_t k = 0;
  for (int a = 0; a < 10; ++a)
    for (int b = 0; b < 20; ++b)
      for (int c = 0; c < 8; ++c)
        for (int e = 0; e < 42; ++e, ++k) ASSERT_EQ(ReadLittleEndian<uint16_t>(sample.data.data(), k), a + b + c + e);
}

// Mode 4: 1156 floats of 4 bytes, 4624 bytes in all, whose values shift by one element with each
// sample id.
void CheckNumericalSample(const DataSample& sample) {
  VyxEncDecBinaryxD d;
  ASSERT_NO_FATAL_FAILURE(Decode(sample, d));
  EXPECT_EQ(d.get_array_dimensions(), "1156");
  EXPECT_EQ(d.get_configuration_map_name(), "ConfigurationMap_WQZ");
  EXPECT_EQ(d.get_labels(), "numerical, sample");
  EXPECT_EQ(d.get_description(), "Numerical sample array transfer");
  ASSERT_EQ(sample.data.size(), 4624u);
  // The k-th sample has id k: element j is ((k + j) modulo 1156) + 1.
  for (int j = 0; j < 1156; ++j) {
    // For sample 3, element 1155 is (3 + 1155) % 1156 + 1 = 3: the ramp wraps around within the
    // array. ASSERT ends the loop at the first wrong element instead of reporting up to 1156 of
    // them.
    ASSERT_EQ(ReadLittleEndian<float>(sample.data.data(), static_cast<size_t>(j)),
              static_cast<float>((sample.sample_id + j) % 1156 + 1));
  }
}

// Mode 5: an image is cut into 5 x 5 segments of 100 x 100 pixels, one per sample, so everything
// expected follows from the sample id. Sample 32 is segment i = 2, j = 1 of image 1: it starts at
// pixel (200, 100) and is filled with 100 * (2 + 5) = 700.
void CheckSegment(const DataSample& sample) {
  VyxEncDecImage2D d;
  ASSERT_NO_FATAL_FAILURE(Decode(sample, d));
  EXPECT_EQ(sample.topic_id, 0);
  // i runs fastest; j moves on after every fifth sample and starts again after 25.
  const int i = sample.sample_id % 5;
  const int j = sample.sample_id / 5 % 5;
  EXPECT_EQ(d.get_number_pixels_x(), 100u);
  EXPECT_EQ(d.get_number_pixels_y(), 100u);
  EXPECT_EQ(d.get_number_chunks_x(), 5u);
  EXPECT_EQ(d.get_number_chunks_y(), 5u);
  EXPECT_FALSE(d.get_complete_flag());
  EXPECT_EQ(d.get_data_type(), 1u);
  EXPECT_EQ(d.get_description(), "segmented image transfer");
  EXPECT_EQ(d.get_first_pixel_x(), 100u * static_cast<uint32_t>(i));
  EXPECT_EQ(d.get_first_pixel_y(), 100u * static_cast<uint32_t>(j));
  // Holds for the last of each 25 samples only, such as ids 24 and 49.
  EXPECT_EQ(d.get_last_segment(), i == 4 && j == 4);
  EXPECT_EQ(d.get_image_id(), static_cast<uint32_t>(sample.sample_id / 25));
  ASSERT_EQ(sample.data.size(), 20000u);
  for (size_t p = 0; p < 10000; ++p) {
    ASSERT_EQ(ReadLittleEndian<uint16_t>(sample.data.data(), p), 100 * (i + 5 * j));
  }
}

// Modes 6 and 7: a ramp over 1000 x 1000 pixels. bits is 16 or 32; any value other than 16 takes
// the 32-bit expectations.
void CheckUnsigned(const DataSample& sample, unsigned bits) {
  VyxEncDecImage3D d;
  ASSERT_NO_FATAL_FAILURE(Decode(sample, d));
  EXPECT_EQ(sample.topic_id, 1);
  EXPECT_EQ(d.get_number_pixels_x(), 1000u);
  EXPECT_EQ(d.get_number_pixels_y(), 1000u);
  EXPECT_EQ(d.get_description(), "Unsigned Integer");
  EXPECT_EQ(d.get_data_type(), bits == 16 ? 5u : 6u);
  EXPECT_EQ(d.get_bytes_per_pixel(), bits / 8);
  ASSERT_EQ(sample.data.size(), 1000000u * bits / 8);
  const uint8_t* data = sample.data.data();
  if (bits == 16) {
    EXPECT_EQ(ReadLittleEndian<uint16_t>(data, 16), 1);
    // 999999 * 0.0655 is 65499.93, so the value is truncated; rounding would give 65500. The ramp
    // stays below 65536 and never wraps.
    EXPECT_EQ(ReadLittleEndian<uint16_t>(data, 999999), 65499);
    for (size_t k = 0; k < 1000000; ++k) {
      ASSERT_EQ(ReadLittleEndian<uint16_t>(data, k), static_cast<uint16_t>(std::trunc(k * 0.0655)));
    }
  } else {
    EXPECT_EQ(ReadLittleEndian<uint32_t>(data, 1), 4294u);
    // 999999 * 4294 lies just below 2^32, so the product fits, and above 2^31, so a reader that
    // took the pixels as signed would see a negative number.
    EXPECT_EQ(ReadLittleEndian<uint32_t>(data, 999999), 4293995706u);
    for (size_t k = 0; k < 1000000; ++k) {
      ASSERT_EQ(ReadLittleEndian<uint32_t>(data, k), static_cast<uint32_t>(k) * 4294u);
    }
  }
}

// Pairs a publisher mode with the check of one of its samples. std::function takes both the plain
// functions and the lambdas that fix the bit width.
struct ModeCase {
  int mode;
  std::function<void(const DataSample&)> check;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase; without it a failing case is shown as raw bytes.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << c.mode; }

class GeneratedMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(GeneratedMode, SamplesCarryTheGeneratedDataAndMetadata) {
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  const std::string stream = UniqueName("mode");
  auto publisher =
      StartProgram("vyxPublisherSimulator",
                   {"-b", broker.Uri(), "-s", stream, "-v", "50", "-m", std::to_string(GetParam().mode)}, &broker);
  // The stream has to exist before a reader attaches, and this line shows that the publisher has
  // got as far as its samples.
  ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", seconds(60))) << AllOutput(*publisher);
  {
    // The block ends the reader's life before the publisher is interrupted.
    StreamReader reader(broker, stream);
    ASSERT_TRUE(reader.ok());
    ASSERT_TRUE(reader.WaitForSamples(4));
    // The checks derive what they expect from the sample id, so it does not matter which sample
    // the reader catches first.
    for (const auto& sample : reader.Samples()) {
      SCOPED_TRACE("sample " + std::to_string(sample->sample_id));
      ASSERT_NO_FATAL_FAILURE(GetParam().check(*sample));
    }
  }
  publisher->signal(SIGINT);
  EXPECT_EQ(publisher->wait(seconds(60)), 0);
  EXPECT_NE(AllOutput(*publisher).find("VyxPublisherSimulator stopped"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Modes, GeneratedMode,
                         ::testing::Values(ModeCase{2, CheckOscilloscope}, ModeCase{3, CheckMultiDimensional},
                                           ModeCase{4, CheckNumericalSample}, ModeCase{5, CheckSegment},
                                           ModeCase{6, [](const DataSample& s) { CheckUnsigned(s, 16); }},
                                           ModeCase{7, [](const DataSample& s) { CheckUnsigned(s, 32); }}),
                         [](const ::testing::TestParamInfo<ModeCase>& param_info) {
                           return "Mode" + std::to_string(param_info.param.mode);
                         });

// The subscriber simulator in modes 2 and 3 against the matching publisher modes, at the
// stream's broker or at a second broker that names the first as remote.
struct SubscriberCase {
  int mode;
  bool remote;
  // Texts that must each appear in the subscriber's output within 60 seconds.
  std::vector<std::string> lines;
};

void PrintTo(const SubscriberCase& c, std::ostream* os) { *os << "mode " << c.mode << (c.remote ? " remote" : ""); }

class SubscriberMode : public ::testing::TestWithParam<SubscriberCase> {};

TEST_P(SubscriberMode, LogsTheExampleValuesAndStatistics) {
  const SubscriberCase& c = GetParam();
  TestBroker publishing{SimulatorBrokerSettings()};
  // Constructed in every case but started only for a remote one.
  TestBroker receiving{SimulatorBrokerSettings()};
  ASSERT_TRUE(publishing.Start()) << publishing.Output();
  if (c.remote) {
    ASSERT_TRUE(receiving.Start()) << receiving.Output();
  }
  const TestBroker& local = c.remote ? receiving : publishing;
  const std::string stream = UniqueName("sub");
  const std::string mode = std::to_string(c.mode);
  auto publisher = StartProgram("vyxPublisherSimulator",
                                {"-b", publishing.Uri(), "-s", stream, "-v", "100", "-m", mode}, &publishing);
  ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", seconds(60))) << AllOutput(*publisher);
  std::vector<std::string> args{"-b", local.Uri(), "-s", stream, "-m", mode, "-a", "1"};
  // The subscriber then talks to its own broker and learns from -r where the stream is published.
  if (c.remote) args.insert(args.end(), {"-r", publishing.Uri()});
  auto subscriber = StartProgram("vyxSubscriberSimulator", args, &local);
  for (const std::string& line : c.lines) {
    ASSERT_TRUE(subscriber->waitForOutput(line, seconds(60))) << line << "\n" << AllOutput(*subscriber);
  }
  // Awaited before the signal, since an interrupt could end the program before it logged this
  // line.
  ASSERT_TRUE(subscriber->waitForOutput("Originating broker: ", seconds(60)));
  subscriber->signal(SIGINT);
  EXPECT_EQ(subscriber->wait(seconds(60)), 0);
  const std::string output = AllOutput(*subscriber);
  EXPECT_NE(output.find("VyxSubscriberSimulator stopped"), std::string::npos) << output;
  // The subscriber logs "skipped" for a sample whose metadata it cannot decode.
  EXPECT_EQ(output.find("skipped"), std::string::npos) << output;
}

// The array values follow from the publisher's formulas as checked above: [1][15][4][12] is 1 + 15
// + 4 + 12 = 32, and element 269 of mode 2 is 26.9.
INSTANTIATE_TEST_SUITE_P(
    Modes, SubscriberMode,
    ::testing::Values(SubscriberCase{2,
                                     false,
                                     {"Starting VyxSubscriberSimulator (Oscilloscope use case)...", "Labels: multidim",
                                      "Number array dimensions: 500",
                                      "Checking some examples of the transferred array of size [500]:",
                                      "Array value [255]: 1.234560", "Array value [269]: 26.900000"}},
                      SubscriberCase{3,
                                     false,
                                     {"Starting VyxSubscriberSimulator (Multidimensional array use case)...",
                                      "Array value [1][15][4][12]: 32", "Array value [0][10][2][40]: 52",
                                      "Array value [2][05][6][20]: 33"}},
                      SubscriberCase{3, true, {"Array value [2][05][6][20]: 33", "Total samples: "}}),
    [](const ::testing::TestParamInfo<SubscriberCase>& param_info) {
      // Mode 3 occurs twice, and test names within a suite must differ, hence the suffix.
      return "Mode" + std::to_string(param_info.param.mode) + (param_info.param.remote ? "Remote" : "");
    });

}  // namespace
}  // namespace test
}  // namespace vyx
