#ifndef VYX_IMAGELIBS_SAMPLE_GEOMETRY_H
#define VYX_IMAGELIBS_SAMPLE_GEOMETRY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vyx {

class VyxEncDecImage2D;
class VyxEncDecImage3D;
class VyxEncDecBinaryxD;

namespace detail {

// Outcome of checking a sample's metadata against its data buffer, before anything is made of it.
struct SampleGeometry {
  bool valid = false;
  std::string error;                // why the sample is dropped
  std::uint32_t element_width = 0;  // bytes of one element
  std::int64_t elements = 0;        // elements of the data buffer that the sample uses
  std::vector<int> dimensions;      // array_dimensions of an array sample
};

// Images and segments: sizes, chunks and first pixel in 64 bits against the buffer and the cap.
SampleGeometry CheckImage2D(const VyxEncDecImage2D& decoder, std::size_t data_size);
// Cubes: one layer within the cap, every layer within the buffer; only the first layer is used.
SampleGeometry CheckImage3D(const VyxEncDecImage3D& decoder, std::size_t data_size);
// Arrays: every array_dimensions entry a decimal number of 1 .. 2^31 - 1; a 1-D array within the
// buffer and the cap.
SampleGeometry CheckBinaryxD(const VyxEncDecBinaryxD& decoder, std::size_t data_size);

// Splits at every comma (two commas in a row give an empty entry).
std::vector<std::string> SplitDimensions(const std::string& array_dimensions);

// A positive decimal number of digits only, at most max; false otherwise.
bool ParseCount(const std::string& text, std::int64_t max, std::int64_t* value);

}  // namespace detail
}  // namespace vyx

#endif
