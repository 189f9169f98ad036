// Sub-images, lines and rectangles of values, distances, degree texts and the thin wrappers.
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "HuxTestImages.h"
#include "vyx/imageHelpers.h"
#include "vyx/imageMath.h"
#include "vyx/imageProc.h"

namespace vyx {
namespace test {
namespace {

// The step-by-step integer line walk: every pixel from (x0, y0) to (x1, y1), good ones kept.
std::vector<double> WalkLine(const hux_image* image, long long x0, long long y0, long long x1, long long y1) {
  // This is the reference that SubarrayLineDouble is compared with. Its cost grows with the length
  // of the line, so it suits endpoints at a moderate distance from the image.
  std::vector<double> values;
  const long long dx = std::llabs(x1 - x0);
  const long long dy = std::llabs(y1 - y0);
  const long long sx = x0 < x1 ? 1 : -1;
  const long long sy = y0 < y1 ? 1 : -1;
  // The error term balances the steps in x and y. From (1, 1) to (4, 2), dx = 3 and dy = 1, it
  // starts at 2 and the walk visits (1, 1), (2, 1), (3, 2) and (4, 2).
  long long err = dx - dy;
  for (;;) {
    int rejected = 0;
    const double value = hux_image_get(image, x0, y0, &rejected);
    // Pixels flagged as rejected add nothing, not even a placeholder, so the result can be shorter
    // than the line.
    if (rejected == 0) values.push_back(value);
    // Tested after the pixel is read and before the step, so the end point is included and a line
    // of a single point gives one value.
    if (x0 == x1 && y0 == y1) break;
    // Both tests below must use this one value. Reading err again after the x step would change
    // the choice of the y step and so the path.
    const long long e2 = 2 * err;
    if (e2 >= -dy) {
      err -= dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return values;
}

TEST(SubarrayLine, VisitsTheBresenhamPixels) {
  ImagePtr image = PositionImage(10, 10);
  // PositionImage stores 100 * x + y, so 302 is the pixel (3, 2) and the expected lists can be
  // read as coordinates. Swapped end points give the reverse order.
  EXPECT_EQ((std::vector<int>{101, 201, 302, 402}), SubarrayLineInt(image.get(), 1, 1, 4, 2));
  EXPECT_EQ((std::vector<int>{402, 302, 201, 101}), SubarrayLineInt(image.get(), {4, 2}, {1, 1}));
  EXPECT_EQ((std::vector<double>{505}), SubarrayLineDouble(image.get(), 5, 5, 5, 5));
}

// Start and end run over every position from at least three pixels outside the 6 x 5 image on each
// side, which covers lines that cross it, touch a corner or miss it. Values and their order must
// match, and the two rejected pixels, one inside and one in a corner, must be skipped.
TEST(SubarrayLine, WalkingOnlyTheInsideGivesTheSameValuesAsTheFullWalk) {
  ImagePtr image = PositionImage(6, 5);
  hux_image_reject(image.get(), 3, 3);
  hux_image_reject(image.get(), 1, 5);
  for (int x0 = -3; x0 <= 9; ++x0) {
    for (int y0 = -3; y0 <= 8; ++y0) {
      for (int x1 = -3; x1 <= 9; ++x1) {
        for (int y1 = -3; y1 <= 8; ++y1) {
          ASSERT_EQ(WalkLine(image.get(), x0, y0, x1, y1), SubarrayLineDouble(image.get(), x0, y0, x1, y1))
              << x0 << "," << y0 << " -> " << x1 << "," << y1;
        }
      }
    }
  }
}

TEST(SubarrayLine, FarEndpointsTakeNoBillionsOfSteps) {
  ImagePtr image = PositionImage(10, 10);
  std::mt19937 random(3);
  std::uniform_int_distribution<int> far(-50, 50);
  const auto started = std::chrono::steady_clock::now();
  const int big = std::numeric_limits<int>::max();
  const int small = std::numeric_limits<int>::min();
  // The horizontal line and the main diagonal each cross ten pixels. On the falling diagonal x + y
  // is always min + max = -1, so it never meets the image, whose coordinates start at 1.
  EXPECT_EQ(10u, SubarrayLineInt(image.get(), small, 3, big, 3).size());
  EXPECT_EQ(10u, SubarrayLineInt(image.get(), small, small, big, big).size());
  EXPECT_TRUE(SubarrayLineInt(image.get(), small, big, big, small).empty());
  // The same pixels as the full walk, for long lines whose walk can still be made.
  for (int i = 0; i < 200; ++i) {
    // Starts are multiples of 100 up to 5000 away and ends lie within 50 of the origin, so the
    // reference walk stays short enough to run.
    const int x0 = far(random) * 100, y0 = far(random) * 100, x1 = far(random), y1 = far(random);
    ASSERT_EQ(WalkLine(image.get(), x0, y0, x1, y1), SubarrayLineDouble(image.get(), x0, y0, x1, y1));
  }
  // The limit is generous and covers the comparisons above too. It is there to catch stepping
  // through some four billion positions per line.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
  EXPECT_TRUE(SubarrayLineInt(nullptr, 1, 1, 5, 5).empty());
}

// Conversion cuts towards zero and holds values beyond int at its limits, because a plain cast of
// such a value is undefined in C++. NaN becomes 0 and keeps its place in the list.
TEST(SubarrayLine, IntValuesAreTruncatedAndHeldInRange) {
  const double inf = std::numeric_limits<double>::infinity();
  ImagePtr image = MakeImage(HUX_TYPE_DOUBLE, 5, 1, {-2.7, 2.7, std::nan(""), inf, -1e300});
  EXPECT_EQ((std::vector<int>{-2, 2, 0, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}),
            SubarrayLineInt(image.get(), 1, 1, 5, 1));
}

TEST(SubarrayRect, RowsBottomFirst) {
  ImagePtr image = PositionImage(10, 10);
  // The rejected pixel (3, 2) still appears as 302: the rectangle keeps its shape, while a line
  // leaves such pixels out.
  hux_image_reject(image.get(), 3, 2);
  EXPECT_EQ((std::vector<std::vector<int>>{{202, 302, 402}, {203, 303, 403}}),
            SubarrayRectInt(image.get(), 2, 2, 4, 3));
  EXPECT_EQ(SubarrayRectInt(image.get(), 2, 2, 4, 3), SubarrayRectInt(image.get(), {2, 2}, {4, 3}));
  // A rectangle that reaches beyond the image gives an empty result and is not clipped.
  EXPECT_TRUE(SubarrayRectInt(image.get(), 0, 0, 40, 3).empty());
}

TEST(SubImages, RectangleInsideAndOutside) {
  ImagePtr image = PositionImage(10, 8);
  ImagePtr inside(SubImageRect(image.get(), {3, 2}, {5, 6}));
  ASSERT_NE(nullptr, inside);
  EXPECT_EQ(3, hux_image_get_size_x(inside.get()));
  EXPECT_EQ(302.0, hux_image_get(inside.get(), 1, 1, nullptr));
  EXPECT_EQ(nullptr, SubImageRect(image.get(), 0, 1, 3, 3));

  ImagePtr outside(SubImageRectOutside(image.get(), 3, 2, 5, 6));
  // Columns 3 to 5 and rows 2 to 6 make 3 * 5 = 15 rejected pixels. They are marked in a new
  // image, as the zero count of the source shows.
  EXPECT_EQ(15, hux_image_count_rejected(outside.get()));
  EXPECT_EQ(0, hux_image_count_rejected(image.get()));
  // Here the rectangle is clipped, unlike in SubImageRect: columns 1 to 2 over all 8 rows give 16.
  ImagePtr clipped(
      SubImageRectOutside(image.get(), std::numeric_limits<int>::min(), -5, 2, std::numeric_limits<int>::max()));
  EXPECT_EQ(16, hux_image_count_rejected(clipped.get()));
}

TEST(SubImages, DiscAndItsOutside) {
  ImagePtr image = PositionImage(10, 10);
  ImagePtr disc(SubImageCircular(image.get(), 5, 5, 3));
  ASSERT_NE(nullptr, disc);
  // Radius 3 gives offsets of -2 to 2 around the centre. The four corners are rejected, so 21
  // pixels remain, the same number that the outside variant rejects below.
  EXPECT_EQ(5, hux_image_get_size_x(disc.get()));
  EXPECT_EQ(4, hux_image_count_rejected(disc.get()));  // the corners of the 5 x 5 window
  EXPECT_EQ(505.0, hux_image_get(disc.get(), 3, 3, nullptr));
  // Around (2, 2) the window would begin at column 0, so no disc is returned.
  EXPECT_EQ(nullptr, SubImageCircular(image.get(), 2, 2, 3));

  ImagePtr outside(SubImageCircularOutside(image.get(), 5, 5, 3));
  EXPECT_EQ(21, hux_image_count_rejected(outside.get()));
  // Extreme radii and centres must not overflow in the distance: the largest radius covers all 100
  // pixels and the far centre none.
  ImagePtr huge(SubImageCircularOutside(image.get(), 5, 5, std::numeric_limits<int>::max()));
  EXPECT_EQ(100, hux_image_count_rejected(huge.get()));
  ImagePtr far(SubImageCircularOutside(image.get(), std::numeric_limits<int>::min(), 5, 3));
  EXPECT_EQ(0, hux_image_count_rejected(far.get()));
}

TEST(Distances, PixelsAndDegrees) {
  double dx = 0, dy = 0;
  // The differences are second point minus first, 1 - 4 = -3 and 2 - 6 = -4. The degree variant
  // below reports the same distances as positive values.
  EXPECT_EQ(5.0, PixelDistance(4, 6, 1, 2, &dx, &dy));
  EXPECT_EQ(-3.0, dx);
  EXPECT_EQ(-4.0, dy);
  EXPECT_EQ(5.0, PixelDistance(4, 6, 1, 2, nullptr, nullptr));

  const HuxPropertyListPtr header(hux_propertylist_new());
  // The factor needs both keywords. With either of them missing, or with no header at all, it is
  // 0.
  EXPECT_EQ(0.0, PixelToDegreesScalingFactor(header.get()));
  hux_propertylist_append_double(header.get(), "XPIXELSZ", 15.0);
  EXPECT_EQ(0.0, PixelToDegreesScalingFactor(header.get()));
  hux_propertylist_append_double(header.get(), "PLTSCALE", 10.0);
  // 15 / 1000 = 0.015, times 10 is 0.15, and divided by 3600 this gives about 4.1667e-05 degrees
  // per pixel.
  const double factor = 15.0 / 1000.0 * 10.0 / 3600.0;
  EXPECT_NEAR(4.1667e-05, PixelToDegreesScalingFactor(header.get()), 1e-9);
  EXPECT_DOUBLE_EQ(5.0 * factor, PixelDistanceDegrees(header.get(), 4, 6, 1, 2, &dx, &dy));
  EXPECT_DOUBLE_EQ(3.0 * factor, dx);
  EXPECT_DOUBLE_EQ(4.0 * factor, dy);
  EXPECT_EQ(0.0, PixelToDegreesScalingFactor(nullptr));
}

TEST(DegreeText, MinutesSecondsAndHundredths) {
  // The degrees field is left out when it is zero, so 1.5 has four fields and 0.25 has three. NaN
  // reads like zero.
  EXPECT_EQ("01:30:00:00", ConvertDegreesToString(1.5));
  EXPECT_EQ("15:00:00", ConvertDegreesToString(0.25));
  EXPECT_EQ("00:00:00", ConvertDegreesToString(0.0));
  EXPECT_EQ("00:00:00", ConvertDegreesToString(std::nan("")));
  // For values without a sensible text it is enough that something is returned.
  EXPECT_FALSE(ConvertDegreesToString(1e300).empty());
  EXPECT_FALSE(ConvertDegreesToString(-std::numeric_limits<double>::infinity()).empty());
}

TEST(Wrappers, ArithmeticInPlaceAndNew) {
  ImagePtr a = MakeImage(HUX_TYPE_DOUBLE, 2, 1, {6, 8});
  ImagePtr b = MakeImage(HUX_TYPE_DOUBLE, 2, 1, {2, 4});
  EXPECT_TRUE(AddHuxImages(a.get(), b.get()));        // 8 12
  EXPECT_TRUE(SubtractScalarHuxImage(a.get(), 2));    // 6 10
  EXPECT_TRUE(MultiplyScalarHuxImage(a.get(), 0.5));  // 3 5
  EXPECT_TRUE(DivideHuxImages(a.get(), b.get()));     // 1.5 1.25
  EXPECT_EQ(1.25, hux_image_get(a.get(), 2, 1, nullptr));
  // Division by zero is refused and leaves the image as it was: the sum below still finds 1.25 in
  // the second pixel, 1.25 + 4 = 5.25.
  EXPECT_FALSE(DivideScalarHuxImage(a.get(), 0.0));
  EXPECT_EQ(nullptr, DivideScalarHuxImageCreate(a.get(), 0.0));
  ImagePtr sum(AddHuxImagesCreate(a.get(), b.get()));
  // The order of the operands matters here: 4 - 1.25 = 2.75 and 4 / 1.25 = 3.2. The Create
  // variants leave both operands unchanged, so all results come from the same a and b.
  ImagePtr difference(SubtractHuxImagesCreate(b.get(), a.get()));
  ImagePtr product(MultiplyHuxImagesCreate(a.get(), b.get()));
  ImagePtr quotient(DivideHuxImagesCreate(b.get(), a.get()));
  ImagePtr plus(AddScalarHuxImageCreate(b.get(), 1));
  ImagePtr minus(SubtractScalarHuxImageCreate(b.get(), 1));
  ImagePtr times(MultiplyScalarHuxImageCreate(b.get(), 3));
  EXPECT_EQ(5.25, hux_image_get(sum.get(), 2, 1, nullptr));
  EXPECT_EQ(2.75, hux_image_get(difference.get(), 2, 1, nullptr));
  EXPECT_EQ(5.0, hux_image_get(product.get(), 2, 1, nullptr));
  EXPECT_EQ(3.2, hux_image_get(quotient.get(), 2, 1, nullptr));
  EXPECT_EQ(5.0, hux_image_get(plus.get(), 2, 1, nullptr));
  EXPECT_EQ(3.0, hux_image_get(minus.get(), 2, 1, nullptr));
  EXPECT_EQ(12.0, hux_image_get(times.get(), 2, 1, nullptr));
  // These change b in place and therefore have to follow the checks above, which rely on its
  // values 2 and 4.
  EXPECT_TRUE(AddScalarHuxImage(b.get(), 1));
  EXPECT_TRUE(SubtractHuxImages(b.get(), a.get()));
  EXPECT_TRUE(MultiplyHuxImages(b.get(), a.get()));
  EXPECT_TRUE(DivideScalarHuxImage(b.get(), 2));
  // Images of different width cannot be combined: the in-place form returns false and the creating
  // form a null pointer.
  ImagePtr c = MakeImage(HUX_TYPE_DOUBLE, 3, 1, {1, 2, 3});
  EXPECT_FALSE(AddHuxImages(a.get(), c.get()));
  EXPECT_EQ(nullptr, SubtractHuxImagesCreate(a.get(), c.get()));
}

TEST(Wrappers, TurnFlipThreshold) {
  ImagePtr image = PositionImage(3, 2);
  // Flip 0 swaps the rows, which brings 102 from (1, 2) to (1, 1). One turn then makes the 3 x 2
  // image 2 wide.
  EXPECT_TRUE(FlipHuxImage(image.get(), 0));
  EXPECT_EQ(102.0, hux_image_get(image.get(), 1, 1, nullptr));
  EXPECT_TRUE(RotateHuxImage(image.get(), 1));
  EXPECT_EQ(2, hux_image_get_size_x(image.get()));
  EXPECT_FALSE(FlipHuxImage(image.get(), 5));
  // Values below 150 (101 and 102) become 0 and those above 250 (301 and 302) become 1000, while
  // 201 and 202 stay. The extremes do not depend on the direction of the turn.
  EXPECT_TRUE(ThresholdHuxImage(image.get(), 150, 250, 0, 1000));
  EXPECT_EQ(0.0, hux_image_get_min(image.get()));
  EXPECT_EQ(1000.0, hux_image_get_max(image.get()));
  EXPECT_FALSE(RotateHuxImage(nullptr, 1));
}

}  // namespace
}  // namespace test
}  // namespace vyx
