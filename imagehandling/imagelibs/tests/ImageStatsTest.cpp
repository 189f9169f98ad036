// Statistics, extremes, cut values and histograms.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <numeric>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "HuxTestImages.h"
#include "vyx/imageError.h"
#include "vyx/imageStats.h"
#include "vyx/initHux.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

// Runs the image statistics functions on small images whose pixels are listed or generated in the
// test, so that the expected numbers can be worked out by hand or by a short reference formula.
// Pixel lists fill the image along x first, and positions count from 1. Pixels without a usable
// value (NaN, infinity, rejected) recur throughout, because they must not shift extremes, shares,
// bins or medians. Several outputs are preset to a recognisable value, which tells a result that
// was written from one that was left alone.
const double NaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> Ramp(int count, double start = 0.0) {
  std::vector<double> values(static_cast<std::size_t>(count));
  std::iota(values.begin(), values.end(), start);
  return values;
}

TEST(MinMaxPixels, LeavesOutValuesThatAreNotNumbersWithoutMarkingTheCallersImage) {
  ImagePtr image = MakeImage(HUX_TYPE_FLOAT, 3, 2, {4, NaN, -2, 7.5, NaN, 1});
  double min = 0;
  double max = 0;
  EXPECT_TRUE(MinMaxPixelsHuxImage(image.get(), &min, &max));
  EXPECT_EQ(-2.0, min);
  EXPECT_EQ(7.5, max);
  // The two NaN pixels are skipped without being flagged on the caller's image; CheckForNanValues
  // is the call that does flag them there.
  EXPECT_EQ(0, hux_image_count_rejected(image.get()));
  EXPECT_TRUE(MinMaxInvalidCheck(image.get(), &min, &max));
  EXPECT_EQ(-2.0, min);
  EXPECT_EQ(7.5, max);
}

TEST(MinMaxPixels, FailsWithMinusOneWithoutAnyNumber) {
  ImagePtr all_nan = MakeImage(HUX_TYPE_DOUBLE, 2, 2, {NaN, NaN, NaN, NaN});
  double min = 0;
  double max = 0;
  EXPECT_FALSE(MinMaxPixelsHuxImage(all_nan.get(), &min, &max));
  EXPECT_EQ(-1.0, min);
  EXPECT_EQ(-1.0, max);
  EXPECT_FALSE(MinMaxPixelsHuxImage(nullptr, &min, &max));
  EXPECT_FALSE(MinMaxInvalidCheck(nullptr, &min, &max));
  EXPECT_EQ(-1.0, min);
  EXPECT_EQ(-1.0, max);
}

TEST(MedianMinMax, KernelThreeIgnoresASingleBrightPixel) {
  std::vector<double> values = Ramp(25, 10.0);
  // The ordinary values run from 10 to 34 and the centre pixel is raised to 1e6. The bound of 100
  // below lies between the two, so a maximum under it shows that no neighbourhood's median picked
  // the bright pixel.
  values[12] = 1e6;
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 5, 5, values);
  double min = 0;
  double max = 0;
  ASSERT_TRUE(MedianMinMaxPixelsHuxImage(image.get(), &min, &max, 3.0));
  EXPECT_LT(max, 100.0);
  EXPECT_GE(min, 10.0);
}

TEST(MedianMinMax, RefusesKernelsBelowOnePixelOrNotANumber) {
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 3, 3, Ramp(9));
  // 0.99 sits just under the limit of one pixel. NaN needs its own case because it compares false
  // with any number, so a plain "kernel < 1" test would let it pass.
  for (double kernel : {0.0, 0.99, -3.0, NaN}) {
    double min = 5;
    double max = 5;
    EXPECT_FALSE(MedianMinMaxPixelsHuxImage(image.get(), &min, &max, kernel)) << kernel;
    EXPECT_EQ(-1.0, min);
    EXPECT_EQ(-1.0, max);
  }
}

