// Statistics, median and MAD against brute force.
#include "DrsTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace {

using hux::test::Owned;

// Picks the distribution that valueFor draws from: spread values, many equal values, or a narrow
// group with a few extreme ones.
enum class Values { Uniform, FewLevels, Outliers };

// An image with its window. Only llx is tested to tell a whole image from a window, which works
// because pixel coordinates count from 1.
struct StatsCase {
  const char* name;
  hux_type type;
  hux_size nx, ny;
  hux_size llx, lly, urx, ury;  // 0 for the whole image
  double rejectShare;
  Values values;
};

// Reference statistics of the good pixels of a window.
struct Reference {
  hux_size n = 0;
  double min = 0, max = 0, mean = 0, median = 0, stdev = 0, flux = 0, absflux = 0, sqflux = 0;
  double centroidX = 0, centroidY = 0, mad = 0, medianDev = 0;
  // No pixel has the coordinate -1, so it marks a position that was not found.
  hux_size minX = -1, minY = -1, maxX = -1, maxY = -1;
};

// Collects the good pixels with their positions, then derives the statistics with plain loops and
// sorting. The means divide by the number of good pixels, so the caller asserts that there is at
// least one before it uses the result.
Reference bruteForce(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, hux_size ury) {
  Reference r;
  std::vector<double> values, xs, ys;
  // Rows outside, columns inside: this order decides which of several equal extremes is reported.
  for (hux_size y = lly; y <= ury; ++y) {
    for (hux_size x = llx; x <= urx; ++x) {
      int rejected = 0;
      const double v = hux_image_get(image, x, y, &rejected);
      if (rejected == 0) {
        values.push_back(v);
        xs.push_back(static_cast<double>(x));
        ys.push_back(static_cast<double>(y));
      }
    }
  }
  r.n = static_cast<hux_size>(values.size());
  // The extremes start at the opposite infinities so that the first finite value replaces both.
  r.min = std::numeric_limits<double>::infinity();
  r.max = -r.min;
  // Summed in long double so that, where it is wider than double, the reference's own rounding
  // stays well below the tolerances of the comparison.
  long double sum = 0, absSum = 0, sqSum = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    // The strict comparison keeps the first of equal values, so the position is that of the lowest
    // row and, within it, the lowest column.
    if (values[i] < r.min) {
      r.min = values[i];
      r.minX = static_cast<hux_size>(xs[i]);
      r.minY = static_cast<hux_size>(ys[i]);
    }
    if (values[i] > r.max) {
      r.max = values[i];
      r.maxX = static_cast<hux_size>(xs[i]);
      r.maxY = static_cast<hux_size>(ys[i]);
    }
    sum += values[i];
    absSum += std::abs(values[i]);
    // The cast comes before the product, which is therefore formed in long double and not rounded
    // to double first.
    sqSum += static_cast<long double>(values[i]) * values[i];
  }
  r.flux = static_cast<double>(sum);
  r.absflux = static_cast<double>(absSum);
  r.sqflux = static_cast<double>(sqSum);
  r.mean = static_cast<double>(sum / values.size());
  long double sqDev = 0, weight = 0, wx = 0, wy = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    sqDev += (values[i] - static_cast<long double>(r.mean)) * (values[i] - static_cast<long double>(r.mean));
    // The centroid weighs each pixel by its height above the minimum, so weights are not negative
    // even for negative values. Values 1, 2, 3 at x = 1, 2, 3 weigh 0, 1, 2 and give (2 + 6) / 3 =
    // 2.67.
    weight += values[i] - r.min;
    wx += (values[i] - r.min) * xs[i];
    wy += (values[i] - r.min) * ys[i];
  }
  // Sample standard deviation with n - 1; a single value would divide by 0 and is given 0 instead.
  r.stdev = values.size() > 1 ? static_cast<double>(std::sqrt(sqDev / (values.size() - 1))) : 0.0;
  // If the values are all equal, or there is just one, the weights add up to 0. The centroid is
  // then the plain mean of the positions: for the 1 x 1 window at 3, 2 it is 3, 2.
  if (weight > 0) {
    r.centroidX = static_cast<double>(wx / weight);
    r.centroidY = static_cast<double>(wy / weight);
  } else {
    long double sx = 0, sy = 0;
    for (size_t i = 0; i < xs.size(); ++i) {
      sx += xs[i];
      sy += ys[i];
    }
    r.centroidX = static_cast<double>(sx / xs.size());
    r.centroidY = static_cast<double>(sy / ys.size());
  }
  r.median = hux::test::sortedMedian(values);
  // The MAD is the plain median of the absolute deviations, without the factor 1.4826 that would
  // turn it into a normal sigma; the median deviation is their mean. Values 1, 2, 9 have the
  // median 2 and the deviations 1, 0, 7, so the MAD is 1 and the mean deviation 8 / 3.
  std::vector<double> deviations;
  long double devSum = 0;
  for (double v : values) {
    deviations.push_back(std::abs(v - r.median));
    devSum += std::abs(v - r.median);
  }
  r.mad = hux::test::sortedMedian(deviations);
  r.medianDev = static_cast<double>(devSum / values.size());
  return r;
}

