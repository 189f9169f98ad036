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

// Table index of a pixel value: truncated for int pixels, rounded for real ones; 0..65535 (not a
// number gives 0). Held in range before the conversion, without branches.
template <typename T>
std::uint32_t tableIndex(T value, double offset, double factor) {
  double scaled = (static_cast<double>(value) + offset) * factor;
  scaled = scaled > 0.0 ? scaled : 0.0;
  scaled = scaled < MAX_INDEX ? scaled : MAX_INDEX;
  if (!std::is_integral<T>::value) scaled += 0.5;
  return static_cast<std::uint32_t>(scaled);
}

template <typename T>
void render(const T* pixels, int64_t width, int64_t height, const scalingLut_t& lut, const std::uint32_t* colors,
            std::uint32_t* picture) {
  const double offset = lut.offset;
  const double factor = lut.factor;
  detail::ForEachRowBlock(height, width, [&](int64_t first, int64_t end) {
    for (int64_t row = first; row < end; ++row) {
      const T* source = pixels + (height - 1 - row) * width;
      std::uint32_t* target = picture + row * width;
      for (int64_t x = 0; x < width; ++x) target[x] = colors[tableIndex(source[x], offset, factor)];
    }
  });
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
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT: render(hux_image_get_data_int_const(image), width, height, lut, joined.get(), picture); break;
    case HUX_TYPE_FLOAT:
      render(hux_image_get_data_float_const(image), width, height, lut, joined.get(), picture);
      break;
    case HUX_TYPE_DOUBLE:
      render(hux_image_get_data_double_const(image), width, height, lut, joined.get(), picture);
      break;
    default: return false;
  }
  return true;
}

}  // namespace vyx
