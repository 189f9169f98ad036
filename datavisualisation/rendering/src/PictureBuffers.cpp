#include "PictureBuffers.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace vyx_rendering {

namespace {

// A buffer starts with its size; the pixels follow at PIXELS_OFFSET (cache-line aligned).
const std::size_t PIXELS_OFFSET = 64;

struct SpareBuffer {
  std::mutex mutex;
  void* buffer = nullptr;
  std::size_t bytes = 0;
  std::size_t wanted = 0;  // size of the picture made last: only a buffer of this size is kept
};

// Never destroyed: a picture may be released while the program ends.
SpareBuffer& spare() {
  static SpareBuffer* kept = new SpareBuffer;
  return *kept;
}

std::size_t sizeOf(void* buffer) { return *static_cast<std::size_t*>(buffer); }

// Called by Qt when the last image sharing the buffer is gone: the buffer becomes the spare one
// if it has the size of the picture made last, else it is freed (the pictures have changed size).
void releaseBuffer(void* buffer) {
  void* dropped = buffer;
  {
    SpareBuffer& kept = spare();
    std::lock_guard<std::mutex> lock(kept.mutex);
    if (sizeOf(buffer) == kept.wanted) {
      dropped = kept.buffer;
      kept.buffer = buffer;
      kept.bytes = sizeOf(buffer);
    }
  }
  std::free(dropped);
}

void* takeBuffer(std::size_t bytes) {
  void* dropped = nullptr;
  {
    SpareBuffer& kept = spare();
    std::lock_guard<std::mutex> lock(kept.mutex);
    kept.wanted = bytes;
    if (kept.buffer != nullptr && kept.bytes == bytes) {
      void* buffer = kept.buffer;
      kept.buffer = nullptr;
      return buffer;
    }
    dropped = kept.buffer;  // of another size: not kept for later
    kept.buffer = nullptr;
  }
  std::free(dropped);
  const std::size_t allocated = (PIXELS_OFFSET + bytes + PIXELS_OFFSET - 1) / PIXELS_OFFSET * PIXELS_OFFSET;
  void* buffer = std::aligned_alloc(PIXELS_OFFSET, allocated);
  if (buffer != nullptr) *static_cast<std::size_t*>(buffer) = bytes;
  return buffer;
}

}  // namespace

std::size_t KeptPictureBytes() {
  SpareBuffer& kept = spare();
  std::lock_guard<std::mutex> lock(kept.mutex);
  return kept.buffer != nullptr ? kept.bytes : 0;
}

std::unique_ptr<QImage> NewPicture(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  if (row_bytes > static_cast<std::size_t>(INT32_MAX)) return nullptr;  // QImage counts row bytes in an int
  const std::size_t bytes = row_bytes * static_cast<std::size_t>(height);
  void* buffer = takeBuffer(bytes);
  if (buffer == nullptr) return nullptr;
  uchar* pixels = static_cast<uchar*>(buffer) + PIXELS_OFFSET;
  std::unique_ptr<QImage> picture(
      new QImage(pixels, width, height, int(row_bytes), QImage::Format_RGB32, &releaseBuffer, buffer));
  if (picture->isNull()) {
    picture.reset();  // Qt refused the size; the cleanup has not taken the buffer
    releaseBuffer(buffer);
  }
  return picture;
}

}  // namespace vyx_rendering
