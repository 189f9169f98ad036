// Cut levels per source (stream, file, bias display), their signals, explicit levels, colour maps
// and scaling tables of the facade.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <fstream>
#include <limits>
#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "FacadeFixture.h"
#include "vyx/HuxHandles.h"
#include "vyx/imageStats.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

std::vector<double> Ramp(int count, double start = 0.0) {
  std::vector<double> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), start);
  return values;
}

class CutLevelTest : public FacadeFixture {
 protected:
  // The comparison is exact, without a tolerance. ExpectLevels(-1, -1) is how the tests ask for
  // undetermined levels: the facade reports that pair before the first image and again after
  // ResetCutLevels.
  void ExpectLevels(double min, double max) {
    EXPECT_EQ(min, facade->get_CutLevelMin());
    EXPECT_EQ(max, facade->get_CutLevelMax());
  }

  // A 4 x 3 float file of 0 .. 11 (plane p of a cube holds 100 p + 0 .. 11).
  std::string WriteRamp(int planes = 1) {
    // BITPIX -32 is the FITS code for 32-bit floating point. One plane gives a two-axis file and
    // more planes add a third axis, which the test of LoadFilePlane reads back as three axes.
    FitsImage image;
    image.bitpix = -32;
    image.axes = planes > 1 ? std::vector<long long>{4, 3, planes} : std::vector<long long>{4, 3};
    for (int p = 0; p < planes; ++p) {
      for (double v : Ramp(12, 100.0 * p)) image.values.push_back(v);
    }
    // The plane count is part of the name, so the single-plane file and the cube of one test lie
    // side by side and a path kept from an earlier call still names the same data.
    const std::string path = dir.path() + "/ramp" + std::to_string(planes) + ".fits";
    WriteFitsImage(path, image);
    return path;
  }

  TempDir dir;
};

// The second image holds 100 .. 111, yet the levels stay at 0 .. 11 because the source already has
// its levels. The cut signal is still emitted for that image, so a signal does not mean that the
// levels changed.
TEST_F(CutLevelTest, AStreamDeterminesItsLevelsAtTheFirstImageAndKeepsThem) {
  EXPECT_EQ(ImageHandling::MINMAX, facade->get_CutLevelType());
  ExpectLevels(-1.0, -1.0);
  FeedFloat(4, 3, Ramp(12));
  ExpectLevels(0.0, 11.0);
  EXPECT_EQ(1, cut_signals);
  EXPECT_EQ(1, image_signals);
  FeedFloat(4, 3, Ramp(12, 100));
  ExpectLevels(0.0, 11.0);
  EXPECT_EQ(2, cut_signals);
  EXPECT_EQ(2, image_signals);

  // The reset emits a cut signal of its own (the third) and puts the levels back to -1, so the
  // next image is measured afresh and gives 100 .. 111.
  EXPECT_TRUE(facade->ResetCutLevels());
  ExpectLevels(-1.0, -1.0);
  EXPECT_EQ(3, cut_signals);
  FeedFloat(4, 3, Ramp(12, 100));
  ExpectLevels(100.0, 111.0);
  EXPECT_EQ(100.0, facade->get_ImagePixelMin());
  EXPECT_EQ(111.0, facade->get_ImagePixelMax());
}

// Three segments raise both signal counts to three while the levels stay at -1. The fourth call,
// after which get_LastSegment is true, sets them.
TEST_F(CutLevelTest, SegmentsDetermineNoLevelsBeforeTheFirstCompleteImage) {
  FeedSegment(1, 4, 2, 2, 1, 0, 0, false, 5.0f);
  FeedSegment(1, 4, 2, 2, 1, 1, 0, true, 7.0f);
  FeedSegment(2, 4, 2, 2, 1, 0, 0, false, 9.0f);
  ExpectLevels(-1.0, -1.0);
  EXPECT_EQ(3, cut_signals);  // each image still reports its pixel extremes
  EXPECT_EQ(3, image_signals);
  FeedSegment(2, 4, 2, 2, 1, 1, 0, true, 11.0f);
  double min = 0, max = 0;
  // The extremes have to differ, otherwise the comparison below could not tell a swapped minimum
  // and maximum apart. The expected levels are then read from the assembled image itself.
  ASSERT_TRUE(hux_image_get_min(facade->get_Image()) < hux_image_get_max(facade->get_Image()));
  min = hux_image_get_min(facade->get_Image());
  max = hux_image_get_max(facade->get_Image());
  ExpectLevels(min, max);
  EXPECT_EQ(11.0, max);
  EXPECT_EQ(4, cut_signals);
  EXPECT_TRUE(facade->get_LastSegment());
}

