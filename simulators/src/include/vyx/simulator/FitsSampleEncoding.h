#ifndef VYX_SIMULATOR_FITS_SAMPLE_ENCODING_H
#define VYX_SIMULATOR_FITS_SAMPLE_ENCODING_H

#include <hux/hux.h>

#include <cstdint>
#include <string>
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

// The encoding of one file, or why its values cannot go into samples unchanged.
struct FileEncoding {
  PixelEncoding encoding;
  std::string refusal;  // empty when every pixel value is carried exactly
};

// The encoding of an image loaded from a file with the given primary header: the element type
// that holds every value the file's BITPIX, BZERO and BSCALE allow, so that no value changes.
//   Integer values: the first of UINT8, SINT16, UINT16, SINT32 and UINT32 whose range holds
//   them (BITPIX 8 → UINT8, 8 with BZERO -128 → SINT16, 16 → SINT16, 16 with BZERO 32768 →
//   UINT16, 32 → SINT32, 32 with BZERO 2147483648 → UINT32). A file with BLANK has undefined
//   pixels, which only a real type can carry (as NaN): FLOAT32 when its values lie within 2^24,
//   else FLOAT64. Values beyond every integer type go as FLOAT64 when they lie within 2^53.
//   Real values (BITPIX -32, -64, or a scaling to fractions): the type of the loaded pixels.
// A BITPIX 64 file whose physical values (stored * BSCALE + BZERO, as the image library loads
// them: exactly, rounded once) lie beyond 2^53 is refused: a double rounds them.
FileEncoding EncodingOf(const hux_propertylist* header, const hux_image* image);

// The header's pixel format for messages: "BITPIX 8, BZERO -128", with BZERO, BSCALE and BLANK
// when they are not the defaults.
std::string PixelFormatText(const hux_propertylist* header);

// The encoding's data type by name ("SINT16").
std::string DataTypeText(const PixelEncoding& encoding);

// Appends the image's pixels, row after row, x fastest, as elements of the encoding's type.
// Undefined (rejected) pixels go as NaN in a real type.
void AppendPixels(const hux_image* image, const PixelEncoding& encoding, std::vector<unsigned char>& out);

}  // namespace simulator
}  // namespace vyx

#endif
