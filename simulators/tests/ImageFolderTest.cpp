// Mode 1 end to end: vyxBroker, vyxPublisherSimulator on a folder of generated FITS files and
// vyxSubscriberSimulator with statistics and dumps.
#include <gtest/gtest.h>
#include <signal.h>

#include <vyx/MetaData.pb.h>
#include <vyx/VyxEncDecImage3D.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "PatternImages.h"
#include "SimulatorTestSupport.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

std::unique_ptr<ChildProcess> StartFolderPublisher(const TestBroker& broker, const std::string& stream,
                                                   const std::string& folder) {
  return StartProgram("vyxPublisherSimulator", {"-b", broker.Uri(), "-s", stream, "-v", "100", "-i", folder}, &broker);
}

// Stops a simulator with SIGINT as a user would; it ends normally.
void Interrupt(ChildProcess& program, const std::string& stopped_line) {
  program.signal(SIGINT);
  EXPECT_EQ(program.wait(seconds(60)), 0) << AllOutput(program);
  const std::string output = AllOutput(program);
  EXPECT_NE(output.find("Interrupt signal: 2"), std::string::npos);
  EXPECT_NE(output.find(stopped_line), std::string::npos) << output;
}

class ImageFolderRoad : public ::testing::TestWithParam<int> {};

TEST_P(ImageFolderRoad, EveryDumpEqualsThePublishedFile) {
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  TempDir files("vyx-sim-images");
  TempDir dumps("vyx-sim-dumps");
  std::map<std::pair<long, long>, FitsPixels> published;
  for (const std::string& path : simulator::WritePatternImages(files.path(), {GetParam(), 0.0}, {{31, 17}, {64, 48}})) {
    FitsPixels pixels = ReadFitsPixels(path);
    published[{pixels.width, pixels.height}] = pixels;
  }
  const std::string stream = UniqueName("images");
  auto publisher = StartFolderPublisher(broker, stream, files.path());
  ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", seconds(60))) << AllOutput(*publisher);
  auto subscriber = StartProgram("vyxSubscriberSimulator",
                                 {"-b", broker.Uri(), "-s", stream, "-a", "1", "-p", "1", "-f", dumps.path()}, &broker);
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(dumps.path()).size() >= 6; })) << AllOutput(*subscriber);
  Interrupt(*subscriber, "VyxSubscriberSimulator stopped");
  Interrupt(*publisher, "VyxPublisherSimulator stopped");

  const std::regex name(R"(\d{4}-\d\d-\d\d_\d\d:\d\d:\d\d\.\d{6}(_\d+)*_subscriber_dump\.fits)");
  std::set<std::pair<long, long>> sizes;
  const std::vector<std::string> names = FilesIn(dumps.path());
  for (const std::string& file : names) {
    EXPECT_TRUE(std::regex_match(file, name)) << file;
    const FitsPixels dump = ReadFitsPixels(dumps.file(file));
    const auto source = published.find({dump.width, dump.height});
    ASSERT_NE(source, published.end()) << file;
    EXPECT_EQ(dump.values, source->second.values) << file;
    EXPECT_EQ(ReadFitsKeyword(dumps.file(file), "CTYPE1"), "'RA---TAN'");
    sizes.insert({dump.width, dump.height});
  }
  EXPECT_EQ(sizes.size(), 2u);
  const std::string output = AllOutput(*subscriber);
  EXPECT_GE(CountLines(output, "Total samples: "), static_cast<int>(names.size()));
  EXPECT_GE(CountLines(output, "Originating broker: " + broker.Uri()), 1);
  EXPECT_GE(CountLines(output, "COMPLETE FLAG WAS SET!"), static_cast<int>(names.size()));
  EXPECT_GE(CountLines(output, "LAST SEGMENT FLAG WAS SET!"), static_cast<int>(names.size()));
}

INSTANTIATE_TEST_SUITE_P(Bitpix, ImageFolderRoad, ::testing::Values(8, 16, 32, -32, -64),
                         [](const ::testing::TestParamInfo<int>& param_info) {
                           return param_info.param < 0 ? "Minus" + std::to_string(-param_info.param)
                                                       : "Bitpix" + std::to_string(param_info.param);
                         });

