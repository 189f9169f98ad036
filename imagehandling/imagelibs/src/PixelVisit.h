#ifndef VYX_IMAGELIBS_PIXEL_VISIT_H
#define VYX_IMAGELIBS_PIXEL_VISIT_H

#include <hux/hux_image.h>
#include <hux/hux_mask.h>

#include <cmath>

namespace vyx {
namespace detail {

// Calls visit(value as double) for every pixel, row y = 1 first and x fastest, as hux_image_get
// would read them (rejection marks are not consulted). Nothing for an image without pixels.
template <typename Visit>
void ForEachPixelValue(const hux_image* image, Visit&& visit) {
  const hux_size width = hux_image_get_size_x(image);
  const hux_size height = hux_image_get_size_y(image);
  if (width < 1 || height < 1) return;
  const hux_size count = width * height;
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT: {
      const int* pixels = hux_image_get_data_int_const(image);
      for (hux_size i = 0; i < count; ++i) visit(static_cast<double>(pixels[i]));
      break;
    }
    case HUX_TYPE_FLOAT: {
      const float* pixels = hux_image_get_data_float_const(image);
      for (hux_size i = 0; i < count; ++i) visit(static_cast<double>(pixels[i]));
      break;
    }
    case HUX_TYPE_DOUBLE: {
      const double* pixels = hux_image_get_data_double_const(image);
      for (hux_size i = 0; i < count; ++i) visit(pixels[i]);
      break;
    }
    default:
      break;
  }
}

// Calls visit(value as double) for every pixel that holds a value: finite and not rejected (NaN,
// infinities and undefined pixels are left out). Returns the number of pixels left out.
template <typename Visit>
hux_size ForEachUsablePixelValue(const hux_image* image, Visit&& visit) {
  const hux_mask* mask = hux_image_get_bpm_const(image);
  const hux_binary* rejected = mask != nullptr ? hux_mask_get_data_const(mask) : nullptr;
  hux_size i = 0;
  hux_size left_out = 0;
  ForEachPixelValue(image, [&](double value) {
    if (std::isfinite(value) && (rejected == nullptr || rejected[i] == HUX_BINARY_0)) {
      visit(value);
    } else {
      ++left_out;
    }
    ++i;
  });
  return left_out;
}

}  // namespace detail
}  // namespace vyx

#endif
