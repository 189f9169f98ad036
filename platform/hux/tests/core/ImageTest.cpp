// Image records: ownership, typed access, pixel conversion and rejection marks.
#include "HuxTestSupport.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

using namespace huxtest;

namespace {

// Exercises image records through the C interface: creation, owned and borrowed buffers, typed
// access, conversion and the rejection marks kept beside the pixels. Tests build small images and
// read them back by 1-based position, or through the raw buffer where layout or stored type
// matters. The library keeps its last error after a call returns, so the fixture clears it before
// a test and the tests read the code right after the call that should have failed. Images in an
// ImagePtr go at scope end, while those wrapping a local vector are held as raw pointers and given
// up by hand.
class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { hux_error_reset(); }
};

TEST_F(ImageTest, NewImageIsZeroedOwnedAndTyped) {
  for (hux_type type : {HUX_TYPE_INT, HUX_TYPE_FLOAT, HUX_TYPE_DOUBLE}) {
    ImagePtr image(hux_image_new(3, 2, type));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(hux_image_get_type(image.get()), type);
    EXPECT_EQ(hux_image_get_size_x(image.get()), 3);
    EXPECT_EQ(hux_image_get_size_y(image.get()), 2);
    EXPECT_EQ(hux_image_owns_buffer(image.get()), 1);
    // Round brackets give six zeros for 3 x 2 pixels; braces would make the two-element list 6, 0.
    EXPECT_EQ(pixels(image.get()), std::vector<double>(6, 0.0));
  }
}

TEST_F(ImageTest, RefusesBadSizesAndTypes) {
  EXPECT_EQ(hux_image_new(0, 5, HUX_TYPE_INT), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ILLEGAL_INPUT);
  EXPECT_EQ(hux_image_new(5, -1, HUX_TYPE_INT), nullptr);
  EXPECT_EQ(hux_image_new(HUX_IMAGE_MAX_PIXELS, 2, HUX_TYPE_INT), nullptr);  // product beyond the cap
  // 2^40 * 2^40 is 2^80, whose low 64 bits are zero, so a cap compared after a wrapped
  // multiplication would see 0 pixels and let this through.
  EXPECT_EQ(hux_image_new(1LL << 40, 1LL << 40, HUX_TYPE_INT), nullptr);     // product would overflow
  EXPECT_EQ(hux_image_new(2, 2, HUX_TYPE_STRING), nullptr);
  // There is no reset in between, so this also shows that a later failure replaces the recorded
  // code.
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_INVALID_TYPE);
  EXPECT_EQ(hux_image_wrap_float(2, 2, nullptr), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_NULL_INPUT);
}

TEST_F(ImageTest, WrappedImageSharesTheCallersBufferAndDeleteLeavesIt) {
  std::vector<float> buffer = {1, 2, 3, 4, 5, 6};
  // The image borrows the vector's storage, so the vector must outlive it and must not reallocate
  // meanwhile.
  hux_image* image = hux_image_wrap_float(3, 2, buffer.data());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(hux_image_owns_buffer(image), 0);
  EXPECT_EQ(hux_image_get_data_float(image), buffer.data());
  // Index 4 is pixel (2, 2): (2 - 1) * 3 + (2 - 1) = 4.
  buffer[4] = 50.0f;
  EXPECT_EQ(pixel(image, 2, 2), 50.0);
  hux_image_set(image, 1, 1, -7.0);
  EXPECT_EQ(buffer[0], -7.0f);
  // Deleting an image that borrows its buffer must leave the buffer alone (a sanitizer build
  // reports the double free otherwise when the vector goes).
  hux_image_delete(image);
  buffer[0] = 1.0f;
  EXPECT_EQ(buffer[5], 6.0f);
}

TEST_F(ImageTest, UnwrapReturnsTheBufferAndFreesOnlyTheRecord) {
  std::vector<int> buffer(4, 9);
  // The record is freed by unwrap and the vector still owns the pixels, so nothing is left to
  // delete here.
  EXPECT_EQ(hux_image_unwrap(hux_image_wrap_int(2, 2, buffer.data())), buffer.data());
  hux_image* owned = hux_image_new(2, 2, HUX_TYPE_DOUBLE);
  void* pixels = hux_image_get_data(owned);
  EXPECT_EQ(hux_image_unwrap(owned), pixels);
  // After unwrap the record is gone and the pixels belong to the caller. The library allocated
  // them, so they go back through hux_free.
  hux_free(pixels);
  EXPECT_EQ(hux_image_unwrap(nullptr), nullptr);
  hux_image_delete(nullptr);
}

TEST_F(ImageTest, TypedAccessorsRefuseOtherTypes) {
  ImagePtr image(hux_image_new(2, 2, HUX_TYPE_INT));
  EXPECT_NE(hux_image_get_data_int(image.get()), nullptr);
  EXPECT_EQ(hux_image_get_data_float(image.get()), nullptr);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_TYPE_MISMATCH);
  EXPECT_EQ(hux_image_get_data_double_const(image.get()), nullptr);
  // Sizes start at 1, so -1 cannot be mistaken for a real one.
  EXPECT_EQ(hux_image_get_size_x(nullptr), -1);
  EXPECT_EQ(hux_image_get_type(nullptr), HUX_TYPE_INVALID);
}

TEST_F(ImageTest, BufferIsRowAfterRowWithRowOneFirst) {
  ImagePtr image = positionImage(3, 2);
  const double* data = hux_image_get_data_double_const(image.get());
  // Pixel (x, y) sits at (y - 1) * nx + (x - 1), so the value 22 is at index 1 * 3 + 1 = 4.
  EXPECT_EQ(std::vector<double>(data, data + 6), (std::vector<double>{11, 21, 31, 12, 22, 32}));
}