// Draws one pixel value. The distributions are created for each call, so none carries state over,
// such as the second value a normal distribution may save, and the sequence depends only on the
// engine.
double valueFor(Values kind, std::mt19937_64& random) {
  switch (kind) {
    case Values::FewLevels:
      // Just 44 levels, so in the image of 1200 x 1000 each occurs about 27000 times: the median
      // falls among many ties and the extremes have many candidates for their position.
      return static_cast<double>(std::uniform_int_distribution<int>(-3, 40)(random));
    case Values::Outliers: {
      // Mostly a narrow normal distribution, a few huge values of both signs.
      const double u = std::uniform_real_distribution<double>(0.0, 1.0)(random);
      // About one value in a thousand is an outlier, half of them 1e30 and half -3e29. They
      // stretch the range so far that bins of equal width over it would put the whole normal group
      // around 500 into one bin.
      if (u < 0.001) {
        return u < 0.0005 ? 1e30 : -3e29;
      }
      return std::normal_distribution<double>(500.0, 2.0)(random);
    }
    default:
      return std::uniform_real_distribution<double>(-1000.0, 1000.0)(random);
  }
}

class DrsStatistics : public ::testing::TestWithParam<StatsCase> {};

// The tolerance is relative for expected values above 1 in size and absolute below: 1e6 may differ
// by 1e-3 at 1e-9, while 0.001 may differ by 1e-9. A mean close to 0 therefore still gets a usable
// limit.
void expectNear(double expected, double actual, double relative, const char* what) {
  EXPECT_NEAR(expected, actual, relative * std::max(1.0, std::abs(expected))) << what;
}