// A cube publishes its first plane, and the publisher says so once for the file, naming it and
// its planes; an image of two axes goes without that word.
TEST(ImageFolderCube, PublishesTheFirstPlaneAndSaysSoOnce) {
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  TempDir files("vyx-sim-images");
  TempDir dumps("vyx-sim-dumps");
  FitsImage cube;
  cube.bitpix = 16;
  cube.axes = {8, 4, 3};
  cube.values = Ramp(8 * 4 * 3, -40, 1);
  const std::string cube_path = files.file("cube.fits");
  WriteFitsImage(cube_path, cube);
  FitsImage flat = cube;
  flat.axes = {5, 2};
  flat.values = Ramp(10, 7, 3);
  WriteFitsImage(files.file("flat.fits"), flat);
  const std::vector<double> first_plane(cube.values.begin(), cube.values.begin() + 8 * 4);

  const std::string stream = UniqueName("cube");
  auto publisher = StartFolderPublisher(broker, stream, files.path());
  ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", seconds(60))) << AllOutput(*publisher);
  auto subscriber = StartProgram("vyxSubscriberSimulator",
                                 {"-b", broker.Uri(), "-s", stream, "-p", "1", "-f", dumps.path()}, &broker);
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(dumps.path()).size() >= 4; })) << AllOutput(*subscriber);
  Interrupt(*subscriber, "VyxSubscriberSimulator stopped");
  Interrupt(*publisher, "VyxPublisherSimulator stopped");

  size_t cubes = 0;
  for (const std::string& name : FilesIn(dumps.path())) {
    const FitsPixels dump = ReadFitsPixels(dumps.file(name));
    if (dump.width != 8) continue;
    ++cubes;
    EXPECT_EQ(dump.height, 4) << name;
    EXPECT_EQ(dump.values, first_plane) << name;
  }
  EXPECT_GE(cubes, 1u);
  const std::string output = AllOutput(*publisher);
  EXPECT_EQ(CountLines(output, "WARN - VyxPublisherSimulator - Image " + cube_path +
                                   " holds 3 planes: only its first plane is published"),
            1)
      << output;
  EXPECT_EQ(CountLines(output, "planes: only"), 1) << output;
}

// How a folder's values travel: the samples' element type and the dumps' format.
struct Carried {
  uint32_t data_type;
  uint32_t bytes_per_pixel;
  int dump_bitpix;
  const char* dump_bzero;  // empty: none
};

// Publishes the folder and reads the stream in this process and with a dumping subscriber
// simulator: every sample holds the physical values (NaN for an undefined pixel) as the element
// type given, and every dump gives them back to a FITS reader.
void ExpectFolderArrives(const TestBroker& broker, const std::string& folder, const std::vector<double>& physical,
                         const Carried& carried) {
  TempDir dumps("vyx-sim-dumps");
  const std::string stream = UniqueName("kept");
  auto publisher = StartFolderPublisher(broker, stream, folder);
  ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", seconds(60))) << AllOutput(*publisher);
  auto subscriber = StartProgram("vyxSubscriberSimulator",
                                 {"-b", broker.Uri(), "-s", stream, "-p", "1", "-f", dumps.path()}, &broker);
  StreamReader reader(broker, stream);
  ASSERT_TRUE(reader.ok());
  ASSERT_TRUE(reader.WaitForSamples(2));
  for (const auto& sample : reader.Samples()) {
    VyxEncDecImage3D decoder;
    ASSERT_EQ(decoder.Decode(sample->meta_data_length, sample->meta_data), 1);
    // The values as the sample's own data type gives them, then the type chosen.
    ASSERT_EQ(decoder.get_number_pixels_x() * decoder.get_number_pixels_y(), physical.size());
    ASSERT_GE(sample->data.size(), physical.size() * decoder.get_bytes_per_pixel());
    EXPECT_TRUE(SameValues(ElementValues(sample->data.data(), decoder.get_data_type(), physical.size()), physical));
    EXPECT_EQ(decoder.get_data_type(), carried.data_type);
    EXPECT_EQ(decoder.get_bytes_per_pixel(), carried.bytes_per_pixel);
  }
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(dumps.path()).size() >= 2; })) << AllOutput(*subscriber);
  Interrupt(*subscriber, "VyxSubscriberSimulator stopped");
  Interrupt(*publisher, "VyxPublisherSimulator stopped");

  for (const std::string& name : FilesIn(dumps.path())) {
    SCOPED_TRACE(name);
    const FitsPixels dump = ReadFitsPixels(dumps.file(name));
    EXPECT_EQ(dump.bitpix, carried.dump_bitpix);
    EXPECT_EQ(ReadFitsKeyword(dumps.file(name), "BZERO"), carried.dump_bzero);
    EXPECT_TRUE(SameValues(dump.values, physical));
  }
}

