#ifndef VYX_IMAGELIBS_PROCESSED_IMAGE_H
#define VYX_IMAGELIBS_PROCESSED_IMAGE_H

#include <hux/hux_types.h>

#include <cstddef>
#include <memory>

#include "Orientation.h"
#include "vyx/HuxHandles.h"

namespace vyx {
namespace detail {

// A processed image over a pixel buffer of its own that is kept from frame to frame: the buffer is
// made again only when the pixel type or count changes, so a stream of same-sized images touches
// no fresh memory. The image wraps the buffer; its shape follows the turn.
class ProcessedImage {
 public:
  ProcessedImage();
  ~ProcessedImage();
  ProcessedImage(const ProcessedImage&) = delete;
  ProcessedImage& operator=(const ProcessedImage&) = delete;

  // The image, null before the first prepare or after release.
  hux_image* image() const { return wrapped.get(); }

  // Shapes the image for a width x height source of the type (height x width when turned). Returns
  // true when a new buffer had to be made. Throws std::bad_alloc when none can be had (the image
  // is then released).
  bool prepare(hux_type type, hux_size width, hux_size height, bool rotate);

  // Writes source through the chain into the prepared image: copy, bias subtracted (when given;
  // same size as source, any pixel type), flips and turn, pixels and rejection marks alike; the
  // same result as hux_image_copy, hux_image_subtract, hux_image_flip(0), hux_image_flip(2) and
  // hux_image_turn(1) one after the other. False (error recorded) when a mark buffer cannot be made.
  bool fill(const hux_image* source, const hux_image* bias, Orientation orientation);

  void release();

 private:
  void wrap(hux_size width, hux_size height);

  HuxWrappedImagePtr wrapped;
  std::unique_ptr<unsigned char[]> buffer;
  std::size_t bytes;
  hux_type type;
};

}  // namespace detail
}  // namespace vyx

#endif
