// The analysis results the dialogs show, computed from a real image handling on generated files and
// checked against computations made here from the generated values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "dialogs/DialogPayloads.h"
#include "vyx/DataFile.h"
#include "vyx/ImageHandling.h"
#include "vyx/testsupport/FitsTestWriter.h"
#include "vyx/testsupport/NonFiniteImage.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

// The sides differ, so code that swaps x and y reads other pixels or leaves the image.
constexpr int kWidth = 20;
constexpr int kHeight = 15;

// The value of pixel (x, y), 1-based, of the generated test image.
double Value(int x, int y) { return 3 * x + 7 * y + (x * y) % 5; }

// Lists the rows from y = 1 upwards with x running fastest, which is the order of pixels in a FITS
// image. Pixel (x, y) is at index (y - 1) * 20 + (x - 1). The first value is 3 + 7 + 1 = 11, which
// is the smallest, and the last is 60 + 105 + 0 = 165, the largest.
std::vector<double> TestValues() {
  std::vector<double> values;
  for (int y = 1; y <= kHeight; ++y) {
    for (int x = 1; x <= kWidth; ++x) values.push_back(Value(x, y));
  }
  return values;
}

// Gives each test its own directory and image handling, so a file or image from one test can't
// reach another.
class DialogPayloadsTest : public ::testing::Test {
 protected:
  // Writes the image into the test's directory and returns the full path, so the call can stand
  // directly inside LoadFile.
  std::string Write(const std::string& name, FitsImage image) {
    const std::string path = dir.file(name);
    WriteFitsImage(path, image);
    return path;
  }

  // Loads the generated image as the primary one, number 0. Without keywords it has no world
  // coordinates. A failing ASSERT leaves this helper but not the test that called it, so the
  // checks after it still run.
  void LoadTestImage(std::vector<FitsKeyword> keywords = {}) {
    FitsImage image;
    image.bitpix = 16;
    image.axes = {kWidth, kHeight};
    image.values = TestValues();
    image.keywords = std::move(keywords);
    ASSERT_TRUE(facade.LoadFile(Write("test.fits", image), 0));
  }

  // Declared before facade and therefore destroyed after it, so the directory outlives the object
  // that loaded files from it.
  TempDir dir{"dialog-payloads"};
  ImageHandling facade;
};

// Collects the expected figures one value at a time. The extreme start values make the first Add
// replace both min and max. At least one value is needed before the mean or rms is formed, since
// both divide by n.
struct Summary {
  double min = 1e300, max = -1e300, sum = 0, squares = 0;
  int n = 0;
  void Add(double v) {
    min = std::min(min, v);
    max = std::max(max, v);
    sum += v;
    squares += v * v;
    ++n;
  }
};

// A 40 x 40 float image of a round Gaussian star at (x0, y0) on a flat background.
FitsImage StarFile(double x0, double y0, double sigma, double peak, double background) {
  FitsImage star;
  // A BITPIX of -32 means 32-bit floating point in FITS, so the fractions of the Gaussian are
  // kept.
  star.bitpix = -32;
  star.axes = {40, 40};
  for (int y = 1; y <= 40; ++y) {
    for (int x = 1; x <= 40; ++x) {
      const double r2 = (x - x0) * (x - x0) + (y - y0) * (y - y0);
      // The peak is the height above the background: with a peak of 1000 on 100 the value at the
      // very centre would be 1100.
      star.values.push_back(background + peak * std::exp(-r2 / (2 * sigma * sigma)));
    }
  }
  return star;
}