TEST(MedianMinMax, AHugeKernelIsCutToTheImageWithTheSameResult) {
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 4, 3, {5, 1, 9, 2, 8, 3, 7, 4, 6, 0, 11, 10});
  double min = 0;
  double max = 0;
  double cut_min = 0;
  double cut_max = 0;
  ASSERT_TRUE(MedianMinMaxPixelsHuxImage(image.get(), &min, &max, 1e15));
  // A kernel of 9 reaches 4 pixels to each side, and no two pixels of a 4 x 3 image are more than
  // 3 apart along an axis, so it already covers the whole image from anywhere. 1e15 must give the
  // same result.
  ASSERT_TRUE(MedianMinMaxPixelsHuxImage(image.get(), &cut_min, &cut_max, 9.0));
  EXPECT_EQ(cut_min, min);
  EXPECT_EQ(cut_max, max);
  EXPECT_EQ(min, max);  // every neighbourhood is the whole image
  EXPECT_FALSE(MedianMinMaxPixelsHuxImage(nullptr, &min, &max, 3.0));
}

struct PercentageCase {
  std::vector<double> values;
  int width;
  double percentage;
  double min;
  double max;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to describe a
// failing case, so it has to stay in the same namespace as the struct.
void PrintTo(const PercentageCase& c, std::ostream* out) {
  *out << c.values.size() << " values, " << c.percentage << "%";
}

// The parameterised cases run under the name Examples/CutValuesPercentage, so the plain tests
// further down can share the suite name without a clash.
class CutValuesPercentage : public ::testing::TestWithParam<PercentageCase> {};

TEST_P(CutValuesPercentage, EnclosesThePercentageAroundTheMiddle) {
  const PercentageCase& c = GetParam();
  // The height comes from a whole-number division, so a case's number of values must be a multiple
  // of its width.
  ImagePtr image = MakeImage(HUX_TYPE_INT, c.width, static_cast<hux_size>(c.values.size()) / c.width, c.values);
  double min = 0;
  double max = 0;
  GetCutValuesPercentage(image.get(), c.percentage, &min, &max);
  EXPECT_DOUBLE_EQ(c.min, min);
  EXPECT_DOUBLE_EQ(c.max, max);
}

// The search starts in the middle and widens step by step until the share or an end is reached.
// For 0..3 it starts at 0 + 4 / 2 = 2, takes in 1 and then 3, and stops there, so 100 per cent
// gives 1..3. For the long ramp at 50 per cent, bins 2500..7499 are 5000 bins of 10 values, which
// is 50000 of 100000. The upper cut is the lower edge of its bin: 7499 x 10 = 74990.
INSTANTIATE_TEST_SUITE_P(
    Examples, CutValuesPercentage,
    ::testing::Values(PercentageCase{{0, 1, 2, 3}, 2, 100.0, 1.0, 3.0},          // n = 4: the upper end comes first
                      PercentageCase{{0, 1, 2, 3}, 2, 0.0, 2.0, 2.0},            // lo + n / 2
                      PercentageCase{Ramp(100000), 400, 0.0, 50000.0, 50000.0},  // 10000 bins of width 10
                      PercentageCase{Ramp(100000), 400, 50.0, 25000.0, 74990.0}));

// Values between 0.2008 and 0.7999 as a float image holds them (50 x 50).
std::vector<double> UniformFloats() {
  // The standard fixes the output of mt19937 for a given seed, but not how
  // uniform_real_distribution maps it to real values. Tests therefore take the range from the data
  // and do not rely on particular numbers.
  std::mt19937 random(50);
  std::uniform_real_distribution<double> uniform(0.2008, 0.7999);
  std::vector<double> values;
  // Narrowing to float first lets float and double images hold exactly the same values, so one
  // list of expectations serves both types.
  for (int i = 0; i < 2500; ++i) values.push_back(static_cast<float>(uniform(random)));
  return values;
}

// The share in per cent of the values within low..high.
double ShareWithin(const std::vector<double>& values, double low, double high) {
  // Both ends count as inside, so a pixel lying exactly on a cut value belongs to the share.
  const auto within = std::count_if(values.begin(), values.end(), [&](double v) { return v >= low && v <= high; });
  return 100.0 * static_cast<double>(within) / static_cast<double>(values.size());
}

// Real values are counted over their own range, not in whole-value bins (which put all of them into
// one or two bins and gave cuts 0 and 0).
TEST(CutValuesPercentage, RealValuesEncloseThePercentageOverTheirOwnRange) {
  const std::vector<double> values = UniformFloats();
  const auto range = std::minmax_element(values.begin(), values.end());
  // The width of one of the 10000 bins over the data's own range; it sets how tight the cuts have
  // to be.
  const double bin = (*range.second - *range.first) / 10000.0;
  for (hux_type type : {HUX_TYPE_FLOAT, HUX_TYPE_DOUBLE}) {
    ImagePtr image = MakeImage(type, 50, 50, values);
    for (double percentage : {50.0, 90.0, 99.0}) {
      SCOPED_TRACE(percentage);
      double low = 0;
      double high = 0;
      GetCutValuesPercentage(image.get(), percentage, &low, &high);
      EXPECT_GE(low, *range.first);
      EXPECT_LE(high, *range.second);
      EXPECT_GE(ShareWithin(values, low, high), percentage);
      // No narrower pair of bin edges would do: one bin less on either side falls below the share.
      EXPECT_LT(ShareWithin(values, low + bin, high - bin), percentage);
    }
  }
  ImagePtr few = MakeImage(HUX_TYPE_FLOAT, 2, 2, {3.7, 3.2, 3.9, 3.1});
  double low = 0;
  double high = 0;
  GetCutValuesPercentage(few.get(), 100.0, &low, &high);
  // The float image holds 3.1 and 3.9 only in single precision, so the cuts are compared as floats
  // and not with the double literals.
  EXPECT_FLOAT_EQ(3.1f, static_cast<float>(low));
  EXPECT_FLOAT_EQ(3.9f, static_cast<float>(high));
}

// The share is taken of the pixels that hold a value: 100 per cent encloses all of them, however
// many NaN, infinite or rejected pixels the image has.
TEST(CutValuesPercentage, PixelsWithoutAValueAreLeftOutOfTheWhole) {
  const double inf = std::numeric_limits<double>::infinity();
  for (hux_type type : {HUX_TYPE_DOUBLE, HUX_TYPE_INT}) {
    const bool real = type != HUX_TYPE_INT;
    // The first row holds the four values that count. An int image cannot store NaN or infinity,
    // so its second row gets zeros, which are rejected below to give the same four pixels without
    // a value.
    ImagePtr image = MakeImage(type, 4, 2, {1, 2, 3, 4, real ? NaN : 0, real ? inf : 0, real ? -inf : 0, 50});
    if (!real) {
      for (hux_size x = 1; x <= 3; ++x) hux_image_reject(image.get(), x, 2);
    }
    // Rejects the 50 for both types. If it still counted, the upper cut for 100 per cent would
    // have to go beyond 4.
    hux_image_reject(image.get(), 4, 2);
    double low = 0;
    double high = 0;
    GetCutValuesPercentage(image.get(), 100.0, &low, &high);
    EXPECT_EQ(real ? 1.0 : 2.0, low) << type;  // whole values: the upper end is reached first (n = 4)
    EXPECT_EQ(4.0, high) << type;
  }
}

TEST(CutValuesPercentage, ExtremeValuesStayDefined) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const std::vector<double>& values :
       {std::vector<double>{-inf, inf, NaN, 0.0}, std::vector<double>{-1e300, 1e300, 5.0, 6.0},
        std::vector<double>{NaN, NaN, NaN, NaN}}) {
    ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 2, 2, values);
    double min = 0;
    double max = 0;
    GetCutValuesPercentage(image.get(), 99.0, &min, &max);
    EXPECT_FALSE(std::isnan(min));
    // This also covers a NaN maximum, since a comparison with NaN is false and the expectation
    // would fail.
    EXPECT_LE(min, max);
  }
}