// A file of one pixel format with its expected stream data type and dump format.
struct KeptCase {
  const char* name;
  int bitpix;
  double bzero;
  bool blank;  // some pixels undefined (BLANK)
  uint32_t data_type;
  uint32_t bytes_per_pixel;
  int dump_bitpix;
  const char* dump_bzero;  // empty: none
};

void PrintTo(const KeptCase& c, std::ostream* os) { *os << c.name; }

class KeptValuesFolder : public ::testing::TestWithParam<KeptCase> {};

// Every physical value of the file (NaN for an undefined pixel) arrives unchanged in a type that
// holds it, and the subscriber's dump gives it back to a FITS reader.
TEST_P(KeptValuesFolder, SamplesAndDumpsHoldTheFilesValues) {
  const KeptCase& c = GetParam();
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  TempDir files("vyx-sim-images");
  // The pattern's values over the whole stored range, given scaled by the file.
  FitsImage image = simulator::PatternImage({c.bitpix, 0.0}, 40, 30);
  image.bzero = c.bzero;
  for (double& v : image.values) v += c.bzero;
  if (c.blank) {
    image.hasBlank = true;
    image.blank = c.bitpix == 8 ? 0 : -1;
    image.blankPixels = {0, 41, 1199};
  }
  const std::string path = files.file("image.fits");
  WriteFitsImage(path, image);
  const std::vector<double> physical = ReadFitsPixels(path).values;

  ExpectFolderArrives(broker, files.path(), physical, {c.data_type, c.bytes_per_pixel, c.dump_bitpix, c.dump_bzero});
}

INSTANTIATE_TEST_SUITE_P(Files, KeptValuesFolder,
                         ::testing::Values(KeptCase{"UnsignedShorts", 16, 32768.0, false, UINT16, 2, 16, "32768"},
                                           KeptCase{"UnsignedInts", 32, 2147483648.0, false, UINT32, 4, 32,
                                                    "2147483648"},
                                           KeptCase{"SignedBytes", 8, -128.0, false, SINT16, 2, 16, ""},
                                           KeptCase{"ShortsWithBlank", 16, 0.0, true, FLOAT32, 4, -32, ""},
                                           KeptCase{"IntsWithBlank", 32, 0.0, true, FLOAT64, 8, -64, ""}),
                         [](const ::testing::TestParamInfo<KeptCase>& param_info) { return param_info.param.name; });

// A BITPIX 64 file whose stored values BZERO (and BLANK) bring into range; `refusal` names why a
// file with physical values beyond 2^53 is not published.
struct LongCase {
  const char* name;
  std::vector<std::string> cards;
  std::function<int64_t(int64_t)> stored;  // of the pixel's index
  const char* refusal;                     // empty: published as FLOAT64
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << c.name; }

class LongFolder : public ::testing::TestWithParam<LongCase> {};