// The median as numpy gives it: of an even count the mean of the two central values.
double Median(std::vector<double> values) {
  // The vector was passed by value, so sorting leaves the caller's pixel order intact.
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  // For the 300 pixels of the test image this is the mean of the sorted values at indices 149 and
  // 150.
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Compares the five keys common to the statistics and tabular payloads. The rms is taken about
// zero, not about the mean: values 3 and 4 give sqrt(25 / 2), about 3.54. Mean and rms get a
// tolerance because rounding depends on the order of summing.
void ExpectSummary(const QVariantMap& payload, const Summary& expected) {
  EXPECT_DOUBLE_EQ(payload.value("min").toDouble(), expected.min);
  EXPECT_DOUBLE_EQ(payload.value("max").toDouble(), expected.max);
  EXPECT_NEAR(payload.value("mean").toDouble(), expected.sum / expected.n, 1e-9);
  EXPECT_NEAR(payload.value("rms").toDouble(), std::sqrt(expected.squares / expected.n), 1e-9);
  EXPECT_EQ(payload.value("npix").toInt(), expected.n);
}

// Before a file is loaded these payloads are empty, so a dialog can tell "no image" from a result
// of zeros.
TEST_F(DialogPayloadsTest, NothingWithoutAnImage) {
  EXPECT_TRUE(vyx_dialogs::StatisticsPayload(facade, 1, 1, 3, 3).isEmpty());
  EXPECT_TRUE(vyx_dialogs::TabularPayload(facade, 2, 2, 3).isEmpty());
  EXPECT_TRUE(vyx_dialogs::HistogramPayload(facade).isEmpty());
  EXPECT_TRUE(vyx_dialogs::PercentageCutsPayload(facade, 99).isEmpty());
  EXPECT_TRUE(vyx_dialogs::PickPayload(facade, 5, 5, 9).isEmpty());
  EXPECT_TRUE(vyx_dialogs::ProfilePayload(facade, 1, 1, 5, 5).isEmpty());
}

TEST_F(DialogPayloadsTest, StatisticsOfRectanglesClippedToTheImage) {
  LoadTestImage();
  struct Case {
    double x1, y1, x2, y2;
    int llx, lly, urx, ury;
  };
  // The first four numbers are the corners asked for, the last four the rectangle expected. In the
  // fourth case 18..40 by 14..40 is cut to 18..20 by 14..15, which leaves 3 x 2 pixels.
  const Case cases[] = {{3, 4, 9, 11, 3, 4, 9, 11},
                        {9, 11, 3, 4, 3, 4, 9, 11},  // corners in any order
                        {-5, -5, 2, 3, 1, 1, 2, 3},  // clipped at the lower left
                        {18, 14, 40, 40, 18, 14, kWidth, kHeight},
                        {6, 6, 6, 6, 6, 6, 6, 6}};
  for (const Case& c : cases) {
    const QVariantMap payload = vyx_dialogs::StatisticsPayload(facade, c.x1, c.y1, c.x2, c.y2);
    Summary expected;
    // Both corners belong to the rectangle: 3..9 by 4..11 has 7 x 8 = 56 pixels, and the last case
    // has one.
    for (int y = c.lly; y <= c.ury; ++y) {
      for (int x = c.llx; x <= c.urx; ++x) expected.Add(Value(x, y));
    }
    EXPECT_EQ(payload.value("llx").toInt(), c.llx);
    EXPECT_EQ(payload.value("lly").toInt(), c.lly);
    EXPECT_EQ(payload.value("urx").toInt(), c.urx);
    EXPECT_EQ(payload.value("ury").toInt(), c.ury);
    ExpectSummary(payload, expected);
  }
  // A rectangle wholly outside the image gives an empty map, not a clipped border pixel.
  EXPECT_TRUE(vyx_dialogs::StatisticsPayload(facade, 30, 30, 40, 40).isEmpty());
}

// The coordinates name pixels of the image itself, whatever its orientation on the screen. After a
// turn and a flip the same three pixels, 28, 34 and 35, must be found.
TEST_F(DialogPayloadsTest, StatisticsFollowTheImageThroughFlipsAndTurns) {
  LoadTestImage();
  facade.set_RotateFlag(true);
  facade.set_FlipXFlag(true);
  // The flags are set first and then applied together by one reprocessing.
  ASSERT_TRUE(facade.ReprocessImage());
  const QVariantMap payload = vyx_dialogs::StatisticsPayload(facade, 2, 3, 4, 3);
  Summary expected;
  for (int x = 2; x <= 4; ++x) expected.Add(Value(x, 3));
  ExpectSummary(payload, expected);
}

TEST_F(DialogPayloadsTest, TabularRegionTopRowFirstWithOffImageCells) {
  LoadTestImage();
  const QVariantMap inside = vyx_dialogs::TabularPayload(facade, 5, 6, 3);
  EXPECT_EQ(inside.value("n").toInt(), 3);
  const QVariantList values = inside.value("values").toList();
  ASSERT_EQ(values.size(), 9);
  Summary expected;
  int i = 0;
  // The cells run from the top row downwards with y falling, as on the screen. Centre (5, 6) and
  // size 3 cover x 4..6 and y 7..5, so values[0] is pixel (4, 7).
  for (int y = 7; y >= 5; --y) {
    for (int x = 4; x <= 6; ++x, ++i) {
      EXPECT_EQ(values[i].toDouble(), Value(x, y)) << x << "," << y;
      expected.Add(Value(x, y));
    }
  }
  ExpectSummary(inside, expected);
  EXPECT_EQ(inside.value("row_numbers").toList(), (QVariantList{7, 6, 5}));
  EXPECT_EQ(inside.value("columns").toList(), (QVariantList{4, 5, 6}));

  const QVariantMap corner = vyx_dialogs::TabularPayload(facade, 1, 1, 4);  // an even size grows to 5
  // Size 5 around (1, 1) covers x -1..3 and y 3..-1. Off-image cells keep their place as NaN, so
  // the list has 25 entries although 9 pixels exist, and the index is still (3 - y) * 5 + (x + 1).
  EXPECT_EQ(corner.value("n").toInt(), 5);
  const QVariantList corner_values = corner.value("values").toList();
  ASSERT_EQ(corner_values.size(), 25);
  EXPECT_TRUE(std::isnan(corner_values[0].toDouble()));  // (-1, 3)
  EXPECT_EQ(corner_values[2].toDouble(), Value(1, 3));   // top row, centre column
  EXPECT_EQ(corner.value("npix").toInt(), 9);            // 3 x 3 on the image
}

TEST_F(DialogPayloadsTest, ProfileAlongALineAtUnitSteps) {
  LoadTestImage();
  const QVariantList row = vyx_dialogs::ProfilePayload(facade, 2, 3, 8, 3);
  // Both ends are sampled, so the six steps from x = 2 to x = 8 give seven values.
  ASSERT_EQ(row.size(), 7);
  for (int x = 2; x <= 8; ++x) EXPECT_EQ(row[x - 2].toDouble(), Value(x, 3));
  const QVariantList diagonal = vyx_dialogs::ProfilePayload(facade, 1, 1, 4, 5);  // length 5
  // Steps are counted along the line, not along an axis: 3 across and 4 up make a length of 5 and
  // so six samples.
  ASSERT_EQ(diagonal.size(), 6);
  EXPECT_EQ(diagonal.front().toDouble(), Value(1, 1));
  EXPECT_EQ(diagonal.back().toDouble(), Value(4, 5));
  const QVariantList leaving = vyx_dialogs::ProfilePayload(facade, kWidth - 1, 2, kWidth + 2, 2);
  // The samples are at x = 19, 20, 21 and 22. The last two are beyond the width of 20 and stay in
  // the list as NaN, so an index still tells the distance along the line.
  ASSERT_EQ(leaving.size(), 4);
  EXPECT_EQ(leaving[1].toDouble(), Value(kWidth, 2));
  EXPECT_TRUE(std::isnan(leaving[2].toDouble()));
}

TEST_F(DialogPayloadsTest, DistanceInPixelsAndDegreesFromTheWorldCoordinates) {
  LoadTestImage({{"CTYPE1", "RA---TAN"},
                 {"CTYPE2", "DEC--TAN"},
                 {"CRPIX1", 5.0},
                 {"CRPIX2", 5.0},
                 {"CRVAL1", 150.0},
                 {"CRVAL2", 30.0},
                 {"CDELT1", -0.001},
                 {"CDELT2", 0.001}});
  // From the reference pixel the gnomonic projection gives the distance as atan(radius).
  const QVariantMap payload = vyx_dialogs::DistancePayload(facade, 5, 5, 5 + 3, 5 + 4);
  // The differences are end minus start, so they carry a sign, while pixels is the length sqrt(9 +
  // 16) = 5.
  EXPECT_DOUBLE_EQ(payload.value("dx").toDouble(), 3.0);
  EXPECT_DOUBLE_EQ(payload.value("dy").toDouble(), 4.0);
  EXPECT_DOUBLE_EQ(payload.value("pixels").toDouble(), 5.0);
  // Five pixels of 0.001 degrees are 0.005 degrees, turned into radians for atan.
  const double radius = 0.005 * M_PI / 180.0;
  EXPECT_NEAR(payload.value("degrees").toDouble(), std::atan(radius) * 180.0 / M_PI, 1e-9);
  EXPECT_NEAR(payload.value("dy_deg").toDouble(), 0.004, 1e-6);
  // This is an offset on the sky, 3 * -0.001. The difference in right ascension would be larger by
  // 1 / cos(30 degrees), about -0.00346, and would fail the tolerance.
  EXPECT_NEAR(payload.value("dx_deg").toDouble(), -0.003, 1e-6);  // east is left with CDELT1 < 0
}

TEST_F(DialogPayloadsTest, DistanceWithoutWorldCoordinatesHasNoDegrees) {
  LoadTestImage();
  const QVariantMap payload = vyx_dialogs::DistancePayload(facade, 1, 1, 4, 5);
  EXPECT_DOUBLE_EQ(payload.value("pixels").toDouble(), 5.0);
  // The key must be absent. Reading a missing key would give 0, which looks like a real distance.
  EXPECT_FALSE(payload.contains("degrees"));
}

TEST_F(DialogPayloadsTest, HistogramCountsAndPercentageCuts) {
  LoadTestImage();
  const QVariantMap histogram = vyx_dialogs::HistogramPayload(facade);
  const std::vector<double> values = TestValues();
  const auto range = std::minmax_element(values.begin(), values.end());
  EXPECT_EQ(histogram.value("min").toDouble(), *range.first);
  EXPECT_EQ(histogram.value("max").toDouble(), *range.second);
  const QVariantList counts = histogram.value("counts").toList();
  // Whole-number pixels get one bin for each integer from the smallest to the largest value: 165 -
  // 11 + 1 = 155 bins.
  ASSERT_EQ(counts.size(), static_cast<int>(*range.second - *range.first + 1));
  std::map<int, int> expected;
  for (double v : values) ++expected[static_cast<int>(v)];
  for (int i = 0; i < counts.size(); ++i) {
    // Bin i belongs to the value 11 + i. The map creates a 0 for values that don't occur, so empty
    // bins are checked as well.
    EXPECT_EQ(counts[i].toInt(), expected[static_cast<int>(*range.first) + i]) << i;
  }
  EXPECT_EQ(histogram.value("median").toDouble(), Median(values));

  for (double percentage : {50.0, 90.0, 99.0}) {
    const QVariantList cuts = vyx_dialogs::PercentageCutsPayload(facade, percentage);
    ASSERT_EQ(cuts.size(), 2) << percentage;
    const double low = cuts[0].toDouble();
    const double high = cuts[1].toDouble();
    EXPECT_LE(low, high);
    // Counts with both limits included, which is how the cuts are expected to enclose pixels.
    const auto inside = std::count_if(values.begin(), values.end(), [&](double v) { return v >= low && v <= high; });
    EXPECT_GE(100.0 * static_cast<double>(inside) / static_cast<double>(values.size()), percentage) << percentage;
    // Below 100 percent some pixels must fall outside, so cuts that simply span the full range
    // would not pass.
    EXPECT_LT(static_cast<double>(inside), static_cast<double>(values.size())) << percentage;
  }
  const QVariantList all = vyx_dialogs::PercentageCutsPayload(facade, 100);
  ASSERT_EQ(all.size(), 2);
  // At 100 percent the cuts may go beyond the extreme values but must not lose one.
  EXPECT_LE(all[0].toDouble(), *range.first);
  EXPECT_GE(all[1].toDouble(), *range.second);
  // 0 and 101 lie outside the accepted percentages and give an empty list, not clamped cuts.
  EXPECT_TRUE(vyx_dialogs::PercentageCutsPayload(facade, 0).isEmpty());
  EXPECT_TRUE(vyx_dialogs::PercentageCutsPayload(facade, 101).isEmpty());
}

// A histogram over a range of its own: its bins count the values in it, beyond the image's values
// too; the median stays the image's. A range that is not one gives nothing.
TEST_F(DialogPayloadsTest, HistogramOverARangeOfItsOwn) {
  LoadTestImage();
  const std::vector<double> values = TestValues();
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  // The limits become the whole numbers 40 and 60, and with both ends counted that makes 60 - 40 +
  // 1 = 21 bins.
  const QVariantMap part = vyx_dialogs::HistogramPayload(facade, 40.4, 59.6);
  EXPECT_EQ(part.value("min").toDouble(), 40);
  EXPECT_EQ(part.value("max").toDouble(), 60);
  const QVariantList counts = part.value("counts").toList();
  ASSERT_EQ(counts.size(), 21);
  for (int i = 0; i < counts.size(); ++i) {
    EXPECT_EQ(counts[i].toInt(), std::count(values.begin(), values.end(), 40.0 + i)) << i;
  }
  // The median comes from all 300 pixels and not from those between 40 and 60.
  EXPECT_EQ(part.value("median").toDouble(), Median(values));
  const QVariantList wider =
      vyx_dialogs::HistogramPayload(facade, sorted.front() - 10, sorted.back() + 10).value("counts").toList();
  // The range 1..175 reaches 10 beyond the image at both ends and has 175 bins. Bin 0 stands for 1
  // and is empty, and bin 10 stands for the smallest value, 11.
  ASSERT_EQ(wider.size(), int(sorted.back() - sorted.front() + 21));
  EXPECT_EQ(wider.front().toInt(), 0);
  EXPECT_EQ(wider.at(10).toInt(), std::count(values.begin(), values.end(), sorted.front()));

  const double nan = std::nan("");
  // Reversed limits, NaN on either side, spans far too wide to count in bins, and infinity.
  const double bad[][2] = {{60, 40}, {nan, 50}, {40, nan}, {-1e300, 50}, {40, 1e300}, {0, HUGE_VAL}};
  for (const auto& range : bad) {
    EXPECT_TRUE(vyx_dialogs::HistogramPayload(facade, range[0], range[1]).isEmpty()) << range[0] << " " << range[1];
  }
}

// A float image with a block of NaN (undefined in the file) and two infinite pixels: statistics,
// the tabular region, the profile and the cursor pick leave them out and say how many.
TEST_F(DialogPayloadsTest, PixelsWithoutAFiniteValueAreLeftOutAndCounted) {
  const int width = NonFiniteImage::kWidth;
  const int height = NonFiniteImage::kHeight;
  const double inf = HUGE_VAL;
  auto value_at = NonFiniteImage::Value;
  FitsImage image;
  image.bitpix = -32;
  image.axes = {width, height};
  image.values = NonFiniteImage::Values();
  ASSERT_TRUE(facade.LoadFile(Write("block.fits", image), 0));

  // Of a rectangle: the finite pixels, and the count of the others.
  auto expect_rectangle = [&](int llx, int lly, int urx, int ury) {
    Summary expected;
    int left_out = 0;
    for (int y = lly; y <= ury; ++y) {
      for (int x = llx; x <= urx; ++x) {
        // isfinite rejects NaN and both infinities in one test, so the two kinds are counted
        // together in left_out.
        if (std::isfinite(value_at(x, y))) {
          expected.Add(value_at(x, y));
        } else {
          ++left_out;
        }
      }
    }
    // The payload's npix and left_out must together account for all pixels of the rectangle, since
    // the loop puts each into one of the two groups.
    const QVariantMap payload = vyx_dialogs::StatisticsPayload(facade, llx, lly, urx, ury);
    ExpectSummary(payload, expected);
    EXPECT_EQ(payload.value("left_out").toInt(), left_out);
    return left_out;
  };
  EXPECT_EQ(expect_rectangle(1, 1, width, height), 22);  // npix 578, not 600 with NaN as 0
  // The rectangle has 7 x 6 = 42 pixels, of which 20 have no finite value and 22 enter the
  // figures.
  EXPECT_EQ(expect_rectangle(10, 5, 16, 10), 20);
  const QVariantMap inside = vyx_dialogs::StatisticsPayload(facade, 12, 7, 14, 8);
  // The rectangle is on the image but wholly inside the block. Unlike one off the image it gives a
  // map, with npix 0 and 6 left out, and without a min because there is nothing to take it from.
  EXPECT_EQ(inside.value("npix").toInt(), 0);
  EXPECT_EQ(inside.value("left_out").toInt(), 6);
  EXPECT_FALSE(inside.contains("min"));

  // The tabular region over the block's corner: nan in its cells, the rest as they are.
  const QVariantMap region = vyx_dialogs::TabularPayload(facade, 11, 6, 5);
  const QVariantList cells = region.value("values").toList();
  ASSERT_EQ(cells.size(), 25);
  Summary on_image;
  int left_out = 0;
  for (int i = 0; i < 25; ++i) {
    // Turns the cell index into a pixel: the region of size 5 around (11, 6) starts at (9, 8), so
    // i = 0 is (9, 8), i = 7 is (11, 7) and i = 24 is (13, 4).
    const double expected = value_at(9 + i % 5, 8 - i / 5);
    const double shown = cells[i].toDouble();
    if (std::isnan(expected)) {
      EXPECT_TRUE(std::isnan(shown)) << i;
      ++left_out;
    } else {
      EXPECT_EQ(shown, expected) << i;
      on_image.Add(expected);
    }
  }
  EXPECT_EQ(left_out, 9);
  ExpectSummary(region, on_image);
  EXPECT_EQ(region.value("left_out").toInt(), left_out);
  // These are the sides of the whole image and not of the 5 x 5 region.
  EXPECT_EQ(region.value("width").toInt(), width);
  EXPECT_EQ(region.value("height").toInt(), height);

  // Along a row through the block, and the value under the cursor.
  const QVariantList row = vyx_dialogs::ProfilePayload(facade, 8, 7, 18, 7);
  // x runs from 8 to 18 with both ends, and pixels in the block keep their place in the list.
  ASSERT_EQ(row.size(), 11);
  for (int x = 8; x <= 18; ++x) {
    const double shown = row[x - 8].toDouble();
    if (std::isnan(value_at(x, 7))) {
      EXPECT_TRUE(std::isnan(shown)) << x;
    } else {
      EXPECT_EQ(shown, value_at(x, 7)) << x;
    }
  }
  EXPECT_TRUE(std::isnan(vyx_dialogs::CursorPickPayload(facade, 13, 8).value("value").toDouble()));
  // The cursor pick reports the stored value as it is, so infinity comes back as infinity and
  // isn't turned into NaN or 0.
  EXPECT_EQ(vyx_dialogs::CursorPickPayload(facade, 2, 2).value("value").toDouble(), inf);
}

// A star next to pixels without a finite value: the pick leaves them out and finds the star.
TEST_F(DialogPayloadsTest, PickLeavesOutPixelsWithoutAFiniteValue) {
  const double x0 = 20.3, y0 = 17.6;
  for (const double spoilt : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    SCOPED_TRACE(spoilt);
    // The star is built anew in each pass, so a single kind of spoilt value is present at a time.
    FitsImage star = StarFile(x0, y0, 2.0, 1000.0, 100.0);
    for (int y = 16; y <= 19; ++y) {
      // Spoils rows 16 to 19 in the columns 18 and 23, eight pixels on both sides of the centre
      // and inside the 15 x 15 box around (21, 18). The index is row-major for a width of 40: (18,
      // 16) is 15 * 40 + 17 = 617.
      for (int x : {18, 23}) star.values[static_cast<std::size_t>((y - 1) * 40 + (x - 1))] = spoilt;
    }
    ASSERT_TRUE(facade.LoadFile(Write("spoilt.fits", star), 0));
    const QVariantMap pick = vyx_dialogs::PickPayload(facade, 21, 18, 15);
    ASSERT_FALSE(pick.isEmpty());
    EXPECT_NEAR(pick.value("x").toDouble(), x0, 0.05);
    EXPECT_NEAR(pick.value("y").toDouble(), y0, 0.05);
    // The payload carries two positions, x and y as well as gauss_x and gauss_y, and both must
    // withstand the spoilt pixels.
    EXPECT_NEAR(pick.value("gauss_x").toDouble(), x0, 0.05);
    EXPECT_NEAR(pick.value("gauss_y").toDouble(), y0, 0.05);
  }
}

// Values 0.2008 .. 0.7999 in a float image: the histogram spans them in bins of its own, the median
// is theirs, and the cuts for a percentage enclose it.
TEST_F(DialogPayloadsTest, HistogramAndCutsOfAFloatImageSpanItsOwnRange) {
  // The fixed seed makes the values the same in each run with a given standard library.
  std::mt19937 random(50);
  std::uniform_real_distribution<double> uniform(0.2008, 0.7999);
  FitsImage image;
  image.bitpix = -32;
  image.axes = {50, 50};
  // The file stores 32-bit floats, so the values are rounded to float here too. Without that the
  // exact comparisons of min, max, median and bins would fail.
  for (int i = 0; i < 2500; ++i) image.values.push_back(static_cast<float>(uniform(random)));
  ASSERT_TRUE(facade.LoadFile(Write("uniform.fits", image), 0));
  const std::vector<double>& values = image.values;
  const auto range = std::minmax_element(values.begin(), values.end());

  const QVariantMap histogram = vyx_dialogs::HistogramPayload(facade);
  EXPECT_EQ(histogram.value("min").toDouble(), *range.first);
  EXPECT_EQ(histogram.value("max").toDouble(), *range.second);
  const QVariantList counts = histogram.value("counts").toList();
  // One bin per integer would put the whole image, which spans less than 1, into one or two bins.
  ASSERT_GE(counts.size(), 10);
  std::vector<int> expected(static_cast<std::size_t>(counts.size()), 0);
  for (double v : values) {
    // The position in the range is scaled to the number of bins. With 100 bins a value halfway
    // gives 50, while the largest value gives 100, one past the end, and is put into the last bin
    // by the min below.
    const double at = (v - *range.first) / (*range.second - *range.first) * counts.size();
    ++expected[std::min<std::size_t>(expected.size() - 1, static_cast<std::size_t>(at))];
  }
  for (int i = 0; i < counts.size(); ++i) EXPECT_EQ(counts[i].toInt(), expected[static_cast<std::size_t>(i)]) << i;
  EXPECT_EQ(histogram.value("median").toDouble(), Median(values));
  // The middle of 0.2008 and 0.7999 is about 0.5, and 2500 samples keep the median close to it.
  EXPECT_NEAR(histogram.value("median").toDouble(), 0.5, 0.02);

  for (double percentage : {90.0, 99.0}) {
    const QVariantList cuts = vyx_dialogs::PercentageCutsPayload(facade, percentage);
    ASSERT_EQ(cuts.size(), 2) << percentage;
    const double low = cuts[0].toDouble();
    const double high = cuts[1].toDouble();
    // Both cuts must move inwards, so the pixels left out may not all come from one end.
    EXPECT_GT(low, *range.first) << percentage;
    EXPECT_LT(high, *range.second) << percentage;
    const auto inside = std::count_if(values.begin(), values.end(), [&](double v) { return v >= low && v <= high; });
    const double share = 100.0 * static_cast<double>(inside) / static_cast<double>(values.size());
    EXPECT_GE(share, percentage);
    // One pixel is 0.04 percent of 2500, so the cuts may enclose about a dozen pixels more than
    // asked for.
    EXPECT_LT(share, percentage + 0.5);
  }
  // A flat image: the cuts span no range (and are refused when set).
  FitsImage flat = image;
  // 0.25 is exact in binary, so the float file gives it back unchanged and the cuts can be
  // compared for equality.
  flat.values.assign(2500, 0.25);
  ASSERT_TRUE(facade.LoadFile(Write("flat.fits", flat), 0));
  const QVariantList cuts = vyx_dialogs::PercentageCutsPayload(facade, 90);
  ASSERT_EQ(cuts.size(), 2);
  EXPECT_EQ(cuts[0].toDouble(), 0.25);
  EXPECT_EQ(cuts[1].toDouble(), 0.25);
}

TEST_F(DialogPayloadsTest, PickFindsTheCentreAndWidthOfAStar) {
  // The centre lies between pixels, so a pick that returned the brightest pixel, (20, 18), would
  // miss the tolerance of 0.05.
  const double x0 = 20.3, y0 = 17.6, sigma = 2.0, peak = 1000.0, background = 100.0;
  ASSERT_TRUE(facade.LoadFile(Write("star.fits", StarFile(x0, y0, sigma, peak, background)), 0));
  const QVariantMap pick = vyx_dialogs::PickPayload(facade, 21, 18, 15);
  ASSERT_FALSE(pick.isEmpty());
  EXPECT_NEAR(pick.value("x").toDouble(), x0, 0.05);
  EXPECT_NEAR(pick.value("y").toDouble(), y0, 0.05);
  // The full width at half maximum of a Gaussian is about 2.355 times sigma, here 4.71 pixels.
  const double fwhm = 2.0 * std::sqrt(2.0 * std::log(2.0)) * sigma;
  EXPECT_NEAR(pick.value("fwhm_x").toDouble(), fwhm, 0.25);
  EXPECT_NEAR(pick.value("fwhm_y").toDouble(), fwhm, 0.25);
  EXPECT_NEAR(pick.value("background").toDouble(), background, 5.0);
  // The fitted peak is the height above the background, so about 1000 is expected and not 1100.
  EXPECT_NEAR(pick.value("peak").toDouble(), peak, 50.0);

  const QVariantMap cursor = vyx_dialogs::CursorPickPayload(facade, 20, 18);
  // The cursor pick gives the value of one pixel, background included. At (20, 18) the squared
  // distance is 0.09 + 0.16 = 0.25, so the value is 100 + 1000 * exp(-0.03125), about 1069.2.
  EXPECT_NEAR(cursor.value("value").toDouble(),
              background + peak * std::exp(-((20 - x0) * (20 - x0) + (18 - y0) * (18 - y0)) / (2 * sigma * sigma)),
              1e-3);
}

TEST_F(DialogPayloadsTest, HeaderLinesOfTheShownImage) {
  LoadTestImage({{"OBJECT", "M31"}, {"EXPTIME", 12.5}});
  const QStringList lines = vyx_dialogs::HeaderPayload(facade);
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.front().startsWith("SIMPLE ")) << lines.front().toStdString();
  // The filter keeps the lines that match, so a size of 1 also rules out a keyword listed twice.
  EXPECT_EQ(lines.filter(QRegExp("^OBJECT +=.*M31")).size(), 1) << lines.join('\n').toStdString();
  // The pattern looks for 1.25 because the header line is expected to show 12.5 in exponent form.
  EXPECT_EQ(lines.filter(QRegExp("^EXPTIME +=.*1\\.25")).size(), 1) << lines.join('\n').toStdString();
}