TEST(CutValuesPercentage, RejectedPixelsOutsideTheExtremesAreNotCounted) {
  // Counted into the lowest bin, the rejected pixel would end the search one step early at 11.
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 4, 1, {10, 11, 12, -1e9});
  hux_image_reject(image.get(), 4, 1);
  double min = 0;
  double max = 0;
  // Three pixels count, and two of them are only 66.7 per cent, so 70 per cent needs all three and
  // the cuts must be 10 and 12.
  GetCutValuesPercentage(image.get(), 70.0, &min, &max);
  EXPECT_EQ(10.0, min);
  EXPECT_EQ(12.0, max);
}

TEST(Histogram, CountsRoundedValuesHalvesAwayFromZero) {
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 3, 2, {0.4, 0.5, -0.5, 2.6, NaN, 1e30});
  std::vector<int> distribution{7, 7};
  GetHistogram(image.get(), -1, 3, distribution);
  // The bins stand for -1, 0, 1, 2 and 3: -0.5 goes to -1, 0.4 to 0, 0.5 to 1 and 2.6 to 3. NaN
  // and 1e30 are counted nowhere, and the two old entries are replaced, not added to.
  EXPECT_EQ((std::vector<int>{1, 1, 1, 0, 1}), distribution);
}

TEST(Histogram, WideRangesUseTenThousandBins) {
  ImagePtr image = MakeImage(HUX_TYPE_FLOAT, 400, 250, Ramp(100000));
  std::vector<int> distribution;
  // 100000 whole values over 10000 bins make 10 per bin. A float holds whole numbers exactly up to
  // 2^24, so no value slips into a neighbouring bin.
  GetHistogram(image.get(), 0, 99999, distribution);
  ASSERT_EQ(10000u, distribution.size());
  EXPECT_EQ(std::vector<int>(10000, 10), distribution);
}

