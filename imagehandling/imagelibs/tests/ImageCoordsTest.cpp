/*
 * Checks how ImageCoords converts between canvas, image and world positions. A parameterised suite
 * runs the eight flag states through both directions for one 10 x 20 image, and separate tests
 * cover the corners, the setters and the largest size. The world tests share a fixture that builds
 * a header in memory, makes a WCS object from it and gives the converter a capturing logger, so
 * they can check log texts as well as numbers. A canvas position reaches the sky by way of the
 * image position, so those tests lean on the flag table too.
 */
#include <gtest/gtest.h>
#include <hux/hux.h>

#include <climits>
#include <memory>
#include <ostream>
#include <string>

#include "vyx/testsupport/TestLogger.h"
#include "vyx/HuxHandles.h"
#include "vyx/imageCoords.h"

namespace vyx {
namespace {

struct FlagState {
  bool flip_x;
  bool flip_y;
  bool rotate;
  // For W = 10, H = 20: canvas (3.25, 7.5) as image position, image (3.25, 7.5) as canvas position.
  double x_image, y_image;
  double x_canvas, y_canvas;
};

const FlagState STATES[] = {
    {false, false, false, 4.25, 13.5, 2.25, 13.5}, {false, false, true, 8.5, 4.25, 6.5, 2.25},
    {true, false, false, 4.25, 8.5, 2.25, 6.5},    {true, false, true, 8.5, 17.75, 13.5, 2.25},
    {false, true, false, 7.75, 13.5, 7.75, 13.5},  {false, true, true, 3.5, 4.25, 6.5, 7.75},
    {true, true, false, 7.75, 8.5, 7.75, 6.5},     {true, true, true, 3.5, 17.75, 13.5, 7.75},
};

void PrintTo(const FlagState& s, std::ostream* os) {
  *os << "flip x " << s.flip_x << ", flip y " << s.flip_y << ", turn " << s.rotate;
}

class CanvasImageTest : public ::testing::TestWithParam<FlagState> {};

TEST_P(CanvasImageTest, FollowsTheTableAndInvertsExactly) {
  const FlagState& s = GetParam();
  // The constructor takes the turn before the flips, while FlagState lists it last. Three bools in
  // the wrong order would still compile.
  ImageCoords coords(10, 20, s.rotate, s.flip_x, s.flip_y);
  double x = 0, y = 0;
  coords.ConvertCanvasToImage(3.25, 7.5, &x, &y);
  EXPECT_EQ(x, s.x_image);
  EXPECT_EQ(y, s.y_image);
  coords.ConvertImageToCanvas(3.25, 7.5, &x, &y);
  EXPECT_EQ(x, s.x_canvas);
  EXPECT_EQ(y, s.y_canvas);

  // Some positions lie outside the 10 x 20 image, so the conversion must not clamp. The fractions
  // are exact in binary, which is why the round trip can be compared with EXPECT_EQ.
  for (double xc : {-2.5, 0.0, 1.0, 9.75, 31.0}) {
    for (double yc : {-1.0, 0.0, 0.5, 19.0, 40.25}) {
      double xi = 0, yi = 0, xc2 = 0, yc2 = 0;
      coords.ConvertCanvasToImage(xc, yc, &xi, &yi);
      coords.ConvertImageToCanvas(xi, yi, &xc2, &yc2);
      EXPECT_EQ(xc2, xc);
      EXPECT_EQ(yc2, yc);
    }
  }
}

std::string stateName(const ::testing::TestParamInfo<FlagState>& info) {
  const FlagState& s = info.param;
  // Test names must be unique and made of letters and digits, so each state spells out its flags,
  // for example FlipXFlipYTurned or NoFlipNotTurned.
  return std::string(s.flip_x ? "FlipX" : "") + (s.flip_y ? "FlipY" : "") + (!s.flip_x && !s.flip_y ? "NoFlip" : "") +
         (s.rotate ? "Turned" : "NotTurned");
}

INSTANTIATE_TEST_SUITE_P(AllFlagStates, CanvasImageTest, ::testing::ValuesIn(STATES), stateName);

TEST(ImageCoordsTest, CornersWithoutFlags) {
  ImageCoords coords(10, 20, false, false, false);
  double x = 0, y = 0;
  coords.ConvertCanvasToImage(0, 1, &x, &y);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 20.0);
  coords.ConvertImageToCanvas(1, 1, &x, &y);
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 20.0);
}

