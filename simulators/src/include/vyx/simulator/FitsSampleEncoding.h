#ifndef VYX_SIMULATOR_FITS_SAMPLE_ENCODING_H
#define VYX_SIMULATOR_FITS_SAMPLE_ENCODING_H

#include <hux/hux.h>

#include <cstdint>
#include <vector>

namespace vyx {
namespace simulator {

// How the pixels of a FITS image go into a sample: element size and DataType value.
struct PixelEncoding {
  int bytes_per_pixel = 1;
  uint32_t data_type = 0;

  bool operator==(const PixelEncoding& other) const {
    return bytes_per_pixel == other.bytes_per_pixel && data_type == other.data_type;
  }
  bool operator!=(const PixelEncoding& other) const { return !(*this == other); }
};

// The encoding of an image loaded from a file with the given primary header:
//   BITPIX 8 → UINT8, 16 → SINT16, 32 → SINT32, -32 → FLOAT32, -64 → FLOAT64;
//   BITPIX 16 with BZERO 32768 (BSCALE 1) → UINT16, BITPIX 32 with BZERO 2147483648 → UINT32;
//   a scaled integer file (loaded as a real image) or another BITPIX takes the type of the
//   loaded pixels, so that the element type always matches the data.
PixelEncoding EncodingOf(const hux_propertylist* header, const hux_image* image);

// Appends the image's pixels, row after row, x fastest, as elements of the encoding's type.
void AppendPixels(const hux_image* image, const PixelEncoding& encoding, std::vector<unsigned char>& out);

}  // namespace simulator
}  // namespace vyx

#endif