// With 25 equal pixels both the automatic and the min/max levels have no width, so both messages
// are logged. The type stays AUTO and the levels stay open, which is why the second constant image
// logs both messages again and the third image can still set them.
TEST_F(CutLevelTest, AutoOnAConstantImageFallsBackAndStaysUndetermined) {
  facade->set_CutLevelType(ImageHandling::AUTO);
  EXPECT_EQ("AUTO", facade->get_CutLevelTypeStr());
  FeedFloat(5, 5, std::vector<double>(25, 5.0));
  EXPECT_EQ(1, log.capture.count("Auto cut values are zero! Min/Max cut values will be applied instead."));
  EXPECT_EQ(1, log.capture.count("Min/Max cut values are zero!"));
  EXPECT_EQ(ImageHandling::AUTO, facade->get_CutLevelType());
  FeedFloat(5, 5, std::vector<double>(25, 5.0));
  EXPECT_EQ(2, log.capture.count("Auto cut values are zero!"));
  EXPECT_EQ(2, log.capture.count("Min/Max cut values are zero!"));
  std::vector<double> bright(25, 5.0);
  bright[12] = 1000.0;  // one outlier: the median levels stay at 5, the fallback takes the extremes
  bright[0] = 1.0;
  FeedFloat(5, 5, bright);
  ExpectLevels(1.0, 1000.0);
}

// The ramp runs from 0 to 24 with a single spike of 1e6 in the centre. A maximum below 100 shows
// that the spike did not reach the levels, and bounds are enough because the exact median levels
// are not the point here.
TEST_F(CutLevelTest, AutoUsesTheMedianFilteredImage) {
  facade->set_CutLevelType(ImageHandling::AUTO);
  std::vector<double> values = Ramp(25);
  values[12] = 1e6;
  FeedFloat(5, 5, values);
  EXPECT_LT(facade->get_CutLevelMax(), 100.0);
  EXPECT_GE(facade->get_CutLevelMin(), 0.0);
}

// Cut to whole numbers, -1.5 and -1.2 both become -1, the value that stands for undetermined. Such
// extremes are therefore never taken as known, and three images give three log lines.
TEST_F(CutLevelTest, PixelExtremesThatTruncateToMinusOneAreComputedAgainEveryTime) {
  for (int i = 0; i < 3; ++i) FeedFloat(2, 1, {-1.5, -1.2});
  EXPECT_EQ(3, log.capture.count("Determined image min/max values! Min: -1.500000 Max: -1.200000"));
}

// The counters are read straight after LoadFile without any waiting, so the signals must have been
// emitted by the time it returns. The load also discards the user levels 2 .. 5 and sets the type
// back to MINMAX.
TEST_F(CutLevelTest, AFileIsANewSourceAndSignalsBeforeTheLoadReturns) {
  const std::string path = WriteRamp();
  facade->ApplyCutLevelsManual(2, 5);
  EXPECT_EQ(ImageHandling::USERDEFINED, facade->get_CutLevelType());
  EXPECT_EQ(1, cut_signals);
  ASSERT_TRUE(facade->LoadFile(path, 0));
  EXPECT_TRUE(log.capture.contains("ImageHandling: Loading data file: " + path));
  EXPECT_EQ(2, cut_signals);
  EXPECT_EQ(1, image_signals);
  EXPECT_EQ(ImageHandling::MINMAX, facade->get_CutLevelType());
  ExpectLevels(0.0, 11.0);

  // User levels survive further images of the source, not a new load.
  facade->ApplyCutLevelsManual(2, 5);
  FeedFloat(4, 3, Ramp(12, 50));
  ExpectLevels(2.0, 5.0);
  ASSERT_TRUE(facade->LoadFile(path, 0));
  ExpectLevels(0.0, 11.0);

  // Planes are counted from 0 here: index 2 is the third plane, whose values start at 100 * 2,
  // hence 200 .. 211.
  ASSERT_TRUE(facade->LoadFilePlane(WriteRamp(3), 0, 2));
  ExpectLevels(200.0, 211.0);
  EXPECT_EQ(2, facade->get_CurrentPlane());
  EXPECT_EQ(3, facade->get_NumberPlanes());
  EXPECT_EQ(3, facade->get_NumberAxis());

  // A load that fails returns false and must not announce an image, so the count is taken just
  // before it.
  const int signals = image_signals;
  EXPECT_FALSE(facade->LoadFile(dir.path() + "/missing.fits", 0));
  EXPECT_EQ(signals, image_signals);
  // The file has a primary image and no extensions. Loading it this way still shows the 4 pixel
  // wide primary image, with no invalid units, and asking for extension 1 or a binary table gives
  // a null pointer.
  ASSERT_TRUE(facade->LoadImageExtensionsAsOne(path));
  EXPECT_EQ(4, facade->get_ImageWidth());
  EXPECT_TRUE(facade->get_invalid_image_hdus().empty());
  EXPECT_EQ(0, facade->get_NumberExtensions());
  EXPECT_EQ(4, facade->get_PrimaryHDUInfo().image_width);
  EXPECT_EQ(nullptr, facade->get_FitsExtensionInfo(1));
  EXPECT_EQ(nullptr, facade->get_BinaryTable());
}