// Each physical value arrives exactly, as a FITS reader that does its own arithmetic on the
// stored integers finds it, in the samples and in the subscriber's dumps; values a double cannot
// hold refuse the file, with the reason, before anything is published.
TEST_P(LongFolder, ArrivesExactlyOrIsRefused) {
  const LongCase& c = GetParam();
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  TempDir files("vyx-sim-images");
  const long long width = 13;
  const long long height = 7;
  std::vector<int64_t> stored;
  for (int64_t i = 0; i < width * height; ++i) stored.push_back(c.stored(i));
  const std::string path = files.file("long.fits");
  WriteFitsInt64Image(path, {width, height}, stored, c.cards);
  if (*c.refusal == '\0') {
    ExpectFolderArrives(broker, files.path(), IndependentInt64Physical(path), {FLOAT64, 8, -64, ""});
  } else {
    auto publisher = StartFolderPublisher(broker, UniqueName("long"), files.path());
    EXPECT_EQ(publisher->wait(seconds(60)), 1) << AllOutput(*publisher);
    const std::string output = AllOutput(*publisher);
    EXPECT_NE(output.find("Image " + path +
                          " (BITPIX 64, BZERO 9223372036854775808) cannot be published unchanged: " + c.refusal),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find("Metadata time"), std::string::npos) << output;
    EXPECT_THROW(IndependentInt64Physical(path), std::runtime_error);
  }
}

const int64_t UNSIGNED_OFFSET = INT64_MIN;  // stored = physical - 2^63
const int64_t TWO_TO_THE_60 = int64_t{1} << 60;

INSTANTIATE_TEST_SUITE_P(
    Files, LongFolder,
    ::testing::Values(LongCase{"UnsignedViaBzero",
                               {FitsCard("BZERO", "9223372036854775808")},
                               [](int64_t i) { return UNSIGNED_OFFSET + (i * 11) % 1001; },
                               ""},
                      LongCase{"NearTwoToTheSixtyWithNegativeBzero",
                               {FitsCard("BZERO", "-1152921504606846976")},
                               [](int64_t i) { return TWO_TO_THE_60 + (i * 37) % 5000 - 2500; },
                               ""},
                      LongCase{"UnsignedWithBlank",
                               {FitsCard("BZERO", "9223372036854775808"), FitsCard("BLANK", "-9223372036854775801")},
                               [](int64_t i) { return i % 10 == 3 ? UNSIGNED_OFFSET + 7 : UNSIGNED_OFFSET + i * 1000; },
                               ""},
                      LongCase{"BeyondTwoToTheFiftyThree",
                               {FitsCard("BZERO", "9223372036854775808")},
                               [](int64_t i) { return UNSIGNED_OFFSET + (i == 50 ? (int64_t{1} << 53) + 1 : i); },
                               "physical pixel values beyond 2^53"}),
    [](const ::testing::TestParamInfo<LongCase>& param_info) { return param_info.param.name; });

// Sky position of pixel (x, y) by a header's TAN projection, by the gnomonic formulas
//   ra = ra0 + atan2(xi, cos dec0 - eta sin dec0), dec = atan2(eta cos dec0 + sin dec0, hypot(...)),
// with (xi, eta) the linear transformation of the pixel offset from CRPIX: a CD matrix when the
// header has one, else CDELTi x PCi_j, else CDELTi with the rotation CROTA2.
struct SkyPosition {
  double ra;
  double dec;
};

double KeywordValue(const std::string& path, const std::string& name, double missing) {
  const std::string text = ReadFitsKeyword(path, name);
  return text.empty() ? missing : std::stod(text);
}

SkyPosition TanPosition(const std::string& path, double x, double y) {
  const auto value = [&](const char* name, double missing) { return KeywordValue(path, name, missing); };
  double m[4];
  if (!ReadFitsKeyword(path, "CD1_1").empty()) {
    m[0] = value("CD1_1", 0.0), m[1] = value("CD1_2", 0.0), m[2] = value("CD2_1", 0.0), m[3] = value("CD2_2", 0.0);
  } else if (!ReadFitsKeyword(path, "PC1_1").empty()) {
    const double cdelt1 = value("CDELT1", 1.0);
    const double cdelt2 = value("CDELT2", 1.0);
    m[0] = cdelt1 * value("PC1_1", 1.0), m[1] = cdelt1 * value("PC1_2", 0.0);
    m[2] = cdelt2 * value("PC2_1", 0.0), m[3] = cdelt2 * value("PC2_2", 1.0);
  } else {
    const double rotation = value("CROTA2", 0.0) * M_PI / 180.0;
    const double cdelt1 = value("CDELT1", 1.0);
    const double cdelt2 = value("CDELT2", 1.0);
    m[0] = cdelt1 * std::cos(rotation), m[1] = -cdelt2 * std::sin(rotation);
    m[2] = cdelt1 * std::sin(rotation), m[3] = cdelt2 * std::cos(rotation);
  }
  const double dx = x - value("CRPIX1", 0.0);
  const double dy = y - value("CRPIX2", 0.0);
  const double xi = (m[0] * dx + m[1] * dy) * M_PI / 180.0;
  const double eta = (m[2] * dx + m[3] * dy) * M_PI / 180.0;
  const double ra0 = value("CRVAL1", 0.0) * M_PI / 180.0;
  const double dec0 = value("CRVAL2", 0.0) * M_PI / 180.0;
  const double across = std::cos(dec0) - eta * std::sin(dec0);
  return {(ra0 + std::atan2(xi, across)) * 180.0 / M_PI,
          std::atan2(eta * std::cos(dec0) + std::sin(dec0), std::hypot(xi, across)) * 180.0 / M_PI};
}

