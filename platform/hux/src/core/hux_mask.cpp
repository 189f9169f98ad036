// Binary masks.
#include "hux_object_util.hpp"
#include "hux_image_impl.hpp"

#include <algorithm>
#include <new>

using namespace hux::core;

namespace {

// Holds two-dimensional masks with one hux_binary per element, stored row after row, behind a C
// interface. Coordinates count from 1, and maskIndex checks them and turns them into an offset for
// the single-element calls. A failure is recorded under the name of the public function that was
// called, and the caller sees null, -1, 0 or an error code. AND and OR go through combine, which
// overwrites the first mask and leaves the second as it was.
bool checkMask(const hux_mask* mask, const char* where) { return checkInput(mask, "mask", where); }

// x runs fastest: on a 3 x 2 mask, (2, 2) gives (2 - 1) * 3 + (2 - 1) = 4. A result of -1 means
// the error is already recorded, so callers just test the sign.
hux_size maskIndex(const hux_mask* mask, hux_size x, hux_size y, const char* where) {
  if (!checkMask(mask, where)) {
    return -1;
  }
  if (x < 1 || y < 1 || x > mask->nx || y > mask->ny) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "element (%lld, %lld) of a %lld x %lld mask", x, y,
                          mask->nx, mask->ny);
    return -1;
  }
  return (y - 1) * mask->nx + (x - 1);
}

template <typename Combine>
hux_error_code combine(hux_mask* mask1, const hux_mask* mask2, Combine op, const char* where) {
  if (!checkMask(mask1, where) || !checkMask(mask2, where)) {
    return hux_error_get_code();
  }
  // The transform below takes its length from mask1 alone, so a smaller mask2 would be read past
  // its end. Both sides are compared, since 2 x 3 and 3 x 2 have equal counts but different
  // layouts.
  if (mask1->nx != mask2->nx || mask1->ny != mask2->ny) {
    return hux_error_set_message(where, HUX_ERROR_INCOMPATIBLE_INPUT, "masks of different sizes");
  }
  std::transform(mask1->data.begin(), mask1->data.end(), mask2->data.begin(), mask1->data.begin(), op);
  return HUX_ERROR_NONE;
}

}  // namespace

extern "C" {

hux_mask* hux_mask_new(hux_size nx, hux_size ny) {
  const hux_size count = pixelCount(nx, ny);
  // A negative count is how pixelCount refuses a size; it must be caught before the cast to size_t
  // below.
  if (count < 0) {
    hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "size %lld x %lld", nx, ny);
    return nullptr;
  }
  try {
    hux_mask* mask = new hux_mask;
    mask->nx = nx;
    mask->ny = ny;
    try {
      // This allocation can fail after the mask itself exists, so the inner handler frees the mask
      // and passes the exception to the outer one.
      mask->data.assign(static_cast<size_t>(count), HUX_BINARY_0);
    } catch (...) {
      delete mask;
      throw;
    }
    return mask;
  } catch (const std::bad_alloc&) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, "%lld x %lld mask", nx, ny);
    return nullptr;
  }
}

hux_mask* hux_mask_duplicate(const hux_mask* mask) { return copyObject(mask, "mask", __func__); }

void hux_mask_delete(hux_mask* mask) { delete mask; }

hux_size hux_mask_get_size_x(const hux_mask* mask) { return checkMask(mask, __func__) ? mask->nx : -1; }

hux_size hux_mask_get_size_y(const hux_mask* mask) { return checkMask(mask, __func__) ? mask->ny : -1; }

hux_binary* hux_mask_get_data(hux_mask* mask) { return checkMask(mask, __func__) ? mask->data.data() : nullptr; }

const hux_binary* hux_mask_get_data_const(const hux_mask* mask) {
  return checkMask(mask, __func__) ? mask->data.data() : nullptr;
}

hux_binary hux_mask_get(const hux_mask* mask, hux_size x, hux_size y) {
  const hux_size index = maskIndex(mask, x, y, __func__);
  // A failed access returns the same value as a cleared element; the recorded error tells them
  // apart.
  return index < 0 ? static_cast<hux_binary>(HUX_BINARY_0) : mask->data[static_cast<size_t>(index)];
}

hux_error_code hux_mask_set(hux_mask* mask, hux_size x, hux_size y, hux_binary value) {
  const hux_size index = maskIndex(mask, x, y, __func__);
  if (index < 0) {
    return hux_error_get_code();
  }
  // Stores 0 or 1 only, so a value of 7 becomes 1.
  mask->data[static_cast<size_t>(index)] = value != HUX_BINARY_0 ? HUX_BINARY_1 : HUX_BINARY_0;
  return HUX_ERROR_NONE;
}

hux_error_code hux_mask_not(hux_mask* mask) {
  if (!checkMask(mask, __func__)) {
    return hux_error_get_code();
  }
  for (hux_binary& element : mask->data) {
    element = element != HUX_BINARY_0 ? HUX_BINARY_0 : HUX_BINARY_1;
  }
  return HUX_ERROR_NONE;
}

hux_error_code hux_mask_and(hux_mask* mask1, const hux_mask* mask2) {
  return combine(
      mask1, mask2, [](hux_binary a, hux_binary b) -> hux_binary { return (a && b) ? 1 : 0; }, __func__);
}

hux_error_code hux_mask_or(hux_mask* mask1, const hux_mask* mask2) {
  return combine(
      mask1, mask2, [](hux_binary a, hux_binary b) -> hux_binary { return (a || b) ? 1 : 0; }, __func__);
}

// Counts non-zero elements rather than summing, so other values written through hux_mask_get_data
// still count once.
hux_size hux_mask_count(const hux_mask* mask) {
  if (!checkMask(mask, __func__)) {
    return -1;
  }
  return static_cast<hux_size>(
      std::count_if(mask->data.begin(), mask->data.end(), [](hux_binary b) { return b != HUX_BINARY_0; }));
}

}  // extern "C"
