#ifndef VYX_IMAGELIBS_SAMPLE_TYPES_H
#define VYX_IMAGELIBS_SAMPLE_TYPES_H

#include <hux/hux_types.h>

#include <cstdint>

namespace vyx {
namespace detail {

// What a sample data type (DataType) becomes in an image.
struct SampleTypeInfo {
  std::uint32_t data_type;
  std::uint32_t element_width;  // bytes of one element
  hux_type image_type;
  std::int32_t bits_per_pixel;  // BITPIX of the header built from metadata
  const char* log_text;
};

// Null for a data type outside the seven known ones.
const SampleTypeInfo* SampleType(std::uint32_t data_type);

// Element index of data (element_width bytes each, host order) as double; the caller keeps index
// within the buffer.
double ElementAsDouble(const std::uint8_t* data, std::int64_t index, std::uint32_t data_type);

// Reverses the bytes of the first count elements of element_width bytes, never beyond size bytes.
void SwapElements(std::uint8_t* data, std::size_t size, std::uint32_t element_width, std::int64_t count);

// An array element as a 16-bit pixel: truncated to a 32-bit integer, then to 16 bits; a value that
// is not finite or lies outside the 32-bit range gives 0.
std::int16_t ElementToPixel16(double element);

}  // namespace detail
}  // namespace vyx

#endif
