#ifndef VYX_IMAGELIBS_PIXEL_VISIT_H
#define VYX_IMAGELIBS_PIXEL_VISIT_H

#include <hux/hux_image.h>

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

}  // namespace detail
}  // namespace vyx

#endif
