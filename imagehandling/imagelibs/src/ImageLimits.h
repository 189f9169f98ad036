#ifndef VYX_IMAGELIBS_IMAGE_LIMITS_H
#define VYX_IMAGELIBS_IMAGE_LIMITS_H

#include <hux/hux_types.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace vyx {
namespace detail {

// Largest image that samples and files may make (2^28 pixels: 2 GiB of doubles).
const std::int64_t MAX_IMAGE_PIXELS = std::int64_t(1) << 28;

// True when a width x height image fits the int sizes of the image library and the pixel cap.
inline bool ImageSizeAllowed(std::int64_t width, std::int64_t height) {
  return width >= 1 && height >= 1 && width <= std::numeric_limits<int>::max() &&
         height <= std::numeric_limits<int>::max() && width <= MAX_IMAGE_PIXELS / height;
}

// Bytes of one pixel of an image type (INT, FLOAT, DOUBLE); 0 for other types.
inline std::size_t PixelBytes(hux_type type) {
  switch (type) {
    case HUX_TYPE_INT:
      return sizeof(int);
    case HUX_TYPE_FLOAT:
      return sizeof(float);
    case HUX_TYPE_DOUBLE:
      return sizeof(double);
    default:
      return 0;
  }
}

}  // namespace detail
}  // namespace vyx

#endif
