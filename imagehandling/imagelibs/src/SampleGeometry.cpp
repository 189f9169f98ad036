/*
 * Checks the metadata of a decoded sample against its data buffer and turns it into element counts
 * that later code can index with, or into an error text. Each check for an image, a cube or an
 * array first settles the data type and element width through checkElements, then adds the limits
 * of its own kind of sample. Sizes are widened to 64 bits before they are multiplied, and buffer
 * limits are tested by dividing. The array check also relies on SplitDimensions and ParseCount to
 * read its dimension text.
 */
#include "SampleGeometry.h"

#include <limits>

#include "ImageLimits.h"
#include "SampleTypes.h"
#include "vyx/VyxEncDecBinaryxD.h"
#include "vyx/VyxEncDecImage2D.h"
#include "vyx/VyxEncDecImage3D.h"

namespace vyx {
namespace detail {

namespace {

// Starts from a fresh geometry, so valid stays false and nothing gathered before the failure
// reaches the caller.
SampleGeometry fail(const std::string& error) {
  SampleGeometry geometry;
  geometry.error = error;
  return geometry;
}

// The data type must be known and bytes_per_pixel its element width.
SampleGeometry checkElements(const VyxEncDec& decoder) {
  const SampleTypeInfo* type = SampleType(decoder.get_data_type());
  if (type == nullptr) return fail("unknown data type " + std::to_string(decoder.get_data_type()));
  // The pixel conversion takes its element size from the data type alone, so a differing
  // bytes_per_pixel would make the buffer checks count in another unit than the reads.
  if (decoder.get_bytes_per_pixel() != type->element_width) {
    return fail("bytes per pixel " + std::to_string(decoder.get_bytes_per_pixel()) + " do not match data type " +
                std::to_string(decoder.get_data_type()));
  }
  SampleGeometry geometry;
  geometry.valid = true;
  geometry.element_width = type->element_width;
  return geometry;
}

std::string sizeText(std::uint64_t width, std::uint64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// elements of width bytes within size bytes.
bool fitsBuffer(std::int64_t elements, std::uint32_t width, std::size_t size) {
  // Dividing size avoids the overflow that elements * width could have. The quotient rounds down,
  // so a partial element at the end does not count: 7 bytes of width 2 hold 3 elements.
  return static_cast<std::uint64_t>(elements) <= size / width;
}

}  // namespace

SampleGeometry CheckImage2D(const VyxEncDecImage2D& decoder, std::size_t data_size) {
  SampleGeometry geometry = checkElements(decoder);
  if (!geometry.valid) return geometry;
  const std::uint64_t w = decoder.get_number_pixels_x();
  const std::uint64_t h = decoder.get_number_pixels_y();
  const std::uint64_t chunks_x = decoder.get_number_chunks_x();
  const std::uint64_t chunks_y = decoder.get_number_chunks_y();
  if (w == 0 || h == 0) return fail("image of " + sizeText(w, h) + " pixels");
  if (chunks_x == 0 || chunks_y == 0) return fail("image of " + sizeText(chunks_x, chunks_y) + " chunks");
  const std::uint64_t whole_w = w * chunks_x;  // both below 2^32: no overflow
  const std::uint64_t whole_h = h * chunks_y;
  // The product of two 32-bit counts can exceed the signed 64-bit range and would turn negative in
  // the casts below, so it is compared while still unsigned.
  const std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (whole_w > limit || whole_h > limit ||
      !ImageSizeAllowed(static_cast<std::int64_t>(whole_w), static_cast<std::int64_t>(whole_h))) {
    return fail("image of " + sizeText(whole_w, whole_h) + " pixels exceeds the size limit");
  }
  // The first pixel counts from 0 here: with w = 100 and 3 chunks the image is 300 wide, so fx =
  // 200 passes and fx = 201 fails.
  if (!decoder.get_complete_flag()) {
    const std::uint64_t fx = decoder.get_first_pixel_x();
    const std::uint64_t fy = decoder.get_first_pixel_y();
    if (fx + w > whole_w || fy + h > whole_h) {
      return fail("segment of " + sizeText(w, h) + " pixels at " + std::to_string(fx) + "/" + std::to_string(fy) +
                  " lies outside the image of " + sizeText(whole_w, whole_h) + " pixels");
    }
  }
  // Only the w x h pixels that this sample carries are counted, not the whole image. Chunk counts
  // are at least 1, so w and h are no larger than the sizes accepted above.
  geometry.elements = static_cast<std::int64_t>(w * h);
  if (!fitsBuffer(geometry.elements, geometry.element_width, data_size)) {
    return fail("image of " + sizeText(w, h) + " pixels exceeds the data buffer of " + std::to_string(data_size) +
                " bytes");
  }
  return geometry;
}

SampleGeometry CheckImage3D(const VyxEncDecImage3D& decoder, std::size_t data_size) {
  SampleGeometry geometry = checkElements(decoder);
  if (!geometry.valid) return geometry;
  const std::uint64_t w = decoder.get_number_pixels_x();
  const std::uint64_t h = decoder.get_number_pixels_y();
  // An empty layer must be turned away here, because layer_bytes is a divisor further down.
  if (!ImageSizeAllowed(static_cast<std::int64_t>(w), static_cast<std::int64_t>(h))) {
    return fail("layer of " + sizeText(w, h) + " pixels is empty or exceeds the size limit");
  }
  geometry.elements = static_cast<std::int64_t>(w * h);
  // A layer count of 0 is taken as a single layer.
  const std::uint64_t layers = decoder.get_number_layers() > 0 ? decoder.get_number_layers() : 1;
  const std::uint64_t layer_bytes = w * h * geometry.element_width;
  // Dividing keeps layers * layer_bytes from overflowing: layers of 20000 bytes in a buffer of
  // 50000 give a quotient of 2, so a third layer is refused.
  if (layer_bytes > data_size || layers > data_size / layer_bytes) {
    return fail("cube of " + std::to_string(layers) + " layers of " + sizeText(w, h) +
                " pixels exceeds the data buffer of " + std::to_string(data_size) + " bytes");
  }
  return geometry;
}

SampleGeometry CheckBinaryxD(const VyxEncDecBinaryxD& decoder, std::size_t data_size) {
  SampleGeometry geometry = checkElements(decoder);
  if (!geometry.valid) return geometry;
  // Even an empty text yields one entry, which ParseCount refuses, so dimensions holds at least
  // one value after the loop and front() below is valid.
  for (const std::string& entry : SplitDimensions(decoder.get_array_dimensions())) {
    std::int64_t value = 0;
    if (!ParseCount(entry, std::numeric_limits<int>::max(), &value)) {
      return fail("array dimensions \"" + decoder.get_array_dimensions() + "\" are not numbers");
    }
    geometry.dimensions.push_back(static_cast<int>(value));
  }
  // For any other number of dimensions elements stays 0 and only the parsed entries are handed on.
  if (decoder.get_number_dimensions() == 1) {
    geometry.elements = geometry.dimensions.front();
    if (geometry.elements > MAX_IMAGE_PIXELS || !fitsBuffer(geometry.elements, geometry.element_width, data_size)) {
      return fail("array of " + std::to_string(geometry.elements) + " elements exceeds the data buffer of " +
                  std::to_string(data_size) + " bytes");
    }
  }
  return geometry;
}

std::vector<std::string> SplitDimensions(const std::string& array_dimensions) {
  std::vector<std::string> entries;
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type comma = array_dimensions.find(',', start);
    // Without a further comma the length is far larger than the rest of the text, and substr cuts
    // it to what is left. A trailing comma gives a last empty entry.
    entries.push_back(array_dimensions.substr(start, comma - start));
    if (comma == std::string::npos) return entries;
    start = comma + 1;
  }
}

bool ParseCount(const std::string& text, std::int64_t max, std::int64_t* value) {
  if (text.empty()) return false;
  std::int64_t result = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    result = result * 10 + (c - '0');
    // Testing after each digit keeps result at or below max before the next multiplication, so a
    // long run of digits cannot overflow for the int limit that CheckBinaryxD passes.
    if (result > max) return false;
  }
  // Zero is refused, while leading zeros are accepted: "007" gives 7. The output is written only
  // on success.
  if (result < 1) return false;
  *value = result;
  return true;
}

}  // namespace detail
}  // namespace vyx