TEST(Histogram, ReversedOrUnrepresentableRangesDoNothing) {
  ImagePtr image = MakeImage(HUX_TYPE_FLOAT, 2, 1, {1, 2});
  const int64_t low = std::numeric_limits<int64_t>::min();
  const int64_t high = std::numeric_limits<int64_t>::max();
  // The first range is reversed. The second spans 2^64 values, a count that int64_t cannot hold.
  // In both cases the caller's vector must keep its old entry.
  for (auto range : {std::make_pair<int64_t, int64_t>(5, 4), std::make_pair(low, high)}) {
    std::vector<int> distribution{3};
    GetHistogram(image.get(), range.first, range.second, distribution);
    EXPECT_EQ(std::vector<int>{3}, distribution);
    GetHistogramBins(image.get(), range.first, range.second, distribution);
    EXPECT_EQ(std::vector<int>{3}, distribution);
  }
  // A range of almost 2^63 values still works, without overflow.
  std::vector<int> distribution;
  // This range has 2^62 + 2^62 - 1 = 2^63 - 1 values, the largest count that int64_t can hold.
  // Both pixels must still land in a bin.
  GetHistogram(image.get(), -(int64_t(1) << 62), (int64_t(1) << 62) - 2, distribution);
  EXPECT_EQ(10000u, distribution.size());
  EXPECT_EQ(2, std::accumulate(distribution.begin(), distribution.end(), 0));
}

