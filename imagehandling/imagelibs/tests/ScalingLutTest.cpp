/*
 * Checks the tables that map pixel values to colour-map entries 0 to 255 for linear, logarithmic
 * and square-root scaling. A table carries an offset and a factor besides its 65536 entries: a
 * pixel becomes an index through (pixel + offset) * factor, and the entry at that index is its
 * colour. The tests either read entries directly or go through colourIndex, which applies that
 * rule as an image consumer would. The tables belong to the ImageColor object and are rebuilt on
 * request, so the order of requests within a test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vyx/imageColor.h"

namespace vyx {
namespace {

// The numeric value appears in failure messages: 0 is linear, 1 logarithmic, 2 square root.
enum class Kind { Linear, Log, Sqrt };

class ScalingLutTest : public ::testing::Test {
 protected:
  // The reference points into color, and the next request for the same kind rebuilds that table.
  // Finish checking one table before asking for another of its kind; tables of different kinds can
  // be held together.
  const scalingLut_t& table(Kind kind, double min, double max) {
    switch (kind) {
      case Kind::Log:
        return *color->get_LogarithmicScalingLut(min, max);
      case Kind::Sqrt:
        return *color->get_SqrtScalingLut(min, max);
      default:
        return *color->get_LinearScalingLut(min, max);
    }
  }

  // The consumer's rule for an integer image: (v + offset) * factor truncated, held to 0..65535.
  static std::uint32_t colourIndex(const scalingLut_t& t, double pixel) {
    // Example: with offset -70000 and factor 1, pixel 70050 gives index 50.
    const double index = std::trunc((pixel + t.offset) * t.factor);
    // Written as a negated comparison so that NaN takes this branch too, along with zero and
    // negative indices.
    if (!(index > 0.0)) return t.lut[0];
    // The limit is applied while the index is still a double, because converting an out-of-range
    // double to an integer is undefined.
    return t.lut[index > 65535.0 ? 65535 : static_cast<std::size_t>(index)];
  }

  // Index of the first entry above 255 (or, for a rising table, below its predecessor); -1 if none.
  static long firstBadEntry(const scalingLut_t& t, bool rising) {
    // Entry 0 has no predecessor, so the falling check starts at entry 1. Equal neighbours pass,
    // as many indices share one colour.
    for (std::size_t i = 0; i < t.lut.size(); ++i) {
      if (t.lut[i] > 255 || (rising && i > 0 && t.lut[i] < t.lut[i - 1])) return static_cast<long>(i);
    }
    return -1;
  }

  // GoogleTest creates a new fixture for each test, so no table carries over from one test to the
  // next.
  std::unique_ptr<ImageColor> color{new ImageColor};
};

TEST_F(ScalingLutTest, LinearZeroTo255IsTheIdentity) {
  const scalingLut_t& t = table(Kind::Linear, 0, 255);
  EXPECT_EQ(t.offset, 0.0);
  EXPECT_EQ(t.factor, 1.0);
  for (std::uint32_t i = 0; i < 65536; ++i) ASSERT_EQ(t.lut[i], i <= 255 ? i : 255u) << i;
}

// The offset moves -100 to index 0 and 100 to index 200. Pixel 0 lands on index 100, and 100 / 200
// * 255 = 127.5 is truncated to 127.
TEST_F(ScalingLutTest, LinearNegativeMinimumIsShifted) {
  const scalingLut_t& t = table(Kind::Linear, -100, 100);
  EXPECT_EQ(t.offset, 100.0);
  EXPECT_EQ(t.factor, 1.0);
  EXPECT_EQ(t.lut[100], 127u);
  for (std::uint32_t i = 0; i < 65536; ++i) {
    const std::uint32_t expected = i <= 200 ? static_cast<std::uint32_t>(i / 200.0 * 255) : 255u;
    ASSERT_EQ(t.lut[i], expected) << i;
  }
}

// A range wider than the table is squeezed to fit: 131070 * 0.5 = 65535, the last index.
TEST_F(ScalingLutTest, LinearWideRangeIsScaledDown) {
  const scalingLut_t& t = table(Kind::Linear, 0, 131070);
  EXPECT_EQ(t.offset, 0.0);
  EXPECT_EQ(t.factor, 0.5);
  for (std::uint32_t i = 0; i < 65536; ++i) {
    ASSERT_EQ(t.lut[i], static_cast<std::uint32_t>(i / 65535.0 * 255)) << i;
  }
}

// A range below one would otherwise fall on a single index; 0.5 * 131070 = 65535 stretches it over
// the table. Index 32768 gives about 127.502, truncated to 127.
TEST_F(ScalingLutTest, NarrowRangeIsScaledUp) {
  const scalingLut_t& t = table(Kind::Linear, 0, 0.5);
  EXPECT_EQ(t.factor, 131070.0);
  EXPECT_EQ(t.offset, 0.0);
  EXPECT_EQ(t.lut[65535], 255u);
  EXPECT_EQ(t.lut[32768], 127u);
}

// The expected entries follow log(i) / log(1000) * 255 and sqrt(i / 1000) * 255, truncated. Index
// 100 gives 2/3 * 255 = 170 for the logarithm and 0.3162 * 255 = 80.6, so 80, for the root.
TEST_F(ScalingLutTest, LogarithmicAndSquareRootAtZeroTo1000) {
  const std::size_t indices[] = {1, 2, 10, 100, 999, 1000};
  const std::uint32_t log_entries[] = {0, 25, 85, 170, 254, 255};
  const std::uint32_t sqrt_entries[] = {8, 11, 25, 80, 254, 255};
  const scalingLut_t& log_table = table(Kind::Log, 0, 1000);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(log_table.lut[indices[k]], log_entries[k]) << indices[k];
  const scalingLut_t& sqrt_table = table(Kind::Sqrt, 0, 1000);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(sqrt_table.lut[indices[k]], sqrt_entries[k]) << indices[k];
  EXPECT_EQ(log_table.lut[0], 0u);
  EXPECT_EQ(sqrt_table.lut[65535], 255u);
}

// Since log(1) is 0, index 1 keeps colour 0 although it is the upper cut level; everything above
// it is saturated.
TEST_F(ScalingLutTest, LogarithmicZeroToOneIsAStep) {
  const scalingLut_t& t = table(Kind::Log, 0, 1);
  EXPECT_EQ(t.lut[0], 0u);
  EXPECT_EQ(t.lut[1], 0u);
  for (std::size_t i = 2; i < 65536; ++i) ASSERT_EQ(t.lut[i], 255u) << i;
}

// An empty range leaves nothing to divide by, so the result is fixed by kind: the linear table is
// all 0, the other two all 255, whatever the level.
TEST_F(ScalingLutTest, EqualCutLevels) {
  for (double level : {-1.0, 0.0, 5.0, 70000.0, 1e300}) {
    SCOPED_TRACE(level);
    const scalingLut_t& linear = table(Kind::Linear, level, level);
    const scalingLut_t& log_table = table(Kind::Log, level, level);
    const scalingLut_t& sqrt_table = table(Kind::Sqrt, level, level);
    for (std::size_t i = 0; i < 65536; ++i) {
      ASSERT_EQ(linear.lut[i], 0u) << i;
      ASSERT_EQ(log_table.lut[i], 255u) << i;
      ASSERT_EQ(sqrt_table.lut[i], 255u) << i;
    }
  }
}

// Cut levels far above the table used to map every pixel to one colour (70000..70100) or to half
// the colour map (100000..300000): the range is shifted to start at index 0.
TEST_F(ScalingLutTest, LargePositiveCutLevelsUseTheWholeColourMap) {
  // All checks on narrow come before the next linear request, which reuses the same table object.
  // Pixel 70050 lies halfway: 50 / 100 * 255 = 127.5, truncated to 127.
  const scalingLut_t& narrow = table(Kind::Linear, 70000, 70100);
  EXPECT_EQ(narrow.offset, -70000.0);
  EXPECT_EQ(narrow.factor, 1.0);
  EXPECT_EQ(colourIndex(narrow, 69000), 0u);
  EXPECT_EQ(colourIndex(narrow, 70000), 0u);
  EXPECT_EQ(colourIndex(narrow, 70050), 127u);
  EXPECT_EQ(colourIndex(narrow, 70100), 255u);

  const scalingLut_t& wide = table(Kind::Linear, 100000, 300000);
  EXPECT_EQ(wide.offset, -100000.0);
  EXPECT_EQ(colourIndex(wide, 100000), 0u);
  EXPECT_EQ(colourIndex(wide, 200000), 127u);
  EXPECT_EQ(colourIndex(wide, 300000), 255u);

  // After the shift, pixel 70100 has index 100 in a range of 1000, so the colours match those of
  // index 100 for cut levels 0 to 1000.
  const scalingLut_t& log_table = table(Kind::Log, 70000, 71000);
  EXPECT_EQ(colourIndex(log_table, 70100), 170u);
  const scalingLut_t& sqrt_table = table(Kind::Sqrt, 70000, 71000);
  EXPECT_EQ(colourIndex(sqrt_table, 70100), 80u);
}

// Pins down the ownership rule: both linear requests return the same pointer, so first shows the
// second table afterwards, while the logarithmic table is a separate object.
TEST_F(ScalingLutTest, GettersRebuildTheirOwnTable) {
  scalingLut_t* first = color->get_LinearScalingLut(0, 255);
  scalingLut_t* second = color->get_LinearScalingLut(-100, 100);
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->offset, 100.0);
  EXPECT_NE(static_cast<void*>(color->get_LogarithmicScalingLut(0, 1)), static_cast<void*>(first));
}

// Every entry of every table stays a colour-map index, whatever the cut levels; ordered finite
// levels give tables that never fall.
TEST_F(ScalingLutTest, ExtremeCutLevelsKeepEntriesWithinTheColourMap) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The list mixes non-finite values, both zeros, values around the table size and the 32-bit
  // integer limits, and the smallest and largest positive doubles.
  const std::vector<double> levels = {nan,          inf,
                                      -inf,         1e300,
                                      -1e300,       0.0,
                                      -0.0,         0.5,
                                      0.9,          2.1,
                                      1.0,          -1.0,
                                      255.0,        65535.0,
                                      65536.0,      70000.0,
                                      1e9,          -1e9,
                                      2147483647.0, -2147483649.0,
                                      4.9e-324,     std::numeric_limits<double>::max()};
  for (double min : levels) {
    for (double max : levels) {
      for (Kind kind : {Kind::Linear, Kind::Log, Kind::Sqrt}) {
        const scalingLut_t& t = table(kind, min, max);
        // Only finite levels with min below max must rise; reversed, equal or non-finite pairs
        // still need entries up to 255.
        const bool ordered = std::isfinite(min) && std::isfinite(max) && min < max;
        ASSERT_EQ(firstBadEntry(t, ordered), -1)
            << "kind " << static_cast<int>(kind) << " min " << min << " max " << max;
      }
    }
  }
}

// Floating-point images: the cut range, small or large, is spread over the whole table, so that a
// pixel's colour follows its value between whole numbers too (rounded, as the consumer does for such
// images); equal cut levels stay as for integer images.
TEST_F(ScalingLutTest, WholeTableSpreadsEveryCutRangeOverAllColours) {
  for (const auto& [min, max] : std::vector<std::pair<double, double>>{{-5, 5}, {0.25, 0.75}, {100, 300}, {0, 1e6}}) {
    SCOPED_TRACE(std::to_string(min) + " .. " + std::to_string(max));
    const scalingLut_t& t = *color->get_LinearScalingLut(min, max, true);
    std::vector<bool> seen(256, false);
    for (int step = 0; step <= 1000; ++step) {
      // The loop includes both ends, so step 0 tests min itself and step 1000 tests max.
      const double value = min + (max - min) * step / 1000.0;
      const double index = std::round((value + t.offset) * t.factor);
      ASSERT_GE(index, 0.0);
      ASSERT_LE(index, 65535.0);
      const std::uint32_t entry = t.lut[static_cast<std::size_t>(index)];
      // One colour of tolerance covers the rounding of the index and the conversion to a whole
      // entry.
      EXPECT_NEAR(entry, (value - min) / (max - min) * 255.0, 1.0) << value;
      seen[entry] = true;
    }
    // 1001 samples give about four per colour, so a missing colour means a gap in the table, not
    // sparse sampling.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
  }
  const scalingLut_t& equal = *color->get_LinearScalingLut(3, 3, true);
  EXPECT_EQ(firstBadEntry(equal, false), -1);
  EXPECT_EQ(equal.lut[0], 0u);
}

}  // namespace
}  // namespace vyx
