#ifndef VYX_IMAGELIBS_SAMPLE_IMAGE_H
#define VYX_IMAGELIBS_SAMPLE_IMAGE_H

#include <hux/hux_types.h>

#include <cstdint>

namespace vyx {
namespace detail {

// True when image can be refilled in place with a width x height image of type: it owns its
// pixels, has that size and type and carries no rejection marks (a new image has none).
bool CanRefill(const hux_image* image, std::int64_t width, std::int64_t height, hux_type type);

// Writes the width x height elements of data (data_type, host order, row by row) into the window
// of target whose lower left pixel is (x, y) (from 1), element i of a row going to column x + i
// and data row r to image row y + r. Each element is converted to the pixel type as a plain cast
// does; rejection marks of the window are cleared. Row-parallel on large windows. False with the
// error recorded when the data type does not give target's pixel type or the window does not fit.
bool WriteSampleWindow(hux_image* target, std::int64_t x, std::int64_t y, const std::uint8_t* data,
                       std::uint32_t data_type, std::int64_t width, std::int64_t height);

// Sets every pixel of image to zero and clears its rejection marks.
void ClearImage(hux_image* image);

}  // namespace detail
}  // namespace vyx

#endif