// Infinities of a float file stay pixel values (only NaN is rejected); the levels and the
// statistics leave them out as they leave out NaN.
TEST_F(CutLevelTest, InfinitiesAreValuesThatLevelsAndStatisticsLeaveOut) {
  // Vector indices 1, 2 and 3 become the pixels (2, 1), (3, 1) and (4, 1), since image coordinates
  // start at 1 and x runs fastest. The ramp values 1, 2 and 3 are thereby lost, while 0 and 11
  // remain as the finite extremes.
  const double inf = std::numeric_limits<double>::infinity();
  FitsImage image;
  image.bitpix = -32;
  image.axes = {4, 3};
  image.values = Ramp(12);
  image.values[1] = inf;
  image.values[2] = -inf;
  image.values[3] = std::numeric_limits<double>::quiet_NaN();
  const std::string path = dir.path() + "/infinite.fits";
  WriteFitsImage(path, image);

  ASSERT_TRUE(facade->LoadFile(path, 0)) << log.capture.dump();
  const hux_image* loaded = facade->get_ImageBuffer()->get_Image();
  int rejected = 0;
  EXPECT_EQ(inf, hux_image_get(loaded, 2, 1, &rejected));
  EXPECT_EQ(0, rejected);
  EXPECT_EQ(-inf, hux_image_get(loaded, 3, 1, &rejected));
  EXPECT_EQ(0, rejected);
  // The returned value is ignored on purpose: for a NaN pixel the rejected flag is what counts.
  hux_image_get(loaded, 4, 1, &rejected);
  EXPECT_EQ(1, rejected);
  EXPECT_EQ(inf, Processed(2, 1));

  ExpectLevels(0.0, 11.0);
  const HuxStatsPtr stats(StatsHuxImage(facade->get_Image()));
  ASSERT_NE(nullptr, stats);
  // Of 12 pixels the two infinities and the NaN drop out, leaving 9 with the sum 60 and a mean of
  // about 6.67.
  EXPECT_EQ(9, hux_stats_get_npix(stats.get()));
  EXPECT_DOUBLE_EQ((0.0 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11) / 9, hux_stats_get_mean(stats.get()));
  // Percentage cuts and histograms as for the same image with NaN in place of the infinities.
  std::vector<double> with_nan = image.values;
  // The reference image has NaN at all three places. Equal cuts and histograms then show that an
  // infinity is left out exactly as a NaN is, without fixing the numbers themselves.
  with_nan[1] = with_nan[2] = std::numeric_limits<double>::quiet_NaN();
  const ImagePtr nan_image = MakeImage(HUX_TYPE_FLOAT, 4, 3, with_nan);
  for (double percentage : {50.0, 90.0, 100.0}) {
    double min = 0, max = 0, nan_min = 0, nan_max = 0;
    GetCutValuesPercentage(facade->get_Image(), percentage, &min, &max);
    GetCutValuesPercentage(nan_image.get(), percentage, &nan_min, &nan_max);
    EXPECT_EQ(nan_min, min) << percentage;
    EXPECT_EQ(nan_max, max) << percentage;
  }
  std::vector<int> histogram;
  std::vector<int> nan_histogram;
  GetHistogram(facade->get_Image(), 0, 11, histogram);
  GetHistogram(nan_image.get(), 0, 11, nan_histogram);
  EXPECT_EQ(nan_histogram, histogram);
}