TEST(Histogram, RealValuesInEqualBinsOverTheirRange) {
  const std::vector<double> values = UniformFloats();
  const auto range = std::minmax_element(values.begin(), values.end());
  const double low = *range.first;
  const double high = *range.second;
  ImagePtr image = MakeImage(HUX_TYPE_FLOAT, 50, 50, values);
  // The first three pixels hold no value: NaN, an infinity, a rejected one.
  hux_image_set(image.get(), 1, 1, NaN);
  hux_image_set(image.get(), 2, 1, std::numeric_limits<double>::infinity());
  hux_image_reject(image.get(), 3, 1);
  std::vector<int> expected(10, 0);
  // Starts at 3 because the first three pixels were just made valueless. The range passed to the
  // call remains that of the full list.
  for (std::size_t i = 3; i < values.size(); ++i) {
    // The position within the range, scaled to 10 bins and truncated. The largest value gives
    // exactly 10 and is put into the last bin, 9.
    ++expected[std::min<std::size_t>(9, static_cast<std::size_t>((values[i] - low) / (high - low) * 10))];
  }
  std::vector<int> distribution;
  GetHistogramValues(image.get(), low, high, 10, distribution);
  EXPECT_EQ(expected, distribution);

  GetHistogramValues(image.get(), 0.5, 0.5, 10, distribution);
  EXPECT_EQ(std::vector<int>{0}, distribution);  // one entry for a range of one value
  for (auto bad : {std::make_pair(0.6, 0.5), std::make_pair(NaN, 0.5), std::make_pair(0.0, HUGE_VAL)}) {
    // Set again in each pass, so that every refused range is seen to leave the entry alone. The 9
    // from the last pass also serves the check with zero bins after the loop.
    distribution = {9};
    GetHistogramValues(image.get(), bad.first, bad.second, 10, distribution);
    EXPECT_EQ(std::vector<int>{9}, distribution);
  }
  GetHistogramValues(image.get(), low, high, 0, distribution);
  EXPECT_EQ(std::vector<int>{9}, distribution);
}

// One histogram of the values 0..max_value, each occurring once. Neighbouring entries are joined
// in groups of k and each entry of a group receives the group's sum, so per_group equals k.
// Entries left over after the last full group are expected to be zero.
struct BinsCase {
  int64_t max_value;
  std::size_t entries;
  int per_group;
  std::size_t filled;  // groups x k
};

void PrintTo(const BinsCase& c, std::ostream* out) { *out << "0.." << c.max_value; }

class HistogramBins : public ::testing::TestWithParam<BinsCase> {};

TEST_P(HistogramBins, GroupsEqualEntriesAndLeavesTheRestZero) {
  const BinsCase& c = GetParam();
  const int count = static_cast<int>(c.max_value + 1);
  ImagePtr image = MakeImage(HUX_TYPE_INT, count, 1, Ramp(count));
  std::vector<int> distribution;
  GetHistogramBins(image.get(), 0, c.max_value, distribution);
  // Has to stop the test on a wrong size, because the loop below compares entry by entry.
  ASSERT_EQ(c.entries, distribution.size());
  for (std::size_t i = 0; i < distribution.size(); ++i) {
    ASSERT_EQ(i < c.filled ? c.per_group : 0, distribution[i]) << i;
  }
}

// For 256 values, 256 / 9 gives 28 full groups, 28 x 9 = 252 filled entries and 4 zeros at the
// end. The listed k match 1 + log2(n) rounded to a whole number: 9 for 256, 11 for 1000 (10.97),
// 14 for 10000 (14.29) and 1 for a single value.
INSTANTIATE_TEST_SUITE_P(Examples, HistogramBins,
                         ::testing::Values(BinsCase{255, 256, 9, 252},       // k = 9, 28 groups
                                           BinsCase{999, 1000, 11, 990},     // k = 11, 90 groups
                                           BinsCase{9999, 10000, 14, 9996},  // k = 14, 714 groups
                                           BinsCase{0, 1, 1, 1}));

