// Scaling table and colour map, or a grey ramp, applied to a whole image in one row-parallel pass.
#include "vyx/imagePicture.h"

#include <hux/hux_image.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "PictureIndex.h"
#include "RowParallel.h"

namespace vyx {

namespace {

// One picture row: target[x] = colors[indexOf(source[x])]. With SSE2 four pixels at a time, written
// with streaming stores: the picture is far larger than the caches and is not read back here, so
// its lines are not fetched before they are overwritten. indexOf is a copy, so that its constants
// stay in registers across the stores.
template <typename T, typename IndexOf>
void renderRow(const T* source, std::uint32_t* target, int64_t width, IndexOf indexOf, const std::uint32_t* colors) {
  int64_t x = 0;
#if VYX_PICTURE_SSE2
  for (; x < width && reinterpret_cast<std::uintptr_t>(target + x) % 16 != 0; ++x) {
    target[x] = colors[indexOf(source[x])];
  }
  for (; x + 4 <= width; x += 4) {
    const __m128i index = indexOf.four(source + x);  // indices fit in 16 bits
    const __m128i colours =
        _mm_setr_epi32(int(colors[_mm_extract_epi16(index, 0)]), int(colors[_mm_extract_epi16(index, 2)]),
                       int(colors[_mm_extract_epi16(index, 4)]), int(colors[_mm_extract_epi16(index, 6)]));
    _mm_stream_si128(reinterpret_cast<__m128i*>(target + x), colours);
  }
#endif
  for (; x < width; ++x) target[x] = colors[indexOf(source[x])];
}

// Picture row r from image row height - 1 - r.
template <typename T, typename IndexOf>
void render(const T* pixels, int64_t width, int64_t height, const IndexOf& indexOf, const std::uint32_t* colors,
            std::uint32_t* picture) {
  detail::ForEachRowBlock(height, width, [&](int64_t first, int64_t end) {
    for (int64_t row = first; row < end; ++row) {
      renderRow(pixels + (height - 1 - row) * width, picture + row * width, width, indexOf, colors);
    }
#if VYX_PICTURE_SSE2
    _mm_sfence();  // the streamed rows are complete before the block counts as done
#endif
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

template <typename T>
using Pixel = std::remove_cv_t<std::remove_pointer_t<T>>;

}  // namespace

bool RenderScaledPicture(const hux_image* image, const scalingLut_t& lut, const colorMapARGB_t& colors,
                         std::uint32_t* picture) {
  const int64_t width = hux_image_get_size_x(image);
  const int64_t height = hux_image_get_size_y(image);
  if (picture == nullptr || width < 1 || height < 1) return false;
  // The table and the colour map joined: one look-up per pixel (256 KiB, stays in cache).
  std::unique_ptr<std::uint32_t[]> joined(new std::uint32_t[lut.lut.size()]);
  for (std::size_t i = 0; i < lut.lut.size(); ++i) joined[i] = colors[std::min<std::uint32_t>(lut.lut[i], 255)];
  return withPixels(image, [&](const auto* pixels) {
    const detail::TableIndexOf<Pixel<decltype(pixels)>> indexOf{lut.offset, lut.factor};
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
    if (flat) {
      detail::ForEachRowBlock(height, width, [&](int64_t first, int64_t end) {
        std::fill(picture + first * width, picture + end * width, ramp[0]);
      });
    } else {
      render(pixels, width, height, detail::RampIndexOf<Pixel<decltype(pixels)>>{min, range}, ramp.data(), picture);
    }
  });
}

int RenderingThreads(int64_t width, int64_t height) { return int(detail::RowBlockThreads(height, width)); }

}  // namespace vyx
