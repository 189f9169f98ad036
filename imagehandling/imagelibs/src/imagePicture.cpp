// Scaling table and colour map applied to a whole image in one row-parallel pass.
#include "vyx/imagePicture.h"

#include <hux/hux_image.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>

#include "RowParallel.h"

namespace vyx {

namespace {

const double MAX_INDEX = 65535.0;

// Held within 0..limit; not a number gives 0.
template <typename R>
R limited(R value, R limit) {
  value = value > R(0) ? value : R(0);
  return value < limit ? value : limit;
}

// Rounded to the nearest integer, halves away from zero, for 0 <= value <= 65535. value - whole
// is exact here, where value + 0.5 may round up (0.49999999999999994 + 0.5 gives 1.0).
std::uint32_t roundedIndex(double value) {
  const std::uint32_t whole = static_cast<std::uint32_t>(value);
  return whole + (value - static_cast<double>(whole) >= 0.5 ? 1u : 0u);
}

// Table index of a pixel value, 0..65535 (not a number gives 0): (v + offset) x factor in double
// precision, truncated for int pixels, rounded for double pixels, and for float pixels narrowed to
// single precision before it is rounded.
std::uint32_t tableIndex(std::int32_t value, double offset, double factor) {
  return static_cast<std::uint32_t>(limited((static_cast<double>(value) + offset) * factor, MAX_INDEX));
}

std::uint32_t tableIndex(float value, double offset, double factor) {
  const float scaled = static_cast<float>((static_cast<double>(value) + offset) * factor);
  return roundedIndex(limited(scaled, float(MAX_INDEX)));
}

std::uint32_t tableIndex(double value, double offset, double factor) {
  return roundedIndex(limited((offset + value) * factor, MAX_INDEX));
}

// Ramp index of a pixel value, 0..255; not a number gives 0.
template <typename T>
std::uint32_t rampIndex(T value, double min, double range) {
  double index = (static_cast<double>(value) - min) / range * 255.0;
  if (std::is_same<T, float>::value) index = static_cast<float>(index);
  index = index > 0.0 ? index : 0.0;
  index = index < 255.0 ? index : 255.0;
  return static_cast<std::uint32_t>(index);
}

// Picture row r from image row height - 1 - r, each pixel through indexOf into colors.
template <typename T, typename IndexOf>
void render(const T* pixels, int64_t width, int64_t height, IndexOf indexOf, const std::uint32_t* colors,
            std::uint32_t* picture) {
  detail::ForEachRowBlock(height, width, [&](int64_t first, int64_t end) {
    for (int64_t row = first; row < end; ++row) {
      const T* source = pixels + (height - 1 - row) * width;
      std::uint32_t* target = picture + row * width;
      for (int64_t x = 0; x < width; ++x) target[x] = colors[indexOf(source[x])];
    }
  });
}

// Calls renderTyped with the image's pixels of its own type; false for another type.
template <typename RenderTyped>
bool withPixels(const hux_image* image, RenderTyped renderTyped) {
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT:
      renderTyped(hux_image_get_data_int_const(image));
      return true;
    case HUX_TYPE_FLOAT:
      renderTyped(hux_image_get_data_float_const(image));
      return true;
    case HUX_TYPE_DOUBLE:
      renderTyped(hux_image_get_data_double_const(image));
      return true;
    default:
      return false;
  }
}

}  // namespace

bool RenderScaledPicture(const hux_image* image, const scalingLut_t& lut, const colorMapARGB_t& colors,
                         std::uint32_t* picture) {
  const int64_t width = hux_image_get_size_x(image);
  const int64_t height = hux_image_get_size_y(image);
  if (picture == nullptr || width < 1 || height < 1) return false;
  // The table and the colour map joined: one look-up per pixel (256 KiB, stays in cache).
  std::unique_ptr<std::uint32_t[]> joined(new std::uint32_t[lut.lut.size()]);
  for (std::size_t i = 0; i < lut.lut.size(); ++i) joined[i] = colors[std::min<std::uint32_t>(lut.lut[i], 255)];
  const double offset = lut.offset;
  const double factor = lut.factor;
  return withPixels(image, [&](const auto* pixels) {
    using T = std::remove_cv_t<std::remove_pointer_t<decltype(pixels)>>;
    const auto indexOf = [offset, factor](T v) { return tableIndex(v, offset, factor); };
    render(pixels, width, height, indexOf, joined.get(), picture);
  });
}

bool RenderRampPicture(const hux_image* image, double min, double max, const colorMapARGB_t& ramp,
                       std::uint32_t* picture) {
  const int64_t width = hux_image_get_size_x(image);
  const int64_t height = hux_image_get_size_y(image);
  if (picture == nullptr || width < 1 || height < 1) return false;
  const double range = max - min;
  const bool flat = !(range > 0.0);
  return withPixels(image, [&](const auto* pixels) {
    using T = std::remove_cv_t<std::remove_pointer_t<decltype(pixels)>>;
    if (flat) {
      render(
          pixels, width, height, [](T) { return 0u; }, ramp.data(), picture);
    } else {
      render(
          pixels, width, height, [min, range](T v) { return rampIndex(v, min, range); }, ramp.data(), picture);
    }
  });
}

}  // namespace vyx