// Builds an image, rejects a share of its pixels, and compares the library with the brute-force
// reference three ways: full statistics, extremes alone and the single-value calls.
TEST_P(DrsStatistics, MatchesBruteForce) {
  const StatsCase& c = GetParam();
  // One engine, seeded from the case name, supplies first the values and then the rejections.
  // Changing that order or the name changes the test image.
  std::mt19937_64 random(std::hash<std::string>{}(c.name));
  Owned<hux_image> image =
      hux::test::makeImage(c.nx, c.ny, c.type, [&](hux_size, hux_size) { return valueFor(c.values, random); });
  hux::test::rejectRandomly(image.get(), c.rejectShare, random);
  // The reference always needs explicit limits, so a whole image becomes 1, 1 to nx, ny here,
  // while the library is called through its function without a window.
  const bool whole = c.llx == 0;
  const hux_size llx = whole ? 1 : c.llx, lly = whole ? 1 : c.lly;
  const hux_size urx = whole ? c.nx : c.urx, ury = whole ? c.ny : c.ury;
  const Reference r = bruteForce(image.get(), llx, lly, urx, ury);
  // Guards the comparisons below: without a good pixel the reference has no meaningful values.
  ASSERT_GT(r.n, 0);

  Owned<hux_stats> stats(whole ? hux_stats_new_from_image(image.get(), HUX_STATS_ALL)
                               : hux_stats_new_from_image_window(image.get(), HUX_STATS_ALL, llx, lly, urx, ury));
  ASSERT_NE(stats, nullptr) << hux_error_get_message();
  EXPECT_EQ(r.n, hux_stats_get_npix(stats.get()));
  EXPECT_EQ(r.min, hux_stats_get_min(stats.get()));
  EXPECT_EQ(r.max, hux_stats_get_max(stats.get()));
  // Median and MAD are compared exactly, since they are chosen from the sorted values, or are the
  // mean of the middle two, and do not depend on an order of summation.
  EXPECT_EQ(r.median, hux_stats_get_median(stats.get()));
  EXPECT_EQ(r.mad, hux_stats_get_mad(stats.get()));
  // With few levels the extremes occur many times, so these checks also demand the first
  // occurrence in row order.
  EXPECT_EQ(r.minX, hux_stats_get_min_x(stats.get()));
  EXPECT_EQ(r.minY, hux_stats_get_min_y(stats.get()));
  EXPECT_EQ(r.maxX, hux_stats_get_max_x(stats.get()));
  EXPECT_EQ(r.maxY, hux_stats_get_max_y(stats.get()));
  // The sums behind these values round differently with the order of addition, so they are
  // compared within a tolerance.
  expectNear(r.mean, hux_stats_get_mean(stats.get()), 1e-9, "mean");
  expectNear(r.stdev, hux_stats_get_stdev(stats.get()), 1e-9, "stdev");
  expectNear(r.flux, hux_stats_get_flux(stats.get()), 1e-9, "flux");
  expectNear(r.absflux, hux_stats_get_absflux(stats.get()), 1e-9, "absflux");
  expectNear(r.sqflux, hux_stats_get_sqflux(stats.get()), 1e-9, "sqflux");
  expectNear(r.centroidX, hux_stats_get_centroid_x(stats.get()), 1e-9, "centroid x");
  expectNear(r.centroidY, hux_stats_get_centroid_y(stats.get()), 1e-9, "centroid y");
  expectNear(r.medianDev, hux_stats_get_median_dev(stats.get()), 1e-9, "median dev");

  // Extremes alone take a pass of their own.
  Owned<hux_stats> extremes(
      whole ? hux_stats_new_from_image(image.get(), HUX_STATS_MIN | HUX_STATS_MAX)
            : hux_stats_new_from_image_window(image.get(), HUX_STATS_MIN | HUX_STATS_MAX, llx, lly, urx, ury));
  // Only the count and the two values are compared for this object; positions were not asked for.
  ASSERT_NE(extremes, nullptr) << hux_error_get_message();
  EXPECT_EQ(r.n, hux_stats_get_npix(extremes.get()));
  EXPECT_EQ(r.min, hux_stats_get_min(extremes.get()));
  EXPECT_EQ(r.max, hux_stats_get_max(extremes.get()));

  // The single-value calls agree with the statistics object.
  double sigma = -1.0;
  // The MAD call returns the median and delivers the deviation through its last argument.
  EXPECT_EQ(r.median, hux_image_get_mad_window(image.get(), llx, lly, urx, ury, &sigma));
  EXPECT_EQ(r.mad, sigma);
  EXPECT_EQ(r.median, hux_image_get_median_window(image.get(), llx, lly, urx, ury));
  EXPECT_EQ(r.min, hux_image_get_min_window(image.get(), llx, lly, urx, ury));
  EXPECT_EQ(r.max, hux_image_get_max_window(image.get(), llx, lly, urx, ury));
  hux_size px = 0, py = 0;
  // The position call returns an error code, and the coordinates come back through its pointers.
  EXPECT_EQ(HUX_ERROR_NONE, hux_image_get_maxpos_window(image.get(), llx, lly, urx, ury, &px, &py));
  EXPECT_EQ(r.maxX, px);
  EXPECT_EQ(r.maxY, py);
  // The calls without limits cover the whole image, so they can be compared only when the
  // reference does too.
  if (whole) {
    EXPECT_EQ(r.median, hux_image_get_mad(image.get(), &sigma));
    EXPECT_EQ(r.mad, sigma);
    EXPECT_EQ(r.min, hux_image_get_min(image.get()));
    EXPECT_EQ(r.max, hux_image_get_max(image.get()));
    expectNear(r.mean, hux_image_get_mean(image.get()), 1e-9, "image mean");
    expectNear(r.stdev, hux_image_get_stdev(image.get()), 1e-9, "image stdev");
  }
}

