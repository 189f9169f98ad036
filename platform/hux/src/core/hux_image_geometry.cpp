// Moving pixels: copy into another image, extract a window, duplicate, flip and turn.
// Each operation moves the pixel buffer and the rejection mask alike.
#include "hux_image_impl.hpp"
#include "hux_parallel.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace hux::core;

namespace {

// Copies a ny x nx block of elements of size bytes: row r of the source starts at
// source + r * sourceStride elements, of the target at target + r * targetStride.
void copyRows(unsigned char* target, hux_size targetStride, const unsigned char* source, hux_size sourceStride,
              hux_size nx, hux_size ny, size_t bytes) {
  hux::detail::forEachRowBlock(ny, nx, [&](hux_size first, hux_size end) {
    for (hux_size row = first; row < end; ++row) {
      std::memcpy(target + static_cast<size_t>(row * targetStride) * bytes,
                  source + static_cast<size_t>(row * sourceStride) * bytes, static_cast<size_t>(nx) * bytes);
    }
  });
}

// Offset of pixel (x, y) from 1 in a buffer of width nx.
size_t offsetOf(hux_size nx, hux_size x, hux_size y) { return static_cast<size_t>((y - 1) * nx + (x - 1)); }

// Copies the window (llx, lly) .. (llx + nx - 1, lly + ny - 1) of source to the same-sized window
// at (x, y) of target, pixels and rejection marks. Both windows lie inside their images.
hux_error_code copyWindow(hux_image* target, hux_size x, hux_size y, const hux_image* source, hux_size llx,
                          hux_size lly, hux_size nx, hux_size ny, const char* where) {
  const size_t bytes = pixelBytes(source->type);
  copyRows(static_cast<unsigned char*>(target->pixels) + offsetOf(target->nx, x, y) * bytes, target->nx,
           static_cast<const unsigned char*>(source->pixels) + offsetOf(source->nx, llx, lly) * bytes, source->nx, nx,
           ny, bytes);
  if (source->bpm == nullptr && target->bpm == nullptr) {
    return HUX_ERROR_NONE;
  }
  hux_mask* targetMask = maskOf(target);
  if (targetMask == nullptr) {
    return hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  hux_binary* targetMarks = targetMask->data.data() + offsetOf(target->nx, x, y);
  if (source->bpm == nullptr) {
    for (hux_size row = 0; row < ny; ++row) {
      std::memset(targetMarks + row * target->nx, HUX_BINARY_0, static_cast<size_t>(nx));
    }
    return HUX_ERROR_NONE;
  }
  copyRows(targetMarks, target->nx, source->bpm->data.data() + offsetOf(source->nx, llx, lly), source->nx, nx, ny, 1);
  return HUX_ERROR_NONE;
}

// Reverses the order of the rows of a buffer of ny rows of rowBytes bytes, in place.
void mirrorRows(unsigned char* data, hux_size ny, size_t rowBytes) {
  hux::detail::forEachRowBlock(ny / 2, static_cast<long long>(rowBytes), [&](hux_size first, hux_size end) {
    std::unique_ptr<unsigned char[]> spare(new (std::nothrow) unsigned char[rowBytes]);
    for (hux_size row = first; row < end; ++row) {
      unsigned char* upper = data + static_cast<size_t>(ny - 1 - row) * rowBytes;
      unsigned char* lower = data + static_cast<size_t>(row) * rowBytes;
      if (!spare) {
        std::swap_ranges(lower, lower + rowBytes, upper);
        continue;
      }
      std::memcpy(spare.get(), lower, rowBytes);
      std::memcpy(lower, upper, rowBytes);
      std::memcpy(upper, spare.get(), rowBytes);
    }
  });
}

// Reverses each row of a buffer of T, in place.
template <typename T>
void mirrorColumns(T* data, hux_size nx, hux_size ny) {
  hux::detail::forEachRowBlock(ny, nx, [&](hux_size first, hux_size end) {
    for (hux_size row = first; row < end; ++row) {
      std::reverse(data + row * nx, data + (row + 1) * nx);
    }
  });
}

// Rearranges a buffer of nx x ny elements of T: the element at 0-based (x, y) goes to
// target (tx, ty) = place(x, y) in a buffer of width targetNx. Done through a scratch copy, so the
// result lands in the same buffer (a borrowed buffer stays the caller's).
template <typename T, typename Place>
bool rearrange(T* data, hux_size nx, hux_size ny, hux_size targetNx, Place place) {
  const size_t count = static_cast<size_t>(nx * ny);
  std::unique_ptr<T[]> scratch(new (std::nothrow) T[count]);
  if (!scratch) {
    return false;
  }
  std::memcpy(scratch.get(), data, count * sizeof(T));
  const T* source = scratch.get();
  // Square tiles keep both the reads and the scattered writes within cache.
  constexpr hux_size kTile = 64;
  const hux_size tileRows = (ny + kTile - 1) / kTile;
  hux::detail::forEachRowBlock(tileRows, nx * kTile, [&](hux_size firstTile, hux_size endTile) {
    for (hux_size y0 = firstTile * kTile; y0 < std::min(ny, endTile * kTile); y0 += kTile) {
      for (hux_size x0 = 0; x0 < nx; x0 += kTile) {
        for (hux_size y = y0; y < std::min(ny, y0 + kTile); ++y) {
          const T* row = source + y * nx;
          for (hux_size x = x0; x < std::min(nx, x0 + kTile); ++x) {
            const auto [tx, ty] = place(x, y);
            data[ty * targetNx + tx] = row[x];
          }
        }
      }
    }
  });
  return true;
}

// Applies one rearrangement to the pixels and the mask; the image takes the size targetNx x targetNy.
template <typename Place>
hux_error_code rearrangeImage(hux_image* image, hux_size targetNx, hux_size targetNy, Place place, const char* where) {
  const bool done = withPixelType(image->type, [&](auto tag) {
    return rearrange(pixelsOf<decltype(tag)>(image), image->nx, image->ny, targetNx, place);
  });
  if (!done || (image->bpm != nullptr && !rearrange(image->bpm->data.data(), image->nx, image->ny, targetNx, place))) {
    return hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  image->nx = targetNx;
  image->ny = targetNy;
  if (image->bpm != nullptr) {
    image->bpm->nx = targetNx;
    image->bpm->ny = targetNy;
  }
  return HUX_ERROR_NONE;
}

struct Position {
  hux_size x;
  hux_size y;
};

}  // namespace

extern "C" {

hux_error_code hux_image_copy(hux_image* target, const hux_image* source, hux_size x, hux_size y) {
  if (!checkImage(target, __func__) || !checkImage(source, __func__)) {
    return hux_error_get_code();
  }
  if (target->type != source->type) {
    return hux_error_set_message(__func__, HUX_ERROR_TYPE_MISMATCH, "target type %d, source type %d",
                                 static_cast<int>(target->type), static_cast<int>(source->type));
  }
  if (x < 1 || y < 1 || x > target->nx || y > target->ny) {
    return hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE, "position (%lld, %lld) outside %lld x %lld",
                                 x, y, target->nx, target->ny);
  }
  if (source->nx > target->nx - x + 1 || source->ny > target->ny - y + 1) {
    return hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE,
                                 "%lld x %lld image at (%lld, %lld) exceeds %lld x %lld", source->nx, source->ny, x, y,
                                 target->nx, target->ny);
  }
  if (target == source) {
    return HUX_ERROR_NONE;
  }
  return copyWindow(target, x, y, source, 1, 1, source->nx, source->ny, __func__);
}

hux_image* hux_image_extract(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, hux_size ury) {
  if (!checkImage(image, __func__)) {
    return nullptr;
  }
  if (llx < 1 || lly < 1 || urx > image->nx || ury > image->ny || llx > urx || lly > ury) {
    hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "window (%lld, %lld)..(%lld, %lld) of %lld x %lld", llx,
                          lly, urx, ury, image->nx, image->ny);
    return nullptr;
  }
  hux_image* window = newImageUninitialised(urx - llx + 1, ury - lly + 1, image->type);
  if (window == nullptr) {
    return nullptr;
  }
  if (copyWindow(window, 1, 1, image, llx, lly, window->nx, window->ny, __func__) != HUX_ERROR_NONE) {
    hux_image_delete(window);
    return nullptr;
  }
  return window;
}

