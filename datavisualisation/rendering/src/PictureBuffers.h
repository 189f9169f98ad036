#ifndef VYX_RENDERING_PICTURE_BUFFERS_H
#define VYX_RENDERING_PICTURE_BUFFERS_H

// Pixel buffers of the renderer's pictures. A picture is shown until the next one replaces it, so
// the buffer of the picture released last is kept and handed to the next picture of its size: a
// stream's pictures then reuse two buffers instead of faulting in fresh memory for every frame.
// Only a buffer of the size of the picture made last is kept, so pictures that shrink leave no
// large buffer behind.

#include <QImage>

#include <memory>

namespace vyx_rendering {

// An RGB32 picture of width x height (rows of exactly width pixels); null when there is no memory.
std::unique_ptr<QImage> NewPicture(int width, int height);

// Size in bytes of the buffer kept for the next picture; 0 when none is kept.
std::size_t KeptPictureBytes();

}  // namespace vyx_rendering

#endif