TEST(ImageCoordsTest, SettersChangeTheTable) {
  // Starts from size 0 so that a size or flag kept from construction would show. The expected
  // values are those of the last row of STATES.
  ImageCoords coords(0, 0, false, false, false);
  coords.set_ImageWidth(10);
  coords.set_ImageHeight(20);
  coords.set_FlipXFlag(true);
  coords.set_FlipYFlag(true);
  coords.set_RotateFlag(true);
  double x = 0, y = 0;
  coords.ConvertCanvasToImage(3.25, 7.5, &x, &y);
  EXPECT_EQ(x, 3.5);
  EXPECT_EQ(y, 17.75);
}

TEST(ImageCoordsTest, LargestSizeDoesNotOverflow) {
  // With flip_y the x result is W + 1 - 0 = 2^31, one more than an int can hold, and y is H + 1 -
  // 0. The sum therefore has to be formed in double.
  ImageCoords coords(INT_MAX, INT_MAX, false, false, true);
  double x = 0, y = 0;
  coords.ConvertCanvasToImage(0, 0, &x, &y);
  EXPECT_EQ(x, 2147483648.0);
  EXPECT_EQ(y, 2147483648.0);
}

// A tangent-plane projection centred on (150, 30) degrees at pixel (50, 50), 0.36" pixels.
class WorldCoordinatesTest : public ::testing::Test {
 protected:
  WorldCoordinatesTest() : coords(100, 100, false, false, false) {
    const HuxPropertyListPtr header(hux_propertylist_new());
    hux_propertylist_append_int(header.get(), "NAXIS", 2);
    hux_propertylist_append_int(header.get(), "NAXIS1", 100);
    hux_propertylist_append_int(header.get(), "NAXIS2", 100);
    hux_propertylist_append_string(header.get(), "CTYPE1", "RA---TAN");
    hux_propertylist_append_string(header.get(), "CTYPE2", "DEC--TAN");
    hux_propertylist_append_double(header.get(), "CRPIX1", 50.0);
    hux_propertylist_append_double(header.get(), "CRPIX2", 50.0);
    hux_propertylist_append_double(header.get(), "CRVAL1", 150.0);
    hux_propertylist_append_double(header.get(), "CRVAL2", 30.0);
    hux_propertylist_append_double(header.get(), "CD1_1", -1e-4);
    hux_propertylist_append_double(header.get(), "CD1_2", 0.0);
    hux_propertylist_append_double(header.get(), "CD2_1", 0.0);
    hux_propertylist_append_double(header.get(), "CD2_2", 1e-4);
    // The header is released when the constructor ends, so the tests use the WCS object without
    // it. A failed creation leaves wcs null, which the tests that need it assert first.
    owned_wcs.reset(hux_wcs_new_from_propertylist(header.get()));
    wcs = owned_wcs.get();
    coords.set_logger(&log.logger);
  }

  // Declared before coords, which keeps a pointer to the logger, so that it is destroyed after
  // coords.
  test::TestLogger log;
  ImageCoords coords;
  HuxWcsPtr owned_wcs;
  hux_wcs* wcs = nullptr;
};

TEST_F(WorldCoordinatesTest, ImageAndWorldBothWays) {
  ASSERT_NE(wcs, nullptr) << hux_error_get_message();
  double alpha = 0, delta = 0;
  ASSERT_TRUE(coords.WorldCoordinatesDegreesFromImage(wcs, 50, 50, &alpha, &delta));
  EXPECT_NEAR(alpha, 150.0, 1e-9);
  EXPECT_NEAR(delta, 30.0, 1e-9);
  // Ten pixels up at 1e-4 degrees each add 0.001 degrees to the declination.
  ASSERT_TRUE(coords.WorldCoordinatesDegreesFromImage(wcs, 50, 60, &alpha, &delta));
  EXPECT_NEAR(delta, 30.001, 1e-6);

  double x = 0, y = 0;
  ASSERT_TRUE(coords.ImageCoordinatesFromWorldCoordinatesDegrees(wcs, 150.0, 30.001, &x, &y));
  EXPECT_NEAR(x, 50.0, 1e-6);
  EXPECT_NEAR(y, 60.0, 1e-6);
}

