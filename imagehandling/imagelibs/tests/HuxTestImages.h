#ifndef VYX_IMAGELIBS_TESTS_HUX_TEST_IMAGES_H
#define VYX_IMAGELIBS_TESTS_HUX_TEST_IMAGES_H

// Images of the image library for tests: made from values, filled with synthetic stars or random
// values, compared pixel by pixel.

#include <gtest/gtest.h>
#include <hux/hux.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "vyx/HuxHandles.h"

namespace vyx {
namespace test {

using ImagePtr = HuxImagePtr;

// A width x height image of the type with values[i] at buffer position i (row 1 first).
inline ImagePtr MakeImage(hux_type type, hux_size width, hux_size height, const std::vector<double>& values) {
  ImagePtr image(hux_image_new(width, height, type));
  for (hux_size i = 0; i < width * height && i < static_cast<hux_size>(values.size()); ++i) {
    hux_image_set(image.get(), i % width + 1, i / width + 1, values[static_cast<std::size_t>(i)]);
  }
  return image;
}

// Pixel (x, y) holds 100 x + y.
inline ImagePtr PositionImage(hux_size width, hux_size height, hux_type type = HUX_TYPE_DOUBLE) {
  ImagePtr image(hux_image_new(width, height, type));
  for (hux_size y = 1; y <= height; ++y) {
    for (hux_size x = 1; x <= width; ++x) hux_image_set(image.get(), x, y, 100.0 * x + y);
  }
  return image;
}

// A background with a round Gaussian star of the given peak and sigma at (cx, cy), plus a little
// deterministic noise.
inline ImagePtr StarImage(hux_size width, hux_size height, double cx, double cy, double sigma, double peak,
                          double background = 100.0, hux_type type = HUX_TYPE_DOUBLE) {
  ImagePtr image(hux_image_new(width, height, type));
  std::mt19937 random(7);
  std::normal_distribution<double> noise(0.0, 1.0);
  for (hux_size y = 1; y <= height; ++y) {
    for (hux_size x = 1; x <= width; ++x) {
      const double r2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      hux_image_set(image.get(), x, y, background + peak * std::exp(-r2 / (2 * sigma * sigma)) + noise(random));
    }
  }
  return image;
}

// Random values of the type; real images also get NaN, infinities and huge values, and with
// reject_share > 0 a share of the pixels is rejected.
inline ImagePtr RandomImage(hux_type type, hux_size width, hux_size height, unsigned seed, double reject_share = 0.0) {
  ImagePtr image(hux_image_new(width, height, type));
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-5000.0, 70000.0);
  std::uniform_real_distribution<double> share(0.0, 1.0);
  for (hux_size y = 1; y <= height; ++y) {
    for (hux_size x = 1; x <= width; ++x) {
      double v = value(random);
      const double special = share(random);
      if (type != HUX_TYPE_INT && special < 0.01)
        v = std::nan("");
      else if (type != HUX_TYPE_INT && special < 0.015)
        v = (special < 0.0125 ? 1 : -1) * INFINITY;
      else if (special < 0.02)
        v = (special < 0.0175 ? 1 : -1) * 3e9;
      hux_image_set(image.get(), x, y, v);
      if (share(random) < reject_share) hux_image_reject(image.get(), x, y);
    }
  }
  return image;
}

// Same size, type, values (NaN equal to NaN) and rejection marks.
inline void ExpectSameImage(const hux_image* expected, const hux_image* actual) {
  ASSERT_NE(actual, nullptr);
  ASSERT_EQ(hux_image_get_type(expected), hux_image_get_type(actual));
  ASSERT_EQ(hux_image_get_size_x(expected), hux_image_get_size_x(actual));
  ASSERT_EQ(hux_image_get_size_y(expected), hux_image_get_size_y(actual));
  for (hux_size y = 1; y <= hux_image_get_size_y(expected); ++y) {
    for (hux_size x = 1; x <= hux_image_get_size_x(expected); ++x) {
      int expected_rejected = 0;
      int actual_rejected = 0;
      const double e = hux_image_get(expected, x, y, &expected_rejected);
      const double a = hux_image_get(actual, x, y, &actual_rejected);
      ASSERT_EQ(expected_rejected, actual_rejected) << "at " << x << ", " << y;
      if (std::isnan(e)) {
        ASSERT_TRUE(std::isnan(a)) << "at " << x << ", " << y;
      } else {
        ASSERT_EQ(e, a) << "at " << x << ", " << y;
      }
    }
  }
}

}  // namespace test
}  // namespace vyx

#endif
