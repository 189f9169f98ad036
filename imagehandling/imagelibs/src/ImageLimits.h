#ifndef VYX_IMAGELIBS_IMAGE_LIMITS_H
#define VYX_IMAGELIBS_IMAGE_LIMITS_H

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

}  // namespace detail
}  // namespace vyx

#endif