// A source file whose rotation is given as CDELT and a PC matrix, without EQUINOX: every dump
// places the corners and the centre where the source does, and says nothing of an equinox or a
// frame the source did not give.
TEST(ImageFolderWorldCoordinates, DumpsKeepTheRotationAndAddNoEquinox) {
  TestBroker broker{SimulatorBrokerSettings()};
  ASSERT_TRUE(broker.Start()) << broker.Output();
  TempDir files("vyx-sim-images");
  TempDir dumps("vyx-sim-dumps");
  const double angle = 30.0 * M_PI / 180.0;
  FitsImage source;
  source.bitpix = -32;
  source.axes = {40, 30};
  source.values = Ramp(40 * 30);
  source.keywords = {
      {"CTYPE1", "RA---TAN"},     {"CTYPE2", "DEC--TAN"},      {"CRPIX1", 20.5},           {"CRPIX2", 15.5},
      {"CRVAL1", 150.25},         {"CRVAL2", -30.5},           {"CDELT1", -2.5e-4},        {"CDELT2", 2.5e-4},
      {"PC1_1", std::cos(angle)}, {"PC1_2", -std::sin(angle)}, {"PC2_1", std::sin(angle)}, {"PC2_2", std::cos(angle)}};
  const std::string source_path = files.file("rotated.fits");
  WriteFitsImage(source_path, source);

  const std::string stream = UniqueName("rotated");
  auto publisher = StartFolderPublisher(broker, stream, files.path());
  ASSERT_TRUE(publisher->waitForOutput("Metadata time: ", seconds(60))) << AllOutput(*publisher);
  auto subscriber = StartProgram("vyxSubscriberSimulator",
                                 {"-b", broker.Uri(), "-s", stream, "-p", "1", "-f", dumps.path()}, &broker);
  ASSERT_TRUE(WaitUntil([&] { return FilesIn(dumps.path()).size() >= 2; })) << AllOutput(*subscriber);
  Interrupt(*subscriber, "VyxSubscriberSimulator stopped");
  Interrupt(*publisher, "VyxPublisherSimulator stopped");

  const std::pair<double, double> pixels[] = {{1, 1}, {40, 1}, {1, 30}, {40, 30}, {20.5, 15.5}};
  for (const std::string& name : FilesIn(dumps.path())) {
    SCOPED_TRACE(name);
    const std::string dump = dumps.file(name);
    EXPECT_EQ(ReadFitsKeyword(dump, "EQUINOX"), "");
    EXPECT_EQ(ReadFitsKeyword(dump, "RADESYS"), "");
    for (const auto& pixel : pixels) {
      const SkyPosition expected = TanPosition(source_path, pixel.first, pixel.second);
      const SkyPosition dumped = TanPosition(dump, pixel.first, pixel.second);
      // The metadata carries 32-bit floats: a few 1e-9 degrees here.
      EXPECT_NEAR(dumped.ra, expected.ra, 1e-7) << pixel.first << ", " << pixel.second;
      EXPECT_NEAR(dumped.dec, expected.dec, 1e-7) << pixel.first << ", " << pixel.second;
    }
  }
}

}  // namespace
}  // namespace test
}  // namespace vyx