TEST_F(DialogPayloadsTest, HduListAndBinaryTableOfAMultiExtensionFile) {
  FitsImage primary;
  primary.axes = {4, 3};
  primary.values = Ramp(12);
  FitsImage science = primary;
  science.axes = {5, 2};
  science.values = Ramp(10);
  science.extname = "SCI";
  FitsTable table;
  table.rows = 3;
  table.extname = "CAT";
  // A column has its name, FITS format, unit, numbers and texts. J is a 32-bit integer, D a double
  // and 8A a text of eight characters, so a column fills one of the two lists.
  table.columns = {{"ID", "1J", "", {1, 2, 3}, {}},
                   {"FLUX", "1D", "Jy", {0.5, 1.25, -2}, {}},
                   {"NAME", "8A", "", {}, {"alpha", "beta", "gamma"}}};
  const std::string path = dir.file("multi.fits");
  // The order of writing sets the numbers used below: 0 for the primary image, 1 for SCI and 2 for
  // CAT.
  FitsTestWriter(path).addImage(primary).addImage(science).addTable(table).close();

  const QVariantList hdus = vyx_dialogs::HduListPayload(QString::fromStdString(path));
  ASSERT_EQ(hdus.size(), 3);
  const QVariantMap first = hdus[0].toMap();
  EXPECT_EQ(first.value("hdu").toInt(), 0);
  EXPECT_EQ(first.value("width").toInt(), 4);
  EXPECT_EQ(first.value("height").toInt(), 3);
  const QVariantMap second = hdus[1].toMap();
  EXPECT_EQ(second.value("type").toString(), "IMAGE");
  EXPECT_EQ(second.value("name").toString(), "SCI");
  EXPECT_EQ(second.value("width").toInt(), 5);
  const QVariantMap third = hdus[2].toMap();
  EXPECT_EQ(third.value("type").toString(), "BINTABLE");
  EXPECT_EQ(third.value("name").toString(), "CAT");
  // A file that can't be opened gives an empty list, with no error to catch.
  EXPECT_TRUE(vyx_dialogs::HduListPayload(QString::fromStdString(dir.file("missing.fits"))).isEmpty());

  ASSERT_TRUE(facade.LoadFile(path, 2));
  const QVariantMap shown = vyx_dialogs::TablePayload(facade.get_BinaryTable(), 2);
  // The row count is that of the table, although the limit of 2 cuts the data short.
  EXPECT_EQ(shown.value("rows").toInt(), 3);
  EXPECT_EQ(shown.value("columns").toInt(), 3);
  EXPECT_EQ(shown.value("names").toStringList(), (QStringList{"ID", "FLUX", "NAME"}));
  const QVariantList data = shown.value("data").toList();
  ASSERT_EQ(data.size(), 2);  // at most max_rows
  EXPECT_EQ(data[0].toStringList(), (QStringList{"1", "0.5", "alpha"}));
  EXPECT_EQ(data[1].toStringList(), (QStringList{"2", "1.25", "beta"}));
  EXPECT_TRUE(vyx_dialogs::TablePayload(nullptr, 10).isEmpty());
}