hux_image* hux_image_duplicate(const hux_image* image) {
  if (!checkImage(image, __func__)) {
    return nullptr;
  }
  return hux_image_extract(image, 1, 1, image->nx, image->ny);
}

hux_error_code hux_image_flip(hux_image* image, int angle) {
  if (!checkImage(image, __func__)) {
    return hux_error_get_code();
  }
  const hux_size nx = image->nx;
  const hux_size ny = image->ny;
  switch (angle) {
    case 0:
      mirrorRows(static_cast<unsigned char*>(image->pixels), ny, static_cast<size_t>(nx) * pixelBytes(image->type));
      if (image->bpm != nullptr) {
        mirrorRows(image->bpm->data.data(), ny, static_cast<size_t>(nx));
      }
      return HUX_ERROR_NONE;
    case 2:
      withPixelType(image->type, [&](auto tag) { mirrorColumns(pixelsOf<decltype(tag)>(image), nx, ny); });
      if (image->bpm != nullptr) {
        mirrorColumns(image->bpm->data.data(), nx, ny);
      }
      return HUX_ERROR_NONE;
    case 1:
      return rearrangeImage(
          image, ny, nx,
          [](hux_size x, hux_size y) {
            return Position{y, x};
          },
          __func__);
    case 3:
      return rearrangeImage(
          image, ny, nx,
          [nx, ny](hux_size x, hux_size y) {
            return Position{ny - 1 - y, nx - 1 - x};
          },
          __func__);
    default:
      return hux_error_set_message(__func__, HUX_ERROR_ILLEGAL_INPUT, "flip angle %d", angle);
  }
}

hux_error_code hux_image_turn(hux_image* image, int rot) {
  if (!checkImage(image, __func__)) {
    return hux_error_get_code();
  }
  const hux_size nx = image->nx;
  const hux_size ny = image->ny;
  switch (((rot % 4) + 4) % 4) {
    case 0:
      return HUX_ERROR_NONE;
    case 1:  // clockwise as displayed: the bottom row becomes the left column, read downwards
      return rearrangeImage(
          image, ny, nx,
          [nx](hux_size x, hux_size y) {
            return Position{y, nx - 1 - x};
          },
          __func__);
    case 2:
      return rearrangeImage(
          image, nx, ny,
          [nx, ny](hux_size x, hux_size y) {
            return Position{nx - 1 - x, ny - 1 - y};
          },
          __func__);
    default:  // counter-clockwise
      return rearrangeImage(
          image, ny, nx,
          [ny](hux_size x, hux_size y) {
            return Position{ny - 1 - y, x};
          },
          __func__);
  }
}

}  // extern "C"