TEST_F(ImageTest, SetTruncatesAndSaturatesIntPixels) {
  ImagePtr image(hux_image_new(5, 1, HUX_TYPE_INT));
  // Setting cuts towards zero, unlike hux_image_cast, which rounds. Values beyond int go to the
  // nearer limit and NaN becomes 0; a plain C++ conversion of those would be undefined.
  hux_image_set(image.get(), 1, 1, 2.9);
  hux_image_set(image.get(), 2, 1, -2.9);
  hux_image_set(image.get(), 3, 1, 1e12);
  hux_image_set(image.get(), 4, 1, -1e12);
  hux_image_set(image.get(), 5, 1, NAN);
  const int* data = hux_image_get_data_int(image.get());
  EXPECT_EQ(std::vector<int>(data, data + 5), (std::vector<int>{2, -2, INT_MAX, INT_MIN, 0}));
}

TEST_F(ImageTest, OutOfRangeAccessIsAnError) {
  ImagePtr image(hux_image_new(2, 2, HUX_TYPE_FLOAT));
  // Starts at 0 so that the -1 below proves the failed read wrote the flag. It is distinct from
  // the 1 of a rejected pixel.
  int rejected = 0;
  EXPECT_EQ(hux_image_get(image.get(), 3, 1, &rejected), 0.0);
  EXPECT_EQ(rejected, -1);
  EXPECT_EQ(hux_error_get_code(), HUX_ERROR_ACCESS_OUT_OF_RANGE);
  EXPECT_EQ(hux_image_set(image.get(), 0, 1, 1.0), HUX_ERROR_ACCESS_OUT_OF_RANGE);
  EXPECT_EQ(hux_image_reject(image.get(), 1, 3), HUX_ERROR_ACCESS_OUT_OF_RANGE);
}

TEST_F(ImageTest, RejectionMarksFollowSetAndMasks) {
  ImagePtr image(hux_image_new(3, 3, HUX_TYPE_DOUBLE));
  // An image without rejections has no mask at all, so callers must be ready for null here.
  EXPECT_EQ(hux_image_get_bpm_const(image.get()), nullptr);
  EXPECT_EQ(hux_image_reject(image.get(), 2, 3), HUX_ERROR_NONE);
  int rejected = 0;
  hux_image_get(image.get(), 2, 3, &rejected);
  EXPECT_EQ(rejected, 1);
  EXPECT_EQ(hux_image_count_rejected(image.get()), 1);
  hux_image_set(image.get(), 2, 3, 4.0);  // a new value is good again
  EXPECT_EQ(hux_image_is_rejected(image.get(), 2, 3), 0);

  hux_mask* mask = hux_mask_new(3, 3);
  hux_mask_set(mask, 1, 1, HUX_BINARY_1);
  hux_mask_set(mask, 3, 2, HUX_BINARY_1);
  EXPECT_EQ(hux_image_reject_from_mask(image.get(), mask), HUX_ERROR_NONE);
  // The mark on (2, 3) went with the set above, so the two mask pixels are the whole count.
  EXPECT_EQ(hux_image_count_rejected(image.get()), 2);
  EXPECT_EQ(hux_mask_get(hux_image_get_bpm_const(image.get()), 3, 2), HUX_BINARY_1);
  hux_mask_delete(mask);
  hux_image_accept_all(image.get());
  EXPECT_EQ(hux_image_count_rejected(image.get()), 0);
}

TEST_F(ImageTest, CastRoundsAndKeepsMarks) {
  std::vector<double> values = {1.5, -1.5, 2.4, 3e10};
  hux_image* source = hux_image_wrap_double(2, 2, values.data());
  hux_image_reject(source, 2, 1);
  ImagePtr cast(hux_image_cast(source, HUX_TYPE_INT));
  ASSERT_NE(cast, nullptr);
  // Halves go away from zero, so 1.5 gives 2 and -1.5 gives -2, while 3e10 is held at INT_MAX. The
  // rejected pixel (2, 1) is converted like the others.
  EXPECT_EQ(pixels(cast.get()), (std::vector<double>{2, -2, 2, INT_MAX}));
  EXPECT_EQ(hux_image_is_rejected(cast.get(), 2, 1), 1);
  EXPECT_EQ(hux_image_owns_buffer(cast.get()), 1);
  // The vector owns the pixels, so just the record is released; the cast has a buffer of its own.
  hux_image_unwrap(source);
}

TEST_F(ImageTest, FillAndThreshold) {
  ImagePtr image = positionImage(3, 1);  // 11 21 31
  // Below 15 becomes -1, above 25 becomes 99, and 21 lies between the limits and stays.
  EXPECT_EQ(hux_image_threshold(image.get(), 15, 25, -1, 99), HUX_ERROR_NONE);
  EXPECT_EQ(pixels(image.get()), (std::vector<double>{-1, 21, 99}));
  EXPECT_EQ(hux_image_threshold(image.get(), 5, 1, 0, 0), HUX_ERROR_ILLEGAL_INPUT);
  hux_image_reject(image.get(), 1, 1);
  // Filling gives new values, so like hux_image_set it lifts the mark on (1, 1).
  hux_image_fill(image.get(), 7.0);
  EXPECT_EQ(pixels(image.get()), (std::vector<double>{7, 7, 7}));
  EXPECT_EQ(hux_image_count_rejected(image.get()), 0);
}

}  // namespace
