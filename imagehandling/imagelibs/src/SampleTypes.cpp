/*
 * Ties each known sample data type to its element width, pixel type and header value in one
 * constant table, and works on raw sample bytes according to type or width. Elements are read and
 * written through memcpy, so buffers need no alignment. ElementAsDouble expects host order, so
 * data in the other byte order must pass through SwapElements first, and only once, since a second
 * pass undoes it.
 */
#include "SampleTypes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vyx/MetaData.pb.h"

namespace vyx {
namespace detail {

namespace {

// bits_per_pixel follows the FITS convention of negative values for floating point. The UINT16
// entry therefore has -32 although its elements take 2 bytes, because its pixels are floats.
const SampleTypeInfo SAMPLE_TYPES[] = {
    {UINT8, 1, HUX_TYPE_INT, 8, "Create HUX image from sample data (1 byte/pixel unsigned integer)"},
    {SINT16, 2, HUX_TYPE_INT, 16, "Create HUX image from sample data (2 byte/pixel signed integer)"},
    {SINT32, 4, HUX_TYPE_INT, 32, "Create HUX image from sample data (4 byte/pixel signed integer)"},
    {FLOAT32, 4, HUX_TYPE_FLOAT, -32, "Create HUX image from sample data (4 byte/pixel float)"},
    {FLOAT64, 8, HUX_TYPE_DOUBLE, -64, "Create HUX image from sample data (8 byte/pixel double)"},
    {UINT16, 2, HUX_TYPE_FLOAT, -32, "Create HUX image from sample data (2 byte/pixel unsigned integer)"},
    {UINT32, 4, HUX_TYPE_DOUBLE, -64, "Create HUX image from sample data (4 byte/pixel unsigned integer)"},
};

// A double represents every value of the types used here exactly, so nothing is rounded.
template <typename T>
double read(const std::uint8_t* data, std::int64_t index) {
  T value;
  std::memcpy(&value, data + static_cast<std::size_t>(index) * sizeof(T), sizeof(T));
  return static_cast<double>(value);
}

template <typename T, T (*Swap)(T)>
void swapAll(std::uint8_t* data, std::size_t elements) {
  for (std::size_t i = 0; i < elements; ++i) {
    T value;
    std::memcpy(&value, data + i * sizeof(T), sizeof(T));
    value = Swap(value);
    std::memcpy(data + i * sizeof(T), &value, sizeof(T));
  }
}

std::uint16_t swap16(std::uint16_t value) { return __builtin_bswap16(value); }
std::uint32_t swap32(std::uint32_t value) { return __builtin_bswap32(value); }
std::uint64_t swap64(std::uint64_t value) { return __builtin_bswap64(value); }

}  // namespace

const SampleTypeInfo* SampleType(std::uint32_t data_type) {
  for (const SampleTypeInfo& info : SAMPLE_TYPES) {
    // The pointer refers to the constant table, so it stays valid and must not be freed.
    if (info.data_type == data_type) return &info;
  }
  return nullptr;
}

double ElementAsDouble(const std::uint8_t* data, std::int64_t index, std::uint32_t data_type) {
  switch (data_type) {
    case UINT8:
      return read<std::uint8_t>(data, index);
    case SINT16:
      return read<std::int16_t>(data, index);
    case SINT32:
      return read<std::int32_t>(data, index);
    case FLOAT32:
      return read<float>(data, index);
    case FLOAT64:
      return read<double>(data, index);
    case UINT16:
      return read<std::uint16_t>(data, index);
    case UINT32:
      return read<std::uint32_t>(data, index);
    default:
      return 0.0;
  }
}

void SwapElements(std::uint8_t* data, std::size_t size, std::uint32_t element_width, std::int64_t count) {
  // Single bytes have no order to reverse, and a width of 0 would divide by zero below.
  if (element_width < 2 || count <= 0) return;
  // With 10 elements of width 4 asked for in 18 bytes, only 4 are swapped and the last 2 bytes
  // stay as they are.
  const std::size_t elements = std::min(static_cast<std::size_t>(count), size / element_width);
  switch (element_width) {
    case 2:
      swapAll<std::uint16_t, swap16>(data, elements);
      break;
    case 4:
      swapAll<std::uint32_t, swap32>(data, elements);
      break;
    case 8:
      swapAll<std::uint64_t, swap64>(data, elements);
      break;
    default:
      // Widths without a swap instruction, such as 3, are reversed byte by byte.
      for (std::size_t i = 0; i < elements; ++i) {
        std::reverse(data + i * element_width, data + (i + 1) * element_width);
      }
  }
}

std::int16_t ElementToPixel16(double element) {
  // The open limits lie one beyond the 32-bit range, so -2147483648.5 still passes and truncates
  // to the lowest integer. NaN fails both comparisons and is caught by the negation.
  if (!(element > -2147483649.0 && element < 2147483648.0)) return 0;
  // The second cast keeps the low 16 bits: 70000.9 becomes 70000 and then 4464.
  return static_cast<std::int16_t>(static_cast<std::int32_t>(element));
}

}  // namespace detail
}  // namespace vyx