// Sizes above 2^18 good values use the histogram selection, above 2^20 pixels several threads.
INSTANTIATE_TEST_SUITE_P(
    Images, DrsStatistics,
    ::testing::Values(
        StatsCase{"int_1x1", HUX_TYPE_INT, 1, 1, 0, 0, 0, 0, 0.0, Values::Uniform},
        StatsCase{"double_1x1_window", HUX_TYPE_DOUBLE, 5, 4, 3, 2, 3, 2, 0.0, Values::Uniform},
        StatsCase{"float_odd_count", HUX_TYPE_FLOAT, 7, 5, 0, 0, 0, 0, 0.0, Values::Uniform},
        StatsCase{"int_even_count", HUX_TYPE_INT, 8, 4, 0, 0, 0, 0, 0.0, Values::Uniform},
        StatsCase{"int_few_levels", HUX_TYPE_INT, 40, 30, 0, 0, 0, 0, 0.0, Values::FewLevels},
        StatsCase{"double_window_rejected", HUX_TYPE_DOUBLE, 64, 48, 3, 5, 40, 30, 0.1, Values::Uniform},
        StatsCase{"float_rows_window", HUX_TYPE_FLOAT, 300, 200, 1, 17, 300, 18, 0.0, Values::Uniform},
        StatsCase{"float_large_rejected", HUX_TYPE_FLOAT, 701, 600, 0, 0, 0, 0, 0.05, Values::Uniform},
        StatsCase{"int_large_few_levels", HUX_TYPE_INT, 1200, 1000, 0, 0, 0, 0, 0.0, Values::FewLevels},
        StatsCase{"double_large_outliers", HUX_TYPE_DOUBLE, 1100, 1000, 0, 0, 0, 0, 0.0, Values::Outliers},
        StatsCase{"double_large_window_even", HUX_TYPE_DOUBLE, 1100, 1000, 2, 3, 1001, 900, 0.01, Values::Uniform}),
    [](const ::testing::TestParamInfo<StatsCase>& param_info) { return std::string(param_info.param.name); });

// Fixture for the rules on special values and failures, which use small images with results that
// can be worked out by hand.
class DrsStatisticsRules : public ::testing::Test {
 protected:
  // The error state outlasts a call, so it is cleared before each test; otherwise a code from an
  // earlier test could satisfy or spoil a check here.
  void SetUp() override { hux_error_reset(); }
};