// Cells as they are stored: 64-bit integers exactly, real numbers with the fewest digits that read
// back the same, null for TNULL of an integer column and for NaN of a real one.
TEST_F(DialogPayloadsTest, TableCellsExactlyWithTheirNulls) {
  // 2^53 + 1 = 9007199254740993 is the first positive integer that a double can't hold. Passing
  // through a double would change its last digit to 2.
  const long long beyond = (1LL << 53) + 1;
  FitsTable table;
  table.rows = 3;
  FitsColumn big{"BIG", "1K", "", {}, {}};
  // The 64-bit values go into the integers list, because the list of doubles would round them
  // before they reach the file.
  big.integers = {123456789012LL, beyond, -9223372036854775807LL};
  FitsColumn pairs{"PAIR", "2K", "", {}, {}};
  // The format 2K puts two integers into a row, so the six values fill three rows. A cell shows
  // its pair separated by a space, as in "2 3".
  pairs.integers = {1, beyond, 2, 3, 4, 5};
  table.columns = {big,
                   pairs,
                   {"SHORT", "1I", "", {7, -99, -32768}, {}},
                   {"SINGLE", "1E", "", {0.1, std::nan(""), 3.4028234663852886e38}, {}},
                   {"DOUBLE", "1D", "", {0.1, 1.0 / 3.0, std::nan("")}, {}},
                   {"NAME", "8A", "", {}, {"alpha", "", "gamma"}}};
  // The number in TNULL3 is the column's position from 1, so -99 means null in SHORT alone. The
  // -32768 in the same column remains an ordinary value.
  table.keywords = {{"TNULL3", -99}};
  const std::string path = dir.file("cells.fits");
  FitsTestWriter(path).addTable(table).close();
  ASSERT_TRUE(facade.LoadFile(path, 1));
  const QVariantList data = vyx_dialogs::TablePayload(facade.get_BinaryTable(), 10).value("data").toList();
  ASSERT_EQ(data.size(), 3);
  // SINGLE shows 0.1 because that is enough to read back the same float. Widened to a double
  // first, it would show extra digits such as 0.10000000149.
  EXPECT_EQ(data[0].toStringList(), (QStringList{"123456789012", "1 9007199254740993", "7", "0.1", "0.1", "alpha"}));
  // An empty text is shown as an empty cell and not as null, unlike the TNULL integer and the NaN
  // beside it.
  EXPECT_EQ(data[1].toStringList(),
            (QStringList{"9007199254740993", "2 3", "null", "null", "0.3333333333333333", ""}));
  EXPECT_EQ(data[2].toStringList(),
            (QStringList{"-9223372036854775807", "4 5", "-32768", "3.4028235e+38", "null", "gamma"}));
}

}  // namespace
}  // namespace test
}  // namespace vyx
