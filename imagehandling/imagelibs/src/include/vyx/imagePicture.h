#ifndef VYX_IMAGE_PICTURE_H
#define VYX_IMAGE_PICTURE_H

#include <hux/hux_types.h>

#include <cstdint>

#include "vyx/imageColor.h"

namespace vyx {

// Turns the image into a 32-bit picture of width x height colours (0xAARRGGBB), first image row
// at the bottom: picture row r shows image row height - r. Each pixel value v goes through the
// table index (v + offset) * factor in double precision (truncated for int images; for float
// images narrowed to single precision, then rounded; rounded for double images; halves away from
// zero; limited to 0..65535, negative and not-a-number indices give 0), the table entry and the
// colour map. picture must hold width x height values. False (nothing
// written) for a null argument or an image of another pixel type.
bool RenderScaledPicture(const hux_image* image, const scalingLut_t& lut, const colorMapARGB_t& colors,
                         std::uint32_t* picture);

// The same picture through a 256-step ramp between min and max: a pixel v takes the colour
// ((v - min) / (max - min)) x 255, truncated (the product in single precision for float
// images), limited to 0..255; not-a-number pixels and a flat range (max <= min) take colour 0.
bool RenderRampPicture(const hux_image* image, double min, double max, const colorMapARGB_t& ramp,
                       std::uint32_t* picture);

// Threads that the two calls above use for an image of width x height pixels.
int RenderingThreads(int64_t width, int64_t height);

}  // namespace vyx

#endif
