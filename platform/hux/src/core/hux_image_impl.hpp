// Internal layout of images and masks, and the pixel-type helpers shared by the image units.
#ifndef HUX_IMAGE_IMPL_HPP
#define HUX_IMAGE_IMPL_HPP

#include <hux/hux_error.h>
#include <hux/hux_image.h>
#include <hux/hux_mask.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

struct hux_mask {
  hux_size nx = 0;
  hux_size ny = 0;
  std::vector<hux_binary> data;
};

struct hux_image {
  hux_size nx = 0;
  hux_size ny = 0;
  hux_type type = HUX_TYPE_INVALID;
  void* pixels = nullptr;
  bool ownsPixels = false;
  hux_mask* bpm = nullptr;  // rejected pixels; null while none was ever marked
};

namespace hux::core {

inline bool isPixelType(hux_type type) {
  return type == HUX_TYPE_INT || type == HUX_TYPE_FLOAT || type == HUX_TYPE_DOUBLE;
}

inline size_t pixelBytes(hux_type type) {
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

// Number of pixels of an nx x ny image, or -1 when a size is below 1 or the product exceeds
// HUX_IMAGE_MAX_PIXELS (checked without overflow).
inline hux_size pixelCount(hux_size nx, hux_size ny) {
  if (nx < 1 || ny < 1 || nx > HUX_IMAGE_MAX_PIXELS || ny > HUX_IMAGE_MAX_PIXELS / nx) {
    return -1;
  }
  return nx * ny;
}

inline hux_size pixelCount(const hux_image* image) { return image->nx * image->ny; }

// Calls work(T{}) with T the C type of the pixel type (int, float or double).
template <typename Work>
decltype(auto) withPixelType(hux_type type, Work&& work) {
  switch (type) {
    case HUX_TYPE_INT:
      return work(int{});
    case HUX_TYPE_FLOAT:
      return work(float{});
    default:
      return work(double{});
  }
}

template <typename T>
T* pixelsOf(hux_image* image) {
  return static_cast<T*>(image->pixels);
}

template <typename T>
const T* pixelsOf(const hux_image* image) {
  return static_cast<const T*>(image->pixels);
}

// double to pixel type: integers are truncated toward zero and saturated, NaN gives 0.
template <typename T>
T toPixelTruncated(double value) {
  if constexpr (std::is_integral_v<T>) {
    if (std::isnan(value)) {
      return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<T>::min())) {
      return std::numeric_limits<T>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<T>::max())) {
      return std::numeric_limits<T>::max();
    }
    return static_cast<T>(value);
  } else {
    return static_cast<T>(value);
  }
}

// double to pixel type: integers are rounded to nearest (halves away from zero) and saturated.
template <typename T>
T toPixelRounded(double value) {
  if constexpr (std::is_integral_v<T>) {
    return toPixelTruncated<T>(std::round(value));
  } else {
    return static_cast<T>(value);
  }
}

// New image record with the given buffer; null (error recorded) when out of memory.
hux_image* newImageRecord(hux_size nx, hux_size ny, hux_type type, void* pixels, bool owns);
// New owned image without initialising its pixels (for callers that fill every pixel).
hux_image* newImageUninitialised(hux_size nx, hux_size ny, hux_type type);
// Mask of the image, made on first use; null when out of memory.
hux_mask* maskOf(hux_image* image);
// Validates an image argument; records the error under where.
bool checkImage(const hux_image* image, const char* where);

}  // namespace hux::core

#endif