TEST_F(WorldCoordinatesTest, CanvasChainLogsEachStep) {
  ASSERT_NE(wcs, nullptr);
  double alpha = 0, delta = 0;
  // In a 100 x 100 image canvas (49, 51) is image (49 + 1, 101 - 51) = (50, 50), the reference
  // pixel.
  ASSERT_TRUE(coords.WorldCoordinatesDegreesFromCanvas(wcs, 49, 51, &alpha, &delta));
  EXPECT_NEAR(alpha, 150.0, 1e-9);
  EXPECT_TRUE(log.capture.contains("Convert physical coordinates: 50.000000, 50.000000"));
  EXPECT_TRUE(log.capture.contains("to world coordinates (fk5, degrees): 150.000000, 30.000000"));

  double x = 0, y = 0;
  ASSERT_TRUE(coords.CanvasCoordinatesFromWorldCoordinatesDegrees(wcs, 150, 30, &x, &y));
  EXPECT_NEAR(x, 49.0, 1e-9);
  EXPECT_NEAR(y, 51.0, 1e-9);
  EXPECT_TRUE(log.capture.contains("Convert world coordinates (fk5, degrees): 150.000000, 30.000000"));
  EXPECT_TRUE(log.capture.contains("to physical coordinates: 50.000000, 50.000000"));
  EXPECT_TRUE(log.capture.contains("and to canvas coordinates: 49.000000, 51.000000"));
}

TEST_F(WorldCoordinatesTest, FailedConversionGivesZeros) {
  ASSERT_NE(wcs, nullptr);
  // Preset to 7 so that the zeros below can only come from the failed call.
  double x = 7, y = 7;
  // The antipode of the projection centre has no tangent-plane position.
  EXPECT_FALSE(coords.ImageCoordinatesFromWorldCoordinatesDegrees(wcs, 330, -30, &x, &y));
  EXPECT_EQ(x, 0.0);
  EXPECT_EQ(y, 0.0);
  // At canvas level the table still runs, from the zeros.
  EXPECT_FALSE(coords.CanvasCoordinatesFromWorldCoordinatesDegrees(wcs, 330, -30, &x, &y));
  // From the zeros the table gives 0 - 1 = -1 and 101 - 0 = 101, so the outputs look like a
  // position and only the return value tells of the failure.
  EXPECT_EQ(x, -1.0);
  EXPECT_EQ(y, 101.0);
}

TEST_F(WorldCoordinatesTest, WithoutWcsObject) {
  double a = 7, b = 7;
  // The canvas methods return before writing their outputs and log one message each, hence the
  // count of 2.
  EXPECT_FALSE(coords.WorldCoordinatesDegreesFromCanvas(nullptr, 1, 1, &a, &b));
  EXPECT_FALSE(coords.CanvasCoordinatesFromWorldCoordinatesDegrees(nullptr, 1, 1, &a, &b));
  EXPECT_EQ(a, 7.0);
  EXPECT_EQ(b, 7.0);
  EXPECT_EQ(log.capture.count("ImageCoords: WCS object is null, cannot convert coordinates!"), 2);
  // The image method behaves differently without a WCS object: it sets its outputs to zero.
  EXPECT_FALSE(coords.WorldCoordinatesDegreesFromImage(nullptr, 1, 1, &a, &b));
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 0.0);
  EXPECT_EQ(coords.WorldCoordinatesCdMatrix(nullptr), nullptr);
}

TEST_F(WorldCoordinatesTest, CdMatrixBelongsToTheObject) {
  ASSERT_NE(wcs, nullptr);
  // A borrowed pointer, not to be released here. Matrix indices count from 0, so (0, 0) is CD1_1.
  const hux_matrix* cd = coords.WorldCoordinatesCdMatrix(wcs);
  ASSERT_NE(cd, nullptr);
  EXPECT_DOUBLE_EQ(hux_matrix_get(cd, 0, 0), -1e-4);
  EXPECT_DOUBLE_EQ(hux_matrix_get(cd, 1, 1), 1e-4);
}

}  // namespace
}  // namespace vyx
