#ifndef VYX_IMAGE_PICTURE_H
#define VYX_IMAGE_PICTURE_H

#include <hux/hux_types.h>

#include <cstdint>

#include "vyx/imageColor.h"

namespace vyx {

// Turns the image into a 32-bit picture of width x height colours (0xAARRGGBB), first image row
// at the bottom: picture row r shows image row height - r. Each pixel value v goes through the
// table index (v + offset) * factor (truncated for int images, rounded to the nearest integer for
// floating-point images, limited to 0..65535; negative and not-a-number indices give 0), the
// table entry and the colour map. picture must hold width x height values. False (nothing
// written) for a null argument or an image of another pixel type.
bool RenderScaledPicture(const hux_image* image, const scalingLut_t& lut, const colorMapARGB_t& colors,
                         std::uint32_t* picture);

}  // namespace vyx

#endif