TEST(Statistics, RecordOfAWindow) {
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 3, 2, {1, 2, 3, 4, 5, 6});
  // The window is given as first x, first y, last x, last y, both ends included: columns 2..3 of
  // both rows, that is 2, 3, 5 and 6. The caller owns the returned record, hence the unique_ptr.
  std::unique_ptr<HuxStatistics> stats(StatisticsHuxImageWindow(image.get(), 2, 1, 3, 2));
  ASSERT_NE(nullptr, stats);
  EXPECT_EQ(4, stats->pix_num);
  EXPECT_EQ(2.0, stats->min_val);
  EXPECT_EQ(6.0, stats->max_val);
  EXPECT_DOUBLE_EQ(4.0, stats->mean_val);
  EXPECT_DOUBLE_EQ(std::sqrt((4.0 + 9 + 25 + 36) / 4), stats->rms_val);
  EXPECT_DOUBLE_EQ(std::sqrt(91.0 / 6), RmsValueHuxImage(image.get()));
  EXPECT_EQ(nullptr, StatisticsHuxStats(nullptr));
  EXPECT_EQ(0.0, RmsValueHuxStats(nullptr));
  // Column 0 lies before the first column and 9 beyond the last. The error queries that follow
  // read what this failed call left behind, so they must come directly after it.
  EXPECT_EQ(nullptr, StatisticsHuxImageWindow(image.get(), 0, 1, 9, 2));
  EXPECT_NE(HUX_ERROR_NONE, GetLastHuxErrorCode());
  EXPECT_STRNE("", GetHuxErrorMessage());
  EXPECT_STRNE("", GetHuxErrorWhere());
}

TEST(Statistics, SigmaIsTheMedianAbsoluteDeviation) {
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 5, 1, {1, 2, 3, 4, 100});
  double sigma = 0;
  // The return value is the median and sigma comes back through the pointer. Around the median 3
  // the deviations are 2, 1, 0, 1 and 97, whose median is 1, so the outlier 100 has no pull.
  EXPECT_EQ(3.0, SigmaHuxImage(image.get(), &sigma));
  EXPECT_EQ(1.0, sigma);
  // The window holds 1, 2 and 3: the median is 2, and the deviations 1, 0 and 1 again have the
  // median 1.
  EXPECT_EQ(2.0, SigmaHuxImageWindow(image.get(), 1, 1, 3, 1, &sigma));
  EXPECT_EQ(1.0, sigma);
}

// Statistics and the median leave out every pixel without a finite value: NaN, infinities and
// rejected pixels, whether NaN came marked (from a file) or not (from a stream).
TEST(Statistics, PixelsWithoutAFiniteValueAreLeftOut) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> values = {4, 1, NaN, 3, inf, 2, -inf, 100};
  for (hux_type type : {HUX_TYPE_FLOAT, HUX_TYPE_DOUBLE}) {
    ImagePtr image = MakeImage(type, 4, 2, values);
    hux_image_reject(image.get(), 4, 2);  // the 100
    // The pixels 4, 1, 3 and 2 remain. Their mean is 10 / 4 = 2.5 and their squares add up to 30.
    // With an even count the median is the mean of the middle two, 2 and 3.
    std::unique_ptr<HuxStatistics> stats(StatisticsHuxImage(image.get()));
    ASSERT_NE(nullptr, stats);
    EXPECT_EQ(4, stats->pix_num);
    EXPECT_EQ(1.0, stats->min_val);
    EXPECT_EQ(4.0, stats->max_val);
    EXPECT_DOUBLE_EQ(2.5, stats->mean_val);
    EXPECT_DOUBLE_EQ(std::sqrt(30.0 / 4), stats->rms_val);
    EXPECT_EQ(2.5, MedianPixelHuxImage(image.get()));  // of 1 2 3 4
    EXPECT_TRUE(std::isnan(hux_image_get(image.get(), 3, 1, nullptr)));  // the caller's image is unchanged
  }
  ImagePtr none = MakeImage(HUX_TYPE_DOUBLE, 2, 1, {NaN, inf});
  // Without a single finite pixel the median is NaN, so callers must test for it before using the
  // result.
  EXPECT_TRUE(std::isnan(MedianPixelHuxImage(none.get())));
}

