// Small helpers shared by the hux core tests.
#ifndef HUX_TEST_SUPPORT_HPP
#define HUX_TEST_SUPPORT_HPP

#include <hux/hux.h>

#include <memory>
#include <vector>

#include "vyx/HuxHandles.h"

namespace huxtest {

using ImagePtr = vyx::HuxImagePtr;
using ListPtr = vyx::HuxPropertyListPtr;

// Double image whose pixel (x, y) holds 10 * x + y, so every value names its position.
inline ImagePtr positionImage(hux_size nx, hux_size ny, hux_type type = HUX_TYPE_DOUBLE) {
  ImagePtr image(hux_image_new(nx, ny, type));
  for (hux_size y = 1; y <= ny; ++y) {
    for (hux_size x = 1; x <= nx; ++x) {
      hux_image_set(image.get(), x, y, 10.0 * x + y);
    }
  }
  return image;
}

inline double pixel(const hux_image* image, hux_size x, hux_size y) { return hux_image_get(image, x, y, nullptr); }

// All pixels, row 1 first.
inline std::vector<double> pixels(const hux_image* image) {
  std::vector<double> values;
  for (hux_size y = 1; y <= hux_image_get_size_y(image); ++y) {
    for (hux_size x = 1; x <= hux_image_get_size_x(image); ++x) {
      values.push_back(pixel(image, x, y));
    }
  }
  return values;
}

}  // namespace huxtest

#endif
