/*
 * Checks that the shape a sample's metadata claims fits the bytes that came with it, before pixels
 * or elements are read. Both shape functions return an empty string when the shape is usable and
 * otherwise a reason for a message. Sizes are compared by division, so a huge claimed shape cannot
 * wrap around and seem to fit.
 */
#include "vyx/simulator/SampleShape.h"

#include <climits>
#include <cstdint>

namespace vyx {
namespace simulator {

namespace {

// Largest dimension accepted: keeps every product below 2^64.
const uint64_t MAX_DIMENSION = 0x7fffffffu;

bool ParseDecimal(const std::string& text, uint64_t* value) {
  // Ten digits are enough for 2147483647 and cannot overflow 64 bits while being summed. Leading
  // zeros count towards the ten.
  if (text.empty() || text.size() > 10) return false;
  uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
  }
  if (result > MAX_DIMENSION) return false;
  *value = result;
  return true;
}

// Whether count elements of element_size bytes fit into data_bytes, without overflow.
bool FitsInto(uint64_t count, size_t element_size, size_t data_bytes) {
  // With 10 data bytes and 4-byte elements, 10 / 4 gives 2, so a count of 3 is refused.
  return element_size != 0 && count <= data_bytes / element_size;
}

}  // namespace

size_t ElementSize(uint32_t data_type) {
  // Indexed by the data type value; a value past the table gives 0, which callers treat as
  // unknown.
  static const size_t sizes[] = {1, 2, 4, 4, 8, 2, 4};
  return data_type < sizeof sizes / sizeof sizes[0] ? sizes[data_type] : 0;
}

std::string ImageShapeProblem(uint32_t bytes_per_pixel, uint32_t width, uint32_t height, uint32_t data_type,
                              size_t data_bytes) {
  const size_t element = ElementSize(data_type);
  if (element == 0) return "unknown data type " + std::to_string(data_type);
  if (bytes_per_pixel != element) {
    return std::to_string(bytes_per_pixel) + " bytes per pixel do not match data type " + std::to_string(data_type);
  }
  if (width == 0 || height == 0 || width > INT_MAX || height > INT_MAX) {
    return "image size " + std::to_string(width) + " x " + std::to_string(height) + " not usable";
  }
  // Widening before the multiplication matters: 65536 x 65536 would be 0 in 32 bits.
  if (!FitsInto(static_cast<uint64_t>(width) * height, element, data_bytes)) {
    return "image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels exceeds the " +
           std::to_string(data_bytes) + " data bytes";
  }
  return std::string();
}

std::string ArrayShapeProblem(const std::vector<std::string>& dimensions, const std::vector<uint64_t>& minimum,
                              size_t element_size, size_t data_bytes, std::vector<uint64_t>* sizes) {
  // Dimensions beyond the length of minimum are neither parsed nor counted.
  if (dimensions.size() < minimum.size()) {
    return std::to_string(dimensions.size()) + " array dimensions, " + std::to_string(minimum.size()) + " needed";
  }
  sizes->clear();
  uint64_t count = 1;
  for (size_t i = 0; i < minimum.size(); ++i) {
    uint64_t size = 0;
    if (!ParseDecimal(dimensions[i], &size)) {
      return "array dimension \"" + dimensions[i] + "\" is no decimal number";
    }
    if (size < minimum[i]) {
      return "array dimension " + std::to_string(size) + " below " + std::to_string(minimum[i]);
    }
    // The zero test guards the division, since a minimum of 0 lets a size of 0 through.
    if (size != 0 && count > UINT64_MAX / size) return "array too large";
    count *= size;
    if (!FitsInto(count, element_size, data_bytes)) {
      return "array exceeds the " + std::to_string(data_bytes) + " data bytes";
    }
    sizes->push_back(size);
  }
  return std::string();
}

}  // namespace simulator
}  // namespace vyx