TEST_F(DrsStatisticsRules, GoodNaNPropagatesAndRejectedNaNIsLeftOut) {
  Owned<hux_image> image = hux::test::makeImage(4, 3, HUX_TYPE_FLOAT,
                                                [](hux_size x, hux_size y) { return static_cast<double>(x * 10 + y); });
  // Rows are stored one after another from index 0, so pixel 2, 2 in a row of 4 is (2 - 1) * 4 +
  // (2 - 1) = 5. Written through the data pointer, the NaN is not marked as rejected and counts as
  // a good pixel.
  hux_image_get_data_float(image.get())[5] = std::numeric_limits<float>::quiet_NaN();  // pixel (2, 2)
  Owned<hux_stats> stats(hux_stats_new_from_image(image.get(), HUX_STATS_ALL));
  ASSERT_NE(stats, nullptr);
  // The NaN is still counted among the 12 pixels, and it turns the values below into NaN without
  // an error being recorded.
  EXPECT_EQ(12, hux_stats_get_npix(stats.get()));
  for (double value : {hux_stats_get_min(stats.get()), hux_stats_get_max(stats.get()), hux_stats_get_mean(stats.get()),
                       hux_stats_get_median(stats.get()), hux_stats_get_stdev(stats.get()),
                       hux_stats_get_mad(stats.get()), hux_stats_get_flux(stats.get())}) {
    EXPECT_TRUE(std::isnan(value));
  }
  // The position of the maximum is that of the NaN, not that of the largest number at 4, 3.
  EXPECT_EQ(2, hux_stats_get_max_x(stats.get()));
  EXPECT_EQ(2, hux_stats_get_max_y(stats.get()));
  EXPECT_TRUE(std::isnan(hux_image_get_min(image.get())));
  EXPECT_EQ(HUX_ERROR_NONE, hux_error_get_code());

  // Once rejected, the pixel drops out and the remaining numbers decide again.
  hux_image_reject(image.get(), 2, 2);
  EXPECT_EQ(11.0, hux_image_get_min(image.get()));
  EXPECT_EQ(43.0, hux_image_get_max(image.get()));
  EXPECT_EQ(31.0, hux_image_get_median(image.get()));  // 11 values: 11..13, 21, 23, 31..33, 41..43
}

// Deviations from an infinite or undefined median are not numbers: the MAD is NaN.
TEST_F(DrsStatisticsRules, InfiniteMedianGivesNaNDeviations) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    // Six values, so the median is the mean of the third and fourth in order. With three of each
    // infinity these are -inf and +inf, whose mean is NaN; with four equal infinities both are
    // that infinity, and subtracting it from itself gives NaN deviations.
    std::vector<double> values;  // 3 x 2, row 1 first
    double median;               // NaN for none
  } cases[] = {
      {"both infinities", {inf, inf, inf, -inf, -inf, -inf}, std::nan("")},
      {"mostly +inf", {inf, inf, inf, inf, 1, 2}, inf},
      {"mostly -inf", {-inf, -inf, -inf, -inf, 1, 2}, -inf},
  };
  for (const auto& c : cases) {
    Owned<hux_image> image = hux::test::makeImage(3, 2, HUX_TYPE_DOUBLE, [&](hux_size x, hux_size y) {
      // Maps the coordinates, which count from 1, to the list: pixel 1, 2 is (2 - 1) * 3 + 1 - 1 =
      // 3, the first value of the second row.
      return c.values[static_cast<size_t>((y - 1) * 3 + x - 1)];
    });
    Owned<hux_stats> stats(hux_stats_new_from_image(image.get(), HUX_STATS_ALL));
    ASSERT_NE(stats, nullptr) << c.name;
    const double median = hux_stats_get_median(stats.get());
    // NaN compares unequal to itself, so an expected NaN needs a test of its own.
    EXPECT_TRUE(std::isnan(c.median) ? std::isnan(median) : median == c.median) << c.name;
    EXPECT_TRUE(std::isnan(hux_stats_get_mad(stats.get()))) << c.name;
    // Starts as a number, so the check fails if the call leaves it untouched.
    double sigma = 0.0;
    hux_image_get_mad(image.get(), &sigma);
    EXPECT_TRUE(std::isnan(sigma)) << c.name;
  }
}