TEST(QualityEstimate, FindsTheStarAsAnOffsetInsideTheWindow) {
  InitHux();
  EXPECT_NE(nullptr, GetHuxVersion());
  ImagePtr image = StarImage(25, 25, 13.0, 11.0, 2.0, 1000.0);
  double angle = 0, background = 0, peak = 0, fwhm_x = 0, fwhm_y = 0, x = 0, y = 0;
  ASSERT_TRUE(Get_IQE_Values(image.get(), &angle, &background, &peak, &fwhm_x, &fwhm_y, &x, &y));
  // The star's centre is given as 13, 11 in positions counted from 1, while the result is an
  // offset counted from 0, hence 12 and 10.
  EXPECT_NEAR(12.0, x, 0.05);
  EXPECT_NEAR(10.0, y, 0.05);
  // A Gaussian's full width at half maximum is 2 x sqrt(2 x ln 2) = 2.3548 times its sigma, so
  // sigma 2 gives about 4.71.
  EXPECT_NEAR(2.0 * 2.3548, fwhm_x, 0.1);
  EXPECT_NEAR(2.0 * 2.3548, fwhm_y, 0.1);
  EXPECT_NEAR(1000.0, peak, 10.0);
  EXPECT_NEAR(100.0, background, 1.0);
  EXPECT_FALSE(Get_IQE_Values(nullptr, &angle, &background, &peak, &fwhm_x, &fwhm_y, &x, &y));
  // An image of one constant value has no peak to fit, so the estimate must report failure.
  ImagePtr flat = MakeImage(HUX_TYPE_DOUBLE, 9, 9, std::vector<double>(81, 5.0));
  EXPECT_FALSE(Get_IQE_Values(flat.get(), &angle, &background, &peak, &fwhm_x, &fwhm_y, &x, &y));
}

TEST(Apertures, FindsStarsAndDumpsThem) {
  ImagePtr image = StarImage(40, 30, 10.0, 10.0, 1.5, 500.0);
  const HuxAperturesPtr apertures(AperturesHuxImage(image.get(), 5.0));
  ASSERT_NE(nullptr, apertures);
  EXPECT_EQ(1, hux_apertures_get_size(apertures.get()));
  double fwhm_x = 0, fwhm_y = 0;
  EXPECT_TRUE(FwhmValuesHuxImage(image.get(), 10, 10, &fwhm_x, &fwhm_y));
  EXPECT_NEAR(1.5 * 2.3548, fwhm_x, 0.5);

  TempDir dir;
  const std::string path = dir.path() + "/apertures.txt";
  EXPECT_TRUE(AperturesHuxImageDump(path.c_str(), apertures.get()));
  // The file is read back straight after the dump call returns, so that call must already have
  // written out its contents.
  std::ifstream dump(path);
  std::string header;
  std::getline(dump, header);
  // Indexing an empty std::string at 0 yields a null character, so an empty dump fails this
  // comparison cleanly.
  EXPECT_EQ('#', header[0]);
  const std::string missing = dir.path() + "/no/such/folder/apertures.txt";
  EXPECT_FALSE(AperturesHuxImageDump(missing.c_str(), apertures.get()));
}

TEST(CheckForNan, MarksExactlyThePixelsThatAreNotNumbers) {
  ImagePtr image = MakeImage(HUX_TYPE_FLOAT, 2, 2, {1, NaN, 3, NaN});
  CheckForNanValues(image.get());
  // Here the marks are meant to appear on the caller's own image. The NaN entries are the second
  // and fourth of the list, that is column 2 of both rows.
  EXPECT_EQ(2, hux_image_count_rejected(image.get()));
  EXPECT_EQ(1, hux_image_is_rejected(image.get(), 2, 1));
  // Nothing is compared here; the call only has to return when given no image.
  CheckForNanValues(nullptr);
}

}  // namespace
}  // namespace test
}  // namespace vyx
