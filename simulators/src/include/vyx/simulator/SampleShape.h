#ifndef VYX_SIMULATOR_SAMPLE_SHAPE_H
#define VYX_SIMULATOR_SAMPLE_SHAPE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Checks of a received sample's metadata against its data buffer. Each gives an empty text
// when the sample can be read as described, otherwise the reason.
namespace vyx {
namespace simulator {

// Bytes of one element of a DataType value; 0 for an unknown value.
size_t ElementSize(uint32_t data_type);

// An image of width x height elements of data_type, bytes_per_pixel each, at the start of a
// buffer of data_bytes.
std::string ImageShapeProblem(uint32_t bytes_per_pixel, uint32_t width, uint32_t height, uint32_t data_type,
                              size_t data_bytes);

// An array whose first minimum.size() dimension texts are decimal numbers of at least the
// given minimum, with that many elements of element_size bytes within data_bytes. The sizes
// go to `sizes` (outermost first).
std::string ArrayShapeProblem(const std::vector<std::string>& dimensions, const std::vector<uint64_t>& minimum,
                              size_t element_size, size_t data_bytes, std::vector<uint64_t>* sizes);

}  // namespace simulator
}  // namespace vyx

#endif
