// Typed read access to the pixels of an image window, with the image's rejection marks.
#ifndef HUX_DRS_VIEW_HPP
#define HUX_DRS_VIEW_HPP

#include <hux/hux_error.h>
#include <hux/hux_image.h>
#include <hux/hux_mask.h>

#include <cmath>
#include <type_traits>

namespace hux::drs {

// Inclusive window of pixel positions counted from 1.
struct Window {
  hux_size llx = 1;
  hux_size lly = 1;
  hux_size urx = 0;
  hux_size ury = 0;

  hux_size width() const { return urx - llx + 1; }
  hux_size height() const { return ury - lly + 1; }
  hux_size count() const { return width() * height(); }
};

inline Window wholeImage(const hux_image* image) {
  return Window{1, 1, hux_image_get_size_x(image), hux_image_get_size_y(image)};
}

inline bool isPixelType(hux_type type) {
  return type == HUX_TYPE_INT || type == HUX_TYPE_FLOAT || type == HUX_TYPE_DOUBLE;
}

// Checks that image is a usable image; records the error under where.
inline bool checkImage(const hux_image* image, const char* where) {
  if (image == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "image is null");
    return false;
  }
  if (!isPixelType(hux_image_get_type(image))) {
    hux_error_set_message(where, HUX_ERROR_INVALID_TYPE, "image type %d", hux_image_get_type(image));
    return false;
  }
  return true;
}

// Checks the image and that the window lies inside it.
inline bool checkWindow(const hux_image* image, const Window& window, const char* where) {
  if (!checkImage(image, where)) {
    return false;
  }
  const hux_size nx = hux_image_get_size_x(image);
  const hux_size ny = hux_image_get_size_y(image);
  if (window.llx < 1 || window.lly < 1 || window.urx > nx || window.ury > ny || window.llx > window.urx ||
      window.lly > window.ury) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE,
                          "window %lld,%lld..%lld,%lld outside the %lld x %lld image", window.llx, window.lly,
                          window.urx, window.ury, nx, ny);
    return false;
  }
  return true;
}

// Pixels of one image as type T with its rejection marks (null when none).
template <typename T>
struct PixelView {
  const T* pixels = nullptr;
  const hux_binary* rejected = nullptr;
  hux_size nx = 0;
  hux_size ny = 0;

  const T* row(hux_size y) const { return pixels + (y - 1) * nx; }
  const hux_binary* rejectedRow(hux_size y) const { return rejected != nullptr ? rejected + (y - 1) * nx : nullptr; }
};

template <typename T>
PixelView<T> viewOf(const hux_image* image) {
  const hux_mask* bpm = hux_image_get_bpm_const(image);
  return PixelView<T>{static_cast<const T*>(hux_image_get_data_const(image)),
                      bpm != nullptr ? hux_mask_get_data_const(bpm) : nullptr, hux_image_get_size_x(image),
                      hux_image_get_size_y(image)};
}

// Calls work(PixelView<T>) with T the pixel type of the (checked) image.
template <typename Work>
decltype(auto) withView(const hux_image* image, Work&& work) {
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT:
      return work(viewOf<int>(image));
    case HUX_TYPE_FLOAT:
      return work(viewOf<float>(image));
    default:
      return work(viewOf<double>(image));
  }
}

template <typename T>
bool isNan(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isnan(value);
  } else {
    return false;
  }
}

// Calls visit(x, y, value) for every pixel of rows y0..y1 (inclusive) of the window that is not
// rejected, row after row, x fastest.
template <typename T, typename Visit>
void forEachGood(const PixelView<T>& view, const Window& window, hux_size y0, hux_size y1, Visit&& visit) {
  for (hux_size y = y0; y <= y1; ++y) {
    const T* row = view.row(y);
    const hux_binary* rejected = view.rejectedRow(y);
    if (rejected == nullptr) {
      for (hux_size x = window.llx; x <= window.urx; ++x) {
        visit(x, y, row[x - 1]);
      }
    } else {
      for (hux_size x = window.llx; x <= window.urx; ++x) {
        if (rejected[x - 1] == HUX_BINARY_0) {
          visit(x, y, row[x - 1]);
        }
      }
    }
  }
}

// As forEachGood, also leaving out NaN and infinite values (the analysis functions' notion of a
// usable pixel).
template <typename T, typename Visit>
void forEachUsable(const PixelView<T>& view, const Window& window, hux_size y0, hux_size y1, Visit&& visit) {
  forEachGood(view, window, y0, y1, [&](hux_size x, hux_size y, T value) {
    if (std::isfinite(static_cast<double>(value))) {
      visit(x, y, value);
    }
  });
}

}  // namespace hux::drs

#endif
