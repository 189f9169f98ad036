// Sample elements written straight into image memory, converted to the pixel type.
#include "SampleImage.h"

#include <hux/hux.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "ImageLimits.h"
#include "RowParallel.h"
#include "SampleTypes.h"
#include "vyx/MetaData.pb.h"
#include "vyx/StreamedStores.h"

namespace vyx {
namespace detail {

namespace {

// Elements [from, to) of a row of In elements, each cast to Out.
template <typename In, typename Out>
void convertElements(Out* out, const std::uint8_t* in, std::int64_t from, std::int64_t to) {
  // The memcpy lets the input start at any address, whereas reading through an In pointer would
  // need the alignment of In.
  for (std::int64_t i = from; i < to; ++i) {
    In value;
    std::memcpy(&value, in + static_cast<std::size_t>(i) * sizeof(In), sizeof(In));
    out[i] = static_cast<Out>(value);
  }
}

// One row of width In elements, each cast to Out.
template <typename In, typename Out>
void convertRow(Out* out, const std::uint8_t* in, std::int64_t width) {
  // Where element and pixel type are the same, no value changes and the row is copied as bytes.
  // Both branches are compiled for each pair of types, so both must stay valid for all of them.
  if (std::is_same<In, Out>::value) {
    CopyStreamed(out, in, static_cast<std::size_t>(width) * sizeof(In));
  } else {
    convertElements<In>(out, in, 0, width);
  }
}

#if VYX_STREAMED_STORES
// Unsigned 16-bit elements to float (exact), eight at a time, with streamed stores: the image is
// far larger than the caches and is read later.
template <>
void convertRow<std::uint16_t, float>(float* out, const std::uint8_t* in, std::int64_t width) {
  std::int64_t i = 0;
  // _mm_stream_ps needs an address that is a multiple of 16, so the floats before that boundary
  // are converted one by one. An address 4 bytes past a boundary gives (16 - 4) % 16 / 4 = 3
  // floats; an aligned one gives 0 through the outer remainder. A short row may end within the
  // head.
  const std::int64_t head = std::min<std::int64_t>(width, (16 - reinterpret_cast<std::uintptr_t>(out) % 16) % 16 / 4);
  convertElements<std::uint16_t>(out, in, 0, head);
  const __m128i zero = _mm_setzero_si128();
  for (i = head; i + 8 <= width; i += 8) {
    // Only the output is aligned by the head; the input may start anywhere, hence the unaligned
    // load.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * i));
    // Interleaving with zero widens each element to a non-negative 32-bit integer, so the signed
    // conversion gives 65535.0 for 65535 and not -1.0. The low half holds elements 0 to 3, the
    // high half 4 to 7.
    _mm_stream_ps(out + i, _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
    _mm_stream_ps(out + i + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)));
  }
  // At most seven elements are left, too few for another round of eight.
  convertElements<std::uint16_t>(out, in, i, width);
  // Streamed stores are weakly ordered. The fence puts them before any later store, so a thread
  // that learns that this one has finished also sees its pixels.
  _mm_sfence();
}
#endif

// height rows of width In elements from data, each cast to Out, to rows target_width apart.
template <typename In, typename Out>
void convertRows(Out* target, std::int64_t target_width, const std::uint8_t* data, std::int64_t width,
                 std::int64_t height) {
  // Blocks cover different target rows, so the threads never write the same pixel. Data rows are
  // packed width apart but target rows target_width apart: with 100 and 300, row 2 is read from
  // element 200 and written 600 pixels after the window start.
  ForEachRowBlock(height, width, [&](std::int64_t first, std::int64_t end) {
    for (std::int64_t row = first; row < end; ++row) {
      convertRow<In>(target + row * target_width, data + static_cast<std::size_t>(row * width) * sizeof(In), width);
    }
  });
}

// Converts into the pixels of an image of Out pixels, from element offset on.
using Writer = void (*)(void* pixels, std::int64_t offset, std::int64_t target_width, const std::uint8_t* data,
                        std::int64_t width, std::int64_t height);

// Gives every pair of types the one signature of Writer. The cast from void is unchecked, so
// pixels must really hold Out values; WriteSampleWindow compares the types beforehand.
template <typename In, typename Out>
void convertInto(void* pixels, std::int64_t offset, std::int64_t target_width, const std::uint8_t* data,
                 std::int64_t width, std::int64_t height) {
  convertRows<In>(static_cast<Out*>(pixels) + offset, target_width, data, width, height);
}

// The writer of a known data type; the pixel type is the one SampleType gives.
Writer writerFor(std::uint32_t data_type) {
  // These pairs must agree with the image types in the table behind SampleType. The default treats
  // any other value as UINT32, so callers must have refused unknown types already. A double holds
  // every unsigned 32-bit value exactly, which int and float do not.
  switch (data_type) {
    case UINT8:
      return convertInto<std::uint8_t, int>;
    case SINT16:
      return convertInto<std::int16_t, int>;
    case SINT32:
      return convertInto<std::int32_t, int>;
    case FLOAT32:
      return convertInto<float, float>;
    case UINT16:
      return convertInto<std::uint16_t, float>;
    case FLOAT64:
      return convertInto<double, double>;
    default:
      return convertInto<std::uint32_t, double>;  // UINT32
  }
}

// The window counts from 1 and must lie within the image, as nothing is checked here. With x = 3,
// y = 2 and an image 10 wide, the first mark cleared has index 12.
void clearMarks(hux_image* image, std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
  if (hux_image_get_bpm_const(image) == nullptr) return;
  hux_binary* marks = hux_mask_get_data(hux_image_get_bpm(image));
  const std::int64_t image_width = hux_image_get_size_x(image);
  for (std::int64_t row = 0; row < height; ++row) {
    // memset counts bytes, so this relies on a mark taking one byte.
    std::memset(marks + (y - 1 + row) * image_width + (x - 1), HUX_BINARY_0, static_cast<std::size_t>(width));
  }
}

}  // namespace

bool CanRefill(const hux_image* image, std::int64_t width, std::int64_t height, hux_type type) {
  // The null test must stay first, because the other tests pass image on to the library.
  return image != nullptr && hux_image_owns_buffer(image) && hux_image_get_type(image) == type &&
         hux_image_get_size_x(image) == width && hux_image_get_size_y(image) == height &&
         hux_image_get_bpm_const(image) == nullptr;
}

bool WriteSampleWindow(hux_image* target, std::int64_t x, std::int64_t y, const std::uint8_t* data,
                       std::uint32_t data_type, std::int64_t width, std::int64_t height) {
  const SampleTypeInfo* type = SampleType(data_type);
  const std::int64_t target_width = hux_image_get_size_x(target);
  const std::int64_t target_height = hux_image_get_size_y(target);
  // Must come before writerFor, which would take an unknown type for UINT32 and write pixels of a
  // size the image does not have.
  if (type == nullptr || hux_image_get_type(target) != type->image_type) {
    hux_error_set_message(__func__, HUX_ERROR_TYPE_MISMATCH, "data type %u for an image of type %d", data_type,
                          static_cast<int>(hux_image_get_type(target)));
    return false;
  }
  // Width is compared with the room left, so no sum of x and width can overflow: in a target 100
  // wide, x = 91 leaves room for 10 columns.
  if (x < 1 || y < 1 || width < 1 || height < 1 || width > target_width - x + 1 || height > target_height - y + 1) {
    hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE,
                          "%lld x %lld window at (%lld, %lld) exceeds %lld x %lld", static_cast<long long>(width),
                          static_cast<long long>(height), static_cast<long long>(x), static_cast<long long>(y),
                          static_cast<long long>(target_width), static_cast<long long>(target_height));
    return false;
  }
  // The length of data is not known here, so the caller must supply at least width x height
  // elements.
  writerFor(data_type)(hux_image_get_data(target), (y - 1) * target_width + (x - 1), target_width, data, width, height);
  clearMarks(target, x, y, width, height);
  return true;
}

void ClearImage(hux_image* image) {
  const std::int64_t width = hux_image_get_size_x(image);
  const std::int64_t height = hux_image_get_size_y(image);
  const std::size_t pixel_bytes = PixelBytes(hux_image_get_type(image));
  // An image whose pixel size is reported as 0 is left untouched, marks included.
  if (pixel_bytes == 0) return;
  unsigned char* pixels = static_cast<unsigned char*>(hux_image_get_data(image));
  const std::size_t row_bytes = static_cast<std::size_t>(width) * pixel_bytes;
  ForEachRowBlock(height, width, [&](std::int64_t first, std::int64_t end) {
    // Rows lie next to each other, so a block is cleared in one call. All bits zero reads as 0 in
    // the integer and floating-point pixel types alike.
    std::memset(pixels + static_cast<std::size_t>(first) * row_bytes, 0,
                static_cast<std::size_t>(end - first) * row_bytes);
  });
  clearMarks(image, 1, 1, width, height);
}

}  // namespace detail
}  // namespace vyx