// An image without a finite pixel has no extremes: it is said once per image, the levels become
// 0 and 1, which a scale can use, and the next image with finite pixels determines its own.
struct NoFinitePixelCase {
  // Used as the suffix of the test name, so it must be unique and made of letters, digits and
  // underscores, as GoogleTest demands.
  const char* name;
  ImageHandling::CutLevelType type;
  std::vector<double> values;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const NoFinitePixelCase& c, std::ostream* os) { *os << c.name; }

// Takes the facade and the helpers from CutLevelTest and adds the parameter, so these cases run on
// the same fixture as the plain tests.
class NoFinitePixelTest : public CutLevelTest, public ::testing::WithParamInterface<NoFinitePixelCase> {};

TEST_P(NoFinitePixelTest, GetsUsableLevelsAndSaysSo) {
  const NoFinitePixelCase& c = GetParam();
  const std::string line = "ImageHandling: No pixel of the image is finite";
  facade->set_CutLevelType(c.type);
  FeedFloat(2, 2, c.values);
  EXPECT_EQ(1, log.capture.count(line)) << log.capture.dump();
  ExpectLevels(0.0, 1.0);
  EXPECT_EQ(1, cut_signals);
  EXPECT_NE(nullptr, facade->get_LinearScalingLut());

  // Asked for explicitly, too.
  EXPECT_TRUE(c.type == ImageHandling::AUTO ? facade->ApplyCutLevelsAuto() : facade->ApplyCutLevelsMinMax());
  ExpectLevels(0.0, 1.0);
  EXPECT_EQ(2, log.capture.count(line));

  // The levels 0 and 1 do not count as determined, so this image replaces them without a reset.
  // Bounds are checked instead of 3 and 6 because the AUTO case may choose narrower levels than
  // the extremes.
  FeedFloat(2, 2, {3.0, 4.0, 5.0, 6.0});
  EXPECT_LE(3.0, facade->get_CutLevelMin());
  EXPECT_LT(facade->get_CutLevelMin(), facade->get_CutLevelMax());
  EXPECT_LE(facade->get_CutLevelMax(), 6.0);
  EXPECT_EQ(2, log.capture.count(line));
}

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();
const double INFINITE = std::numeric_limits<double>::infinity();

// The last argument builds the names, for example
// Images/NoFinitePixelTest.GetsUsableLevelsAndSaysSo/MinMaxAllNan.
INSTANTIATE_TEST_SUITE_P(
    Images, NoFinitePixelTest,
    ::testing::Values(NoFinitePixelCase{"MinMaxAllNan", ImageHandling::MINMAX, std::vector<double>(4, NOT_A_NUMBER)},
                      NoFinitePixelCase{"AutoAllNan", ImageHandling::AUTO, std::vector<double>(4, NOT_A_NUMBER)},
                      NoFinitePixelCase{"MinMaxNanAndInfinities",
                                        ImageHandling::MINMAX,
                                        {NOT_A_NUMBER, INFINITE, -INFINITE, NOT_A_NUMBER}}),
    [](const ::testing::TestParamInfo<NoFinitePixelCase>& param_info) { return param_info.param.name; });

// The slot is applied as bias and user levels are set before it is shown. Showing it must undo
// both: the selected slot becomes -1 and the levels are determined anew. With the bias still
// active, pixel (4, 3) would be 11 - 11 = 0.
TEST_F(CutLevelTest, ABiasSlotShownIsANewSource) {
  FeedFloat(4, 3, Ramp(12));
  ASSERT_TRUE(facade->StoreActualImageAsBiasInSlot("b", 1));
  facade->ApplyCutLevelsManual(2, 5);
  facade->ApplyBias(1);
  const int signals = image_signals;
  facade->DisplaySelectedBiasImage(1);
  EXPECT_TRUE(log.capture.contains("Display selected bias image slot: 1"));
  EXPECT_EQ(signals + 1, image_signals);
  EXPECT_EQ(-1, facade->GetCurrentSelectedBiasSlot());
  EXPECT_EQ(ImageHandling::MINMAX, facade->get_CutLevelType());
  ExpectLevels(0.0, 11.0);
  EXPECT_EQ(11.0, Processed(4, 3));  // shown without subtracting it from itself

  facade->DisplaySelectedBiasImage(4);  // empty slot: nothing but the log line
  EXPECT_EQ(signals + 1, image_signals);
}