// Minimum and maximum asked for alone equal those of the full statistics: infinities, the first
// of equal zeros, NaN (good or rejected) and rows without a good pixel.
TEST_F(DrsStatisticsRules, ExtremesAloneEqualTheFullStatistics) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A small image with its rejected pixels, given by their index in the list of values.
  struct ExtremesCase {
    const char* name;
    hux_type type;
    std::vector<double> values;      // 3 x 2, row 1 first
    std::vector<hux_size> rejected;  // pixel numbers from 0
  };
  const ExtremesCase cases[] = {
      {"infinities", HUX_TYPE_DOUBLE, {inf, inf, inf, -inf, -inf, -inf}, {}},
      {"float infinities", HUX_TYPE_FLOAT, {inf, inf, inf, 1, 2, 3}, {}},
      {"-0 before 0", HUX_TYPE_DOUBLE, {-0.0, 0.0, 0.0, 0.0, -0.0, 0.0}, {}},
      {"0 before -0", HUX_TYPE_FLOAT, {0.0, -0.0, 0.0, -0.0, 0.0, -0.0}, {}},
      {"good NaN", HUX_TYPE_FLOAT, {1, 2, nan, 4, 5, 6}, {}},
      {"rejected NaN", HUX_TYPE_DOUBLE, {1, 2, nan, 4, 5, 6}, {2}},
      {"row all rejected", HUX_TYPE_INT, {-7, 9, 3, 4, 5, 6}, {0, 1, 2}},
      {"int limits", HUX_TYPE_INT, {2147483647.0, -2147483648.0, 0, 1, 2, 3}, {}},
  };
  for (const ExtremesCase& c : cases) {
    Owned<hux_image> image = hux::test::makeImage(
        3, 2, c.type, [&](hux_size x, hux_size y) { return c.values[static_cast<size_t>((y - 1) * 3 + x - 1)]; });
    // Turns an index into coordinates that count from 1: index 2 is column 2 % 3 + 1 = 3 in row 2
    // / 3 + 1 = 1. In the case with the whole first row rejected, this removes both -7 and 9,
    // leaving 3 and 6 as the extremes.
    for (hux_size pixel : c.rejected) hux_image_reject(image.get(), pixel % 3 + 1, pixel / 3 + 1);
    // The full statistics are the yardstick; the expected numbers are not written out, so this
    // test shows agreement between the two ways of computing them.
    Owned<hux_stats> all(hux_stats_new_from_image(image.get(), HUX_STATS_ALL));
    Owned<hux_stats> alone(hux_stats_new_from_image(image.get(), HUX_STATS_MIN | HUX_STATS_MAX));
    ASSERT_NE(alone, nullptr) << c.name;
    const double expected[] = {hux_stats_get_min(all.get()), hux_stats_get_max(all.get())};
    const double actual[] = {hux_stats_get_min(alone.get()), hux_stats_get_max(alone.get())};
    for (int i = 0; i < 2; ++i) {
      // Both must be NaN or neither, as comparing two NaNs for equality would fail.
      EXPECT_EQ(std::isnan(expected[i]), std::isnan(actual[i])) << c.name;
      if (!std::isnan(expected[i])) {
        EXPECT_EQ(expected[i], actual[i]) << c.name;
        // 0.0 and -0.0 compare equal, so only the sign bit tells which of the zeros was picked.
        EXPECT_EQ(std::signbit(expected[i]), std::signbit(actual[i])) << c.name;
      }
    }
    EXPECT_EQ(hux_stats_get_npix(all.get()), hux_stats_get_npix(alone.get())) << c.name;
  }
}

