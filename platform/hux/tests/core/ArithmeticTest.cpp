// Pixel arithmetic between images and with scalars.
#include "HuxTestSupport.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace huxtest;

namespace {

// Checks image arithmetic on small one-row images whose results can be worked out by hand, plus
// one image large enough for threaded work. The helper turns a list into an n x 1 image, placing
// list index i at x = i + 1 because pixel coordinates start at 1, and the image converts each
// double to its own pixel type. In-place calls change their first operand and return an error
// code, while the create forms return a new image that ImagePtr owns, or null on failure.
ImagePtr imageOf(hux_type type, std::vector<double> values) {
  ImagePtr image(hux_image_new(static_cast<hux_size>(values.size()), 1, type));
  for (size_t i = 0; i < values.size(); ++i) hux_image_set(image.get(), static_cast<hux_size>(i) + 1, 1, values[i]);
  return image;
}

TEST(Arithmetic, InPlaceOperationsKeepTheFirstType) {
  ImagePtr a = imageOf(HUX_TYPE_INT, {7, -7, 2000000000});
  ImagePtr b = imageOf(HUX_TYPE_DOUBLE, {0.5, 2, 2000000000});
  EXPECT_EQ(hux_image_add(a.get(), b.get()), HUX_ERROR_NONE);
  EXPECT_EQ(hux_image_get_type(a.get()), HUX_TYPE_INT);
  // 7 + 0.5 = 7.5 becomes 7, -7 + 2 = -5, and 4000000000 exceeds INT_MAX and stops there.
  EXPECT_EQ(pixels(a.get()), (std::vector<double>{7, -5, INT_MAX}));  // truncated, saturated
  EXPECT_EQ(hux_image_subtract(a.get(), b.get()), HUX_ERROR_NONE);
  EXPECT_EQ(hux_image_multiply(a.get(), b.get()), HUX_ERROR_NONE);
  EXPECT_EQ(pixel(a.get(), 1, 1), 3.0);  // (7 - 0.5 -> 6) * 0.5
}

TEST(Arithmetic, CreateTakesTheWiderType) {
  ImagePtr a = imageOf(HUX_TYPE_INT, {3, 4});
  ImagePtr b = imageOf(HUX_TYPE_FLOAT, {0.5, 0.25});
  ImagePtr sum(hux_image_add_create(a.get(), b.get()));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(hux_image_get_type(sum.get()), HUX_TYPE_FLOAT);
  EXPECT_EQ(pixels(sum.get()), (std::vector<double>{3.5, 4.25}));
  // The float image is now the first operand, so the result type is shown not to depend on operand
  // order. The second pixel is 0.25 / 4 = 0.0625.
  ImagePtr quotient(hux_image_divide_create(b.get(), a.get()));
  EXPECT_EQ(hux_image_get_type(quotient.get()), HUX_TYPE_FLOAT);
  EXPECT_FLOAT_EQ(static_cast<float>(pixel(quotient.get(), 2, 1)), 0.0625f);
  EXPECT_EQ(pixels(a.get()), (std::vector<double>{3, 4}));  // inputs untouched
}

TEST(Arithmetic, DivisionByAZeroPixelRejectsIt) {
  ImagePtr a = imageOf(HUX_TYPE_DOUBLE, {6, 6, 6});
  ImagePtr b = imageOf(HUX_TYPE_INT, {2, 0, 3});
  // The divisor 3 is a usable number, but its mark must still carry over to the result.
  hux_image_reject(b.get(), 3, 1);
  ASSERT_EQ(hux_image_divide(a.get(), b.get()), HUX_ERROR_NONE);
  // A zero divisor leaves 0 and a rejection mark rather than infinity, and the call as a whole
  // still succeeds.
  EXPECT_EQ(pixels(a.get()), (std::vector<double>{3, 0, 2}));
  EXPECT_EQ(hux_image_is_rejected(a.get(), 1, 1), 0);
  EXPECT_EQ(hux_image_is_rejected(a.get(), 2, 1), 1);
  EXPECT_EQ(hux_image_is_rejected(a.get(), 3, 1), 1);  // rejected in the divisor
}

TEST(Arithmetic, ScalarOperations) {
  ImagePtr a = imageOf(HUX_TYPE_FLOAT, {1, 2});
  ImagePtr scaled(hux_image_multiply_scalar_create(a.get(), 3.0));
  EXPECT_EQ(pixels(scaled.get()), (std::vector<double>{3, 6}));
  EXPECT_EQ(hux_image_subtract_scalar(a.get(), 1.0), HUX_ERROR_NONE);
  EXPECT_EQ(hux_image_add_scalar(a.get(), 0.5), HUX_ERROR_NONE);
  EXPECT_EQ(hux_image_divide_scalar(a.get(), 2.0), HUX_ERROR_NONE);
  // The pixels go 1, 0, 0.5, 0.25 and 2, 1, 1.5, 0.75. All are exact in binary, so they can be
  // compared for equality.
  EXPECT_EQ(pixels(a.get()), (std::vector<double>{0.25, 0.75}));
  // Unlike a zero pixel, a zero scalar fails the whole operation.
  EXPECT_EQ(hux_image_divide_scalar(a.get(), 0.0), HUX_ERROR_DIVISION_BY_ZERO);
  EXPECT_EQ(hux_image_divide_scalar_create(a.get(), 0.0), nullptr);
  ImagePtr sum(hux_image_add_scalar_create(a.get(), 1.0));
  ImagePtr difference(hux_image_subtract_scalar_create(a.get(), 1.0));
  // (0.25 + 1) - (0.25 - 1) = 2.
  EXPECT_EQ(pixel(sum.get(), 1, 1) - pixel(difference.get(), 1, 1), 2.0);
}

TEST(Arithmetic, MismatchedSizesFail) {
  ImagePtr a(hux_image_new(2, 2, HUX_TYPE_INT));
  ImagePtr b(hux_image_new(2, 3, HUX_TYPE_INT));
  EXPECT_EQ(hux_image_subtract(a.get(), b.get()), HUX_ERROR_INCOMPATIBLE_INPUT);
  EXPECT_EQ(hux_image_multiply_create(a.get(), b.get()), nullptr);
  EXPECT_EQ(hux_image_add(a.get(), nullptr), HUX_ERROR_NULL_INPUT);
}

TEST(Arithmetic, LargeImagesGiveTheSameResultOnEveryRow) {
  // Large enough to be split over threads.
  const hux_size nx = 1500, ny = 1500;
  ImagePtr a(hux_image_new(nx, ny, HUX_TYPE_FLOAT));
  // The raw pointer is read again after the addition, so this also relies on the in-place call
  // keeping the same buffer.
  float* data = hux_image_get_data_float(a.get());
  for (hux_size i = 0; i < nx * ny; ++i) data[i] = static_cast<float>(i % 1000);
  ImagePtr b(hux_image_duplicate(a.get()));
  ASSERT_EQ(hux_image_add(a.get(), b.get()), HUX_ERROR_NONE);
  // 997 shares no factor with the row length 1500, so the samples wander over all columns instead
  // of repeating a few.
  for (hux_size i = 0; i < nx * ny; i += 997) ASSERT_EQ(data[i], 2.0f * static_cast<float>(i % 1000));
  ASSERT_EQ(hux_image_flip(a.get(), 0), HUX_ERROR_NONE);
  // After the flip the first pixel comes from the start of the last row: index 1499 * 1500 =
  // 2248500, remainder 500, doubled to 1000.
  EXPECT_EQ(pixel(a.get(), 1, 1), 2.0 * static_cast<double>(((ny - 1) * nx) % 1000));
}

}  // namespace
