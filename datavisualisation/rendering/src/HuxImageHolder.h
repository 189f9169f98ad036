#ifndef VYX_RENDERING_HUX_IMAGE_HOLDER_H
#define VYX_RENDERING_HUX_IMAGE_HOLDER_H

// Owns an image of the image library for the length of one call.

#include <hux/hux_image.h>

#include <memory>

namespace vyx_rendering {

struct HuxImageDelete {
  void operator()(hux_image* image) const { hux_image_delete(image); }
};
using HuxImageHolder = std::unique_ptr<hux_image, HuxImageDelete>;

}  // namespace vyx_rendering

#endif