TEST_F(DrsStatisticsRules, FailuresRecordTheirError) {
  Owned<hux_image> image = hux::test::makeImage(5, 4, HUX_TYPE_DOUBLE, [](hux_size x, hux_size) { return x; });
  // The call returns true if the function gave its failure value, null or 0.0. The recorded code
  // is checked separately, because 0.0 could also be a valid result.
  struct Failure {
    const char* name;
    std::function<bool()> call;
    hux_error_code code;
  };
  const std::vector<Failure> failures{
      {"null image", [] { return hux_stats_new_from_image(nullptr, HUX_STATS_ALL) == nullptr; }, HUX_ERROR_NULL_INPUT},
      {"window beyond the image",
       [&] { return hux_stats_new_from_image_window(image.get(), HUX_STATS_ALL, 1, 1, 6, 4) == nullptr; },
       HUX_ERROR_ACCESS_OUT_OF_RANGE},
      {"window corners swapped",
       [&] { return hux_stats_new_from_image_window(image.get(), HUX_STATS_ALL, 3, 1, 2, 4) == nullptr; },
       HUX_ERROR_ACCESS_OUT_OF_RANGE},
      {"window from 0", [&] { return hux_image_get_median_window(image.get(), 0, 1, 2, 2) == 0.0; },
       HUX_ERROR_ACCESS_OUT_OF_RANGE},
      {"nothing selected", [&] { return hux_stats_new_from_image(image.get(), 0) == nullptr; },
       HUX_ERROR_ILLEGAL_INPUT},
      {"unknown selection bit", [&] { return hux_stats_new_from_image(image.get(), 1) == nullptr; },
       HUX_ERROR_ILLEGAL_INPUT},
      {"statistic not computed",
       [&] {
         // Only the minimum was selected, so the object exists but has no median to give.
         Owned<hux_stats> stats(hux_stats_new_from_image(image.get(), HUX_STATS_MIN));
         return hux_stats_get_median(stats.get()) == 0.0;
       },
       HUX_ERROR_ILLEGAL_INPUT},
      {"null sigma", [&] { return hux_image_get_mad(image.get(), nullptr) == 0.0; }, HUX_ERROR_NULL_INPUT},
  };
  // Reset, call, then read the code, in this order. Three window cases in a row expect the same
  // code, and without the reset the first could cover for the others.
  for (const Failure& failure : failures) {
    hux_error_reset();
    EXPECT_TRUE(failure.call()) << failure.name;
    EXPECT_EQ(failure.code, hux_error_get_code()) << failure.name;
  }
}

TEST_F(DrsStatisticsRules, AllRejectedGivesDataNotFound) {
  Owned<hux_image> image = hux::test::makeImage(3, 3, HUX_TYPE_INT, [](hux_size x, hux_size) { return x; });
  // Rejects columns 1 and 2 completely, which is exactly the window asked for below, and leaves
  // column 3 good.
  for (hux_size x = 1; x <= 2; ++x) {
    for (hux_size y = 1; y <= 3; ++y) {
      hux_image_reject(image.get(), x, y);
    }
  }
  EXPECT_EQ(nullptr, hux_stats_new_from_image_window(image.get(), HUX_STATS_ALL, 1, 1, 2, 3));
  EXPECT_EQ(HUX_ERROR_DATA_NOT_FOUND, hux_error_get_code());
  // Starts at 0 so that the -1 expected after the failed call can only have been written by it.
  hux_size x = 0, y = 0;
  EXPECT_EQ(HUX_ERROR_DATA_NOT_FOUND, hux_image_get_minpos_window(image.get(), 1, 1, 2, 3, &x, &y));
  EXPECT_EQ(-1, x);
  // The rejections empty the window but not the image: the pixels hold their column number, so the
  // minimum of the remaining column is 3.
  EXPECT_EQ(3.0, hux_image_get_min(image.get()));  // column 3 is still good
}

TEST_F(DrsStatisticsRules, DumpWritesTheSelectedStatistics) {
  // The pixels are 3, 4 in row 1 and 5, 6 in row 2, so the minimum is 3 and the maximum lies at 2,
  // 2.
  Owned<hux_image> image =
      hux::test::makeImage(2, 2, HUX_TYPE_DOUBLE, [](hux_size x, hux_size y) { return x + 2 * y; });
  Owned<hux_stats> stats(hux_stats_new_from_image(image.get(), HUX_STATS_ALL));
  FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  // The object holds all statistics, and the mask given here chooses which of them are written.
  EXPECT_EQ(HUX_ERROR_NONE, hux_stats_dump(stats.get(), HUX_STATS_MIN | HUX_STATS_MAXPOS, file));
  // A stream opened for both writing and reading needs repositioning between the two, and the text
  // has to be read from its start.
  std::rewind(file);
  char text[256] = {};
  const size_t read = std::fread(text, 1, sizeof text - 1, file);
  std::fclose(file);
  // The whole text is compared, so an extra line or another order fails as well. The pixel count
  // comes first although the mask does not name it.
  EXPECT_EQ("npix: 4\nmin: 3\nmax_pos: 2 2\n", std::string(text, read));
}

}  // namespace