TEST_F(CutLevelTest, ExplicitLevels) {
  // Without an image there is nothing to measure: the call returns false, logs the message and
  // emits no signal.
  EXPECT_FALSE(facade->ApplyCutLevelsMinMax());
  EXPECT_EQ(1, log.capture.count("Min/Max cut values are zero!"));
  EXPECT_EQ(0, cut_signals);

  FeedFloat(4, 3, Ramp(12));
  const int before = cut_signals;
  // Pixel (x, y) of the ramp holds 4 * (y - 1) + x - 1, so the rectangle starts with 5 at (2, 2)
  // and ends with 10 at (3, 3).
  EXPECT_TRUE(facade->ApplyCutLevelsMinMax(2.9, 2.0, 3.0, 3.7));  // corners truncated: (2, 2) .. (3, 3)
  ExpectLevels(5.0, 10.0);
  EXPECT_EQ(before + 1, cut_signals);
  EXPECT_FALSE(facade->ApplyCutLevelsMinMax(0, 0, 50, 50));  // no such rectangle, levels differ
  ExpectLevels(5.0, 10.0);
  EXPECT_TRUE(facade->ApplyCutLevelsAuto());
  EXPECT_EQ(ImageHandling::AUTO, facade->get_CutLevelType());

  // On a constant image the explicit automatic levels fall back to min/max. Unlike the fallback
  // while an image arrives, this one changes the type to MINMAX, and it emits two cut signals
  // instead of one.
  FeedFloat(4, 3, std::vector<double>(12, 3.0));
  facade->ApplyCutLevelsManual(4, 4);
  const int constant = cut_signals;
  EXPECT_TRUE(facade->ApplyCutLevelsAuto());
  EXPECT_EQ(ImageHandling::MINMAX, facade->get_CutLevelType());
  EXPECT_EQ(constant + 2, cut_signals);
  ExpectLevels(3.0, 3.0);

  // Each setter emits one signal and leaves the type alone, whereas ApplyCutLevelsManual switches
  // it to USERDEFINED.
  facade->set_CutLevelMin(-7);
  facade->set_CutLevelMax(70);
  ExpectLevels(-7.0, 70.0);
  EXPECT_EQ(constant + 4, cut_signals);
  EXPECT_EQ(ImageHandling::MINMAX, facade->get_CutLevelType());
}

TEST_F(CutLevelTest, TypeTexts) {
  facade->set_CutLevelType(ImageHandling::USERDEFINED);
  EXPECT_EQ("USERDEFINED", facade->get_CutLevelTypeStr());
  facade->set_CutLevelType(ImageHandling::MINMAX);
  EXPECT_EQ("MINMAX", facade->get_CutLevelTypeStr());
  // A value outside the enumeration must give a text as well.
  facade->set_CutLevelType(static_cast<ImageHandling::CutLevelType>(7));
  EXPECT_EQ("unknown", facade->get_CutLevelTypeStr());
}

