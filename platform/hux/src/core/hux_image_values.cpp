// Whole-image value operations: type conversion, fill and threshold.
#include "hux_image_impl.hpp"
#include "hux_parallel.hpp"

#include <algorithm>

using namespace hux::core;

namespace {

// Turns blocks of rows into half-open ranges of pixel indices: rows 3 to 5 of an image 100 wide
// become 300 to 500. Blocks may run at the same time, so function should write only inside its
// range.
template <typename Function>
void forEachPixelRow(hux_image* image, Function&& function) {
  hux::detail::forEachRowBlock(image->ny, image->nx,
                               [&](hux_size first, hux_size end) { function(first * image->nx, end * image->nx); });
}

}  // namespace

extern "C" {

hux_image* hux_image_cast(const hux_image* image, hux_type type) {
  if (!checkImage(image, __func__)) {
    return nullptr;
  }
  if (!isPixelType(type)) {
    hux_error_set_message(__func__, HUX_ERROR_INVALID_TYPE, "pixel type %d", static_cast<int>(type));
    return nullptr;
  }
  hux_image* result = newImageUninitialised(image->nx, image->ny, type);
  if (result == nullptr) {
    return nullptr;
  }
  withPixelType(type, [&](auto r) {
    withPixelType(image->type, [&](auto s) {
      using R = decltype(r);
      R* target = pixelsOf<R>(result);
      const auto* source = pixelsOf<decltype(s)>(image);
      forEachPixelRow(result, [&](hux_size first, hux_size end) {
        for (hux_size i = first; i < end; ++i) {
          // Each pixel goes through double, which holds int and float values exactly, so one
          // rounding function serves every pair of types.
          target[i] = toPixelRounded<R>(static_cast<double>(source[i]));
        }
      });
    });
  });
  if (image->bpm != nullptr) {
    // The result gets its own copy of the mask, so the two images can be changed or deleted
    // independently. If the copy fails, the finished pixels are given up too.
    result->bpm = hux_mask_duplicate(image->bpm);
    if (result->bpm == nullptr) {
      hux_image_delete(result);
      return nullptr;
    }
  }
  return result;
}

hux_error_code hux_image_fill(hux_image* image, double value) {
  if (!checkImage(image, __func__)) {
    return hux_error_get_code();
  }
  withPixelType(image->type, [&](auto t) {
    using T = decltype(t);
    T* pixels = pixelsOf<T>(image);
    // Converted once, outside the row loop, since every pixel gets the same value.
    const T pixel = toPixelTruncated<T>(value);
    forEachPixelRow(image, [&](hux_size first, hux_size end) { std::fill(pixels + first, pixels + end, pixel); });
  });
  // The old marks described pixels that are now overwritten, so they are dropped.
  return hux_image_accept_all(image);
}

hux_error_code hux_image_threshold(hux_image* image, double lo_cut, double hi_cut, double assign_lo_cut,
                                   double assign_hi_cut) {
  if (!checkImage(image, __func__)) {
    return hux_error_get_code();
  }
  // Equal cuts are allowed; pixels exactly at a cut keep their value.
  if (lo_cut > hi_cut) {
    return hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "lower cut %g above upper cut %g", lo_cut, hi_cut);
  }
  withPixelType(image->type, [&](auto t) {
    using T = decltype(t);
    T* pixels = pixelsOf<T>(image);
    const T low = toPixelTruncated<T>(assign_lo_cut);
    const T high = toPixelTruncated<T>(assign_hi_cut);
    forEachPixelRow(image, [&](hux_size first, hux_size end) {
      for (hux_size i = first; i < end; ++i) {
        const double value = static_cast<double>(pixels[i]);
        // A pixel is replaced at most once: with cuts 0 and 10 and assign_lo_cut 50, a pixel of -3
        // becomes 50 and is not tested against the upper cut. NaN pixels fail both comparisons and
        // stay, and the mask is not consulted.
        if (value < lo_cut) {
          pixels[i] = low;
        } else if (value > hi_cut) {
          pixels[i] = high;
        }
      }
    });
  });
  return HUX_ERROR_NONE;
}

}  // extern "C"
