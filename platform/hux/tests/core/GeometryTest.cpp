// Flips, turns, copies and windows, checked against the viewer's canvas-to-image table.
#include "HuxTestSupport.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace huxtest;

namespace {

// One row of the canvas-to-image table: which canvas axis gives the image's x and y, and whether
// that axis is mirrored. Canvas pixels count from 0 with y growing downwards; a carried-over axis
// gives pixel c + 1, a mirrored one size - c.
struct CanvasRow {
  // The three flags say which steps the test applies; the fields below them say which image pixel
  // each canvas pixel must then show.
  bool flipX, flipY, turn;
  bool xFromCanvasY, xMirrored;
  bool yFromCanvasY, yMirrored;
};

// The eight rows cover every combination of the three flags. Without a turn, image x comes from
// canvas x and image y from canvas y; a turn swaps the two. With no step applied y is already
// mirrored, because canvas y grows downwards and image y upwards. The flipX rows therefore undo or
// set the mirroring of y, not of x.
const CanvasRow kCanvasTable[] = {
    {false, false, false, false, false, true, true}, {false, false, true, true, false, false, false},
    {true, false, false, false, false, true, false}, {true, false, true, true, false, false, true},
    {false, true, false, false, true, true, true},   {false, true, true, true, true, false, false},
    {true, true, false, false, true, true, false},   {true, true, true, true, true, false, true},
};

class GeometryTest : public ::testing::TestWithParam<CanvasRow> {};

TEST_P(GeometryTest, FlipsAndTurnMatchTheCanvasTable) {
  const CanvasRow row = GetParam();
  // Unequal sides let the size checks notice a turn that forgets to swap them.
  const hux_size w = 4, h = 3;
  ImagePtr original = positionImage(w, h);
  ImagePtr processed(hux_image_duplicate(original.get()));
  hux_image_reject(processed.get(), 4, 1);  // the mark must travel with its pixel
  // The viewer's order: flip x (code 0), flip y (code 2), then one quarter turn.
  if (row.flipX) {
    // Code 0 reverses the rows and leaves x alone, while code 2 below reverses the columns. The
    // table holds only for this order of steps, since a flip and a quarter turn do not commute.
    ASSERT_EQ(hux_image_flip(processed.get(), 0), HUX_ERROR_NONE);
  }
  if (row.flipY) {
    ASSERT_EQ(hux_image_flip(processed.get(), 2), HUX_ERROR_NONE);
  }
  if (row.turn) {
    ASSERT_EQ(hux_image_turn(processed.get(), 1), HUX_ERROR_NONE);
  }
  const hux_size wp = hux_image_get_size_x(processed.get());
  const hux_size hp = hux_image_get_size_y(processed.get());
  // These stop the test on failure because the loops below use wp and hp to reach every processed
  // pixel.
  ASSERT_EQ(wp, row.turn ? h : w);
  ASSERT_EQ(hp, row.turn ? w : h);
  for (hux_size cy = 0; cy < hp; ++cy) {
    for (hux_size cx = 0; cx < wp; ++cx) {
      const hux_size xSource = row.xFromCanvasY ? cy : cx;
      const hux_size ySource = row.yFromCanvasY ? cy : cx;
      // Mirroring uses the original's w and h, even after a turn. With both flips and no turn,
      // canvas (0, 0) gives x = 4 - 0 = 4 and y = 0 + 1 = 1, which is the pixel marked above.
      const hux_size xImage = row.xMirrored ? w - xSource : xSource + 1;
      const hux_size yImage = row.yMirrored ? h - ySource : ySource + 1;
      // The picture draws row 1 at the bottom: canvas (cx, cy) shows processed (cx + 1, hp - cy).
      EXPECT_EQ(pixel(processed.get(), cx + 1, hp - cy), pixel(original.get(), xImage, yImage))
          << "canvas " << cx << "," << cy;
      // Checking every pixel shows both that the mark arrived and that no other pixel gained one.
      EXPECT_EQ(hux_image_is_rejected(processed.get(), cx + 1, hp - cy), xImage == 4 && yImage == 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllStates, GeometryTest, ::testing::ValuesIn(kCanvasTable));

TEST(Geometry, TurnsCompose) {
  ImagePtr original = positionImage(5, 2, HUX_TYPE_INT);
  ImagePtr image(hux_image_duplicate(original.get()));
  hux_image_turn(image.get(), 1);
  hux_image_turn(image.get(), -1);
  EXPECT_EQ(pixels(image.get()), pixels(original.get()));
  // A half turn keeps the 5 x 2 shape and brings the opposite corner, (5, 2), to (1, 1).
  hux_image_turn(image.get(), 2);
  EXPECT_EQ(pixel(image.get(), 1, 1), pixel(original.get(), 5, 2));
  // Turns count modulo 4, so 6 acts as 2. Together with the half turn above that makes 8 quarter
  // turns, which is the original again.
  hux_image_turn(image.get(), 6);  // two more half turns' worth
  EXPECT_EQ(pixels(image.get()), pixels(original.get()));
  hux_image_turn(image.get(), 3);  // three clockwise = one counter-clockwise
  hux_image_turn(image.get(), 1);
  EXPECT_EQ(pixels(image.get()), pixels(original.get()));
}

TEST(Geometry, DiagonalFlipsSwapAxes) {
  ImagePtr image = positionImage(3, 2);
  ASSERT_EQ(hux_image_flip(image.get(), 1), HUX_ERROR_NONE);
  EXPECT_EQ(hux_image_get_size_x(image.get()), 2);
  EXPECT_EQ(pixel(image.get(), 2, 3), 32.0);  // (x, y) -> (y, x)
  // Repeating the transposition restores the 3 x 2 image, so the next flip starts from the
  // original. There nx = 3 and ny = 2, and pixel (3, 2) lands on (2 + 1 - 2, 3 + 1 - 3) = (1, 1).
  ASSERT_EQ(hux_image_flip(image.get(), 1), HUX_ERROR_NONE);
  ASSERT_EQ(hux_image_flip(image.get(), 3), HUX_ERROR_NONE);
  EXPECT_EQ(pixel(image.get(), 1, 1), 32.0);  // (x, y) -> (ny + 1 - y, nx + 1 - x)
  EXPECT_EQ(hux_image_flip(image.get(), 4), HUX_ERROR_ILLEGAL_INPUT);
}

TEST(Geometry, TurnKeepsABorrowedBuffer) {
  std::vector<int> buffer = {1, 2, 3, 4, 5, 6};  // 3 x 2
  // The vector owns the memory, so the image is held as a plain pointer and ended with
  // hux_image_unwrap.
  hux_image* image = hux_image_wrap_int(3, 2, buffer.data());
  ASSERT_EQ(hux_image_turn(image, 1), HUX_ERROR_NONE);
  // The turn has to rearrange the caller's own memory: the image must not switch to a new buffer,
  // although its width and height change.
  EXPECT_EQ(hux_image_get_data_int(image), buffer.data());
  EXPECT_EQ(hux_image_get_size_x(image), 2);
  // Clockwise as displayed: the old right column (3, 6) becomes the bottom row.
  EXPECT_EQ(buffer, (std::vector<int>{3, 6, 2, 5, 1, 4}));
  hux_image_unwrap(image);
}

// copy(target 4 x 3, source w x h, at x, y)
class CopyBoundsTest : public ::testing::TestWithParam<std::tuple<hux_size, hux_size, hux_size, hux_size, bool>> {};

// Positions count from 1, and a source fits when x and y are at least 1, x + w - 1 is at most 4
// and y + h - 1 is at most 3.
TEST_P(CopyBoundsTest, SourceMustFitInsideTarget) {
  const auto [w, h, x, y, fits] = GetParam();
  ImagePtr target(hux_image_new(4, 3, HUX_TYPE_FLOAT));
  ImagePtr source = positionImage(w, h, HUX_TYPE_FLOAT);
  hux_error_reset();
  const hux_error_code code = hux_image_copy(target.get(), source.get(), x, y);
  if (!fits) {
    EXPECT_EQ(code, HUX_ERROR_ACCESS_OUT_OF_RANGE);
    // The new target starts as 12 zeros, so zeros here mean that a refused copy wrote nothing, not
    // even the part that would have fitted.
    EXPECT_EQ(pixels(target.get()), std::vector<double>(12, 0.0));
    return;
  }
  ASSERT_EQ(code, HUX_ERROR_NONE);
  for (hux_size ty = 1; ty <= 3; ++ty) {
    for (hux_size tx = 1; tx <= 4; ++tx) {
      // For a 2 x 2 source at (3, 2), target (4, 3) is inside and must equal source (4 - 3 + 1, 3
      // - 2 + 1) = (2, 2). Outside the source the target must still be zero.
      const bool inside = tx >= x && tx < x + w && ty >= y && ty < y + h;
      EXPECT_EQ(pixel(target.get(), tx, ty), inside ? pixel(source.get(), tx - x + 1, ty - y + 1) : 0.0);
    }
  }
}

// The accepted cases include an exact fit and a single pixel in the far corner. Each refused case
// breaks the bounds in one direction: a 2 x 2 source at (4, 1) needs column 5, and one at (1, 3)
// needs row 4.
INSTANTIATE_TEST_SUITE_P(Cases, CopyBoundsTest,
                         ::testing::Values(std::make_tuple(4, 3, 1, 1, true), std::make_tuple(2, 2, 3, 2, true),
                                           std::make_tuple(1, 1, 4, 3, true), std::make_tuple(2, 2, 4, 1, false),
                                           std::make_tuple(2, 2, 1, 3, false), std::make_tuple(1, 1, 0, 1, false),
                                           std::make_tuple(1, 1, 1, 0, false), std::make_tuple(5, 1, 1, 1, false)));

TEST(Geometry, CopyRefusesMixedTypesAndCarriesMarks) {
  ImagePtr target(hux_image_new(3, 3, HUX_TYPE_INT));
  // One pixel at (1, 1) would fit, so the type is the only reason to refuse it.
  ImagePtr other(hux_image_new(1, 1, HUX_TYPE_DOUBLE));
  EXPECT_EQ(hux_image_copy(target.get(), other.get(), 1, 1), HUX_ERROR_TYPE_MISMATCH);
  hux_image_reject(target.get(), 2, 2);
  ImagePtr source(hux_image_new(2, 1, HUX_TYPE_INT));
  hux_image_reject(source.get(), 1, 1);
  ASSERT_EQ(hux_image_copy(target.get(), source.get(), 2, 2), HUX_ERROR_NONE);
  EXPECT_EQ(hux_image_is_rejected(target.get(), 2, 2), 1);
  EXPECT_EQ(hux_image_is_rejected(target.get(), 3, 2), 0);
  // One column further left, the source's good second pixel lands on (2, 2), which is still marked
  // from the copy before. A copy must therefore clear marks as well as set them.
  ASSERT_EQ(hux_image_copy(target.get(), source.get(), 1, 2), HUX_ERROR_NONE);
  EXPECT_EQ(hux_image_is_rejected(target.get(), 2, 2), 0);  // overwritten by a good pixel
}

// The values are the lower left corner, the upper right corner and whether the window is valid.
// Both corners count from 1 and belong to the window.
class ExtractBoundsTest : public ::testing::TestWithParam<std::tuple<hux_size, hux_size, hux_size, hux_size, bool>> {};

TEST_P(ExtractBoundsTest, WindowMustLieInside) {
  const auto [llx, lly, urx, ury, valid] = GetParam();
  ImagePtr image = positionImage(4, 3, HUX_TYPE_INT);
  ImagePtr window(hux_image_extract(image.get(), llx, lly, urx, ury));
  if (!valid) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ILLEGAL_INPUT);
    return;
  }
  ASSERT_NE(window, nullptr);
  // The 1 is added because both end columns are included: 2 to 3 gives a width of 2.
  EXPECT_EQ(hux_image_get_size_x(window.get()), urx - llx + 1);
  EXPECT_EQ(hux_image_get_size_y(window.get()), ury - lly + 1);
  // Two opposite corners are compared, so a window of the right size taken from the wrong place
  // fails.
  EXPECT_EQ(pixel(window.get(), 1, 1), pixel(image.get(), llx, lly));
  EXPECT_EQ(pixel(window.get(), urx - llx + 1, ury - lly + 1), pixel(image.get(), urx, ury));
}

// The refused windows start at column 0, pass the right edge, pass the top edge, or have their
// corners in the wrong order in x or in y. Equal corners are valid and give one pixel.
INSTANTIATE_TEST_SUITE_P(Cases, ExtractBoundsTest,
                         ::testing::Values(std::make_tuple(1, 1, 4, 3, true), std::make_tuple(2, 2, 3, 2, true),
                                           std::make_tuple(4, 3, 4, 3, true), std::make_tuple(0, 1, 2, 2, false),
                                           std::make_tuple(1, 1, 5, 3, false), std::make_tuple(1, 1, 4, 4, false),
                                           std::make_tuple(3, 1, 2, 3, false), std::make_tuple(1, 3, 4, 2, false)));

}  // namespace