TEST_F(CutLevelTest, ScalingTablesFollowTheLevelsAndAreBuiltOnlyWhenTheyChange) {
  // Before any levels exist the table can already be fetched, and both of its ends map to 0.
  const scalingLut_t* undetermined = facade->get_LinearScalingLut();
  EXPECT_EQ(0u, undetermined->lut[0]);
  EXPECT_EQ(0u, undetermined->lut[65535]);

  // With levels 0 .. 255 an index maps to itself. With 0 .. 510 index 100 gives 100 * 255 / 510 =
  // 50. The table is rebuilt in place, so a pointer obtained earlier sees the new contents after
  // the next get call.
  facade->ApplyCutLevelsManual(0, 255);
  scalingLut_t* linear = facade->get_ScalingLut();
  EXPECT_EQ(linear, facade->get_LinearScalingLut());
  EXPECT_EQ(100u, linear->lut[100]);
  EXPECT_EQ(linear, facade->get_LinearScalingLut());
  EXPECT_EQ(100u, linear->lut[100]);
  facade->ApplyCutLevelsManual(0, 510);
  EXPECT_EQ(linear, facade->get_LinearScalingLut());
  EXPECT_EQ(50u, linear->lut[100]);

  // Levels beyond the table are shifted to start at index 0.
  facade->ApplyCutLevelsManual(100000, 101000);
  EXPECT_EQ(127u, facade->get_LinearScalingLut()->lut[500]);
  EXPECT_EQ(-100000.0, linear->offset);

  facade->ApplyCutLevelsManual(0, 1000);
  facade->set_ColorScalingTypeLogarithmic();
  EXPECT_EQ("LOGARITHMIC", facade->get_ColorScalingTypeStr());
  EXPECT_EQ(facade->get_LogarithmicScalingLut(), facade->get_ScalingLut());
  EXPECT_EQ(170u, facade->get_ScalingLut()->lut[100]);
  // For the square root, index 100 of 0 .. 1000 gives sqrt(0.1) * 255 = 80.6, cut to 80.
  facade->set_ColorScalingTypeSquareRoot();
  EXPECT_EQ("SQUARE ROOT", facade->get_ColorScalingTypeStr());
  EXPECT_EQ(80u, facade->get_ScalingLut()->lut[100]);
  EXPECT_EQ(facade->get_SqrtScalingLut(), facade->get_ScalingLut());
  // An unknown type has no table of its own and falls back to the linear one.
  facade->set_ColorScalingType(static_cast<ImageHandling::ColorScalingType>(7));
  EXPECT_EQ("unknown", facade->get_ColorScalingTypeStr());
  EXPECT_EQ(facade->get_LinearScalingLut(), facade->get_ScalingLut());
  facade->set_ColorScalingTypeLinear();
  EXPECT_EQ(ImageHandling::LINEAR_SCALE, facade->get_ColorScalingType());
}

TEST_F(CutLevelTest, ColourMapsFallBackToGrey) {
  // As long as no maps are loaded, choosing one fails and there is no actual map.
  EXPECT_FALSE(facade->LoadActualColorMap("hot"));
  EXPECT_TRUE(log.capture.contains("No color maps loaded"));
  EXPECT_EQ(nullptr, facade->get_ActualColorMap());

  // The directory has no such map yet, but the call still returns true because the grey default
  // takes its place. Entry 128 is opaque grey, 0x80 in each colour. Callers must check the name to
  // learn which map they got.
  EXPECT_TRUE(facade->LoadColorMaps(dir.path(), "hot"));
  EXPECT_TRUE(log.capture.contains("Could not load color map: hot"));
  EXPECT_TRUE(log.capture.contains("Successfully loaded default gray scale color map: default_grayscale"));
  EXPECT_EQ("default_grayscale", facade->get_ActualColorMapName());
  ASSERT_NE(nullptr, facade->get_ActualColorMap());
  EXPECT_EQ(0xFF808080u, (*facade->get_ActualColorMapARGB())[128]);

  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before LoadColorMaps reads it.
  std::ofstream(dir.path() + "/hot.lut") << "1.0 0.5 0.0\n";
  EXPECT_TRUE(facade->LoadColorMaps(dir.path(), "hot"));
  EXPECT_TRUE(log.capture.contains("Successfully loaded color map: hot"));
  EXPECT_TRUE(log.capture.contains("Found color map: hot"));
  EXPECT_EQ(2u, facade->get_ColorMaps().size());
  // Red 1.0 becomes FF, green 0.5 * 255 = 127.5 is cut to 7F, blue 0.0 is 00, and the alpha byte
  // is FF.
  EXPECT_EQ(0xFFFF7F00u, (*facade->get_ActualColorMapARGB())[0]);
  // Once maps are loaded, an unknown name returns true and selects the grey default, in contrast
  // to the failure at the start of this test.
  EXPECT_TRUE(facade->LoadActualColorMap("cold"));
  EXPECT_EQ("default_grayscale", facade->get_ActualColorMapName());
  EXPECT_TRUE(facade->LoadActualColorMap("hot"));
  EXPECT_EQ("hot", facade->get_ActualColorMapName());
}

}  // namespace
}  // namespace test
}  // namespace vyx
