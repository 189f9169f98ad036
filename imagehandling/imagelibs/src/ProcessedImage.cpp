// The fused processing chain: one pass from the buffer image into the processed image.
#include "ProcessedImage.h"

#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <type_traits>

#include "ImageLimits.h"
#include "RowParallel.h"
#include "vyx/SaturatingConversion.h"
#include "vyx/StreamedStores.h"

namespace vyx {
namespace detail {

namespace {

// a - b converted to the pixel type as the library's arithmetic does: computed in double, to int
// truncated toward zero and saturated (not a number gives 0).
template <typename T>
T difference(double a, double b) {
  return TruncSaturated<T>(a - b);
}

// Source geometry and orientation: gives, for every element of the output, the index of the
// source element that lands there.
struct Mapping {
  hux_size width;   // of the source
  hux_size height;  // of the source
  AxisMap axes;

  hux_size outWidth() const { return AxesSwapped(axes) ? height : width; }
  hux_size outHeight() const { return AxesSwapped(axes) ? width : height; }

  // Every output row is a whole source row, in its own column order.
  bool rowsWhole() const { return !AxesSwapped(axes) && !ColumnsMirrored(axes); }

  // For rowsWhole(): the output rows copied from their source rows, row-parallel, with streamed
  // stores (the output is far larger than the caches and is read later, by the renderer).
  template <typename T>
  void copyRows(T* out, const T* source) const {
    const bool rows_mirrored = RowsMirrored(axes);
    ForEachRowBlock(height, width, [&](int64_t first, int64_t end) {
      for (hux_size py = first; py < end; ++py) {
        const hux_size from = rows_mirrored ? height - 1 - py : py;
        CopyStreamed(out + py * width, source + from * width, static_cast<std::size_t>(width) * sizeof(T));
      }
    });
  }

  // out[py * outWidth + px] = value(source index) for every output element, row-parallel. Unturned
  // rows come from one source row each; turned output is written in square tiles so that reads
  // along source rows and writes down output columns stay in cache.
  template <typename Out, typename Value>
  void apply(Out* out, Value value) const {
    const hux_size ow = outWidth();
    const hux_size oh = outHeight();
    const bool rows_mirrored = RowsMirrored(axes);
    const bool columns_mirrored = ColumnsMirrored(axes);
    const hux_size w = width;
    const hux_size h = height;
    if (!AxesSwapped(axes)) {
      ForEachRowBlock(oh, ow, [&](int64_t first, int64_t end) {
        for (hux_size py = first; py < end; ++py) {
          const hux_size base = (rows_mirrored ? h - 1 - py : py) * w;
          Out* row = out + py * ow;
          if (columns_mirrored) {
            for (hux_size px = 0; px < ow; ++px) row[px] = value(base + w - 1 - px);
          } else {
            for (hux_size px = 0; px < ow; ++px) row[px] = value(base + px);
          }
        }
      });
      return;
    }
    // Turned: square blocks go through a small tile, so that both the reads along source rows and
    // the writes along output rows are contiguous (rows 2^k apart alias in the cache otherwise).
    // Each block column walks its source rows upwards in memory, which the prefetcher follows.
    const hux_size TILE = 32;
    ForEachRowBlock(oh, ow, [&](int64_t first, int64_t end) {
      Out tile[TILE * TILE];
      const hux_size blocks = (end - first + TILE - 1) / TILE;
      for (hux_size px0 = 0; px0 < ow; px0 += TILE) {
        const hux_size columns = std::min<hux_size>(ow - px0, TILE);
        for (hux_size b = 0; b < blocks; ++b) {
          // With the columns mirrored, output rows run backwards along the source rows: take the
          // blocks and the rows inside them from the end.
          const hux_size py0 = first + (columns_mirrored ? blocks - 1 - b : b) * TILE;
          const hux_size rows = std::min<hux_size>(end - py0, TILE);
          // Output column px is source row sy; output row py is source column sx.
          for (hux_size c = 0; c < columns; ++c) {
            const hux_size base = (rows_mirrored ? h - 1 - (px0 + c) : px0 + c) * w;
            Out* line = tile + c * TILE;
            if (!columns_mirrored) {
              const hux_size start = base + py0;
              for (hux_size r = 0; r < rows; ++r) line[r] = value(start + r);
            } else {
              const hux_size start = base + w - py0 - rows;
              for (hux_size k = 0; k < rows; ++k) line[rows - 1 - k] = value(start + k);
            }
          }
          for (hux_size r = 0; r < rows; ++r) {
            Out* row = out + (py0 + r) * ow + px0;
            for (hux_size c = 0; c < columns; ++c) row[c] = tile[c * TILE + r];
          }
        }
      }
    });
  }
};

template <typename T, typename B>
void fillPixels(T* out, const T* source, const B* bias, const Mapping& mapping) {
  if (bias == nullptr && mapping.rowsWhole()) {
    mapping.copyRows(out, source);
  } else if (bias == nullptr) {
    mapping.apply(out, [source](hux_size i) { return source[i]; });
  } else {
    mapping.apply(out, [source, bias](hux_size i) {
      return difference<T>(static_cast<double>(source[i]), static_cast<double>(bias[i]));
    });
  }
}

template <typename T>
void fillPixelsWithBias(T* out, const T* source, const hux_image* bias, const Mapping& mapping) {
  switch (hux_image_get_type(bias)) {
    case HUX_TYPE_INT:
      fillPixels(out, source, hux_image_get_data_int_const(bias), mapping);
      break;
    case HUX_TYPE_FLOAT:
      fillPixels(out, source, hux_image_get_data_float_const(bias), mapping);
      break;
    case HUX_TYPE_DOUBLE:
      fillPixels(out, source, hux_image_get_data_double_const(bias), mapping);
      break;
    default:
      fillPixels<T, T>(out, source, nullptr, mapping);
      break;
  }
}

template <typename T>
void fillTyped(T* out, const T* source, const hux_image* bias, const Mapping& mapping) {
  if (bias == nullptr) {
    fillPixels<T, T>(out, source, nullptr, mapping);
  } else {
    fillPixelsWithBias(out, source, bias, mapping);
  }
}

const hux_binary* marksOf(const hux_image* image) {
  const hux_mask* mask = image != nullptr ? hux_image_get_bpm_const(image) : nullptr;
  return mask != nullptr ? hux_mask_get_data_const(mask) : nullptr;
}

}  // namespace

ProcessedImage::ProcessedImage() : bytes(0), type(HUX_TYPE_INVALID) {}

ProcessedImage::~ProcessedImage() { release(); }

void ProcessedImage::wrap(hux_size width, hux_size height) {
  wrapped.reset();
  wrapped.reset(hux_image_wrap(width, height, type, buffer.get()));
  if (wrapped == nullptr) throw std::bad_alloc();
}

void ProcessedImage::release() {
  wrapped.reset();  // before the pixels it is made over
  buffer.reset();
  bytes = 0;
  type = HUX_TYPE_INVALID;
}

bool ProcessedImage::prepare(hux_type in_type, hux_size width, hux_size height, bool rotate) {
  const hux_size out_width = rotate ? height : width;
  const hux_size out_height = rotate ? width : height;
  const std::size_t needed = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * PixelBytes(in_type);
  bool made = false;
  if (!buffer || needed != bytes || in_type != type) {
    release();
    buffer.reset(new unsigned char[needed]);
    bytes = needed;
    type = in_type;
    made = true;
  }
  if (made || hux_image_get_size_x(wrapped.get()) != out_width || hux_image_get_size_y(wrapped.get()) != out_height) {
    try {
      wrap(out_width, out_height);
    } catch (...) {
      release();
      throw;
    }
  }
  return made;
}

bool ProcessedImage::fill(const hux_image* source, const hux_image* bias, Orientation orientation) {
  const Mapping mapping{hux_image_get_size_x(source), hux_image_get_size_y(source), AxesOf(orientation)};
  switch (type) {
    case HUX_TYPE_INT:
      fillTyped(hux_image_get_data_int(wrapped.get()), hux_image_get_data_int_const(source), bias, mapping);
      break;
    case HUX_TYPE_FLOAT:
      fillTyped(hux_image_get_data_float(wrapped.get()), hux_image_get_data_float_const(source), bias, mapping);
      break;
    case HUX_TYPE_DOUBLE:
      fillTyped(hux_image_get_data_double(wrapped.get()), hux_image_get_data_double_const(source), bias, mapping);
      break;
    default:
      return false;
  }

  // Rejection marks: the union of the source's and the bias's, moved like the pixels.
  const hux_binary* source_marks = marksOf(source);
  const hux_binary* bias_marks = marksOf(bias);
  if (source_marks == nullptr && bias_marks == nullptr) {
    if (hux_image_get_bpm_const(wrapped.get()) == nullptr) return true;
    try {
      wrap(mapping.outWidth(), mapping.outHeight());  // a fresh record carries no marks
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }
  hux_mask* own = hux_image_get_bpm(wrapped.get());
  if (own == nullptr) return false;
  hux_binary* marks = hux_mask_get_data(own);
  if (bias_marks == nullptr) {
    mapping.apply(marks, [source_marks](hux_size i) { return source_marks[i]; });
  } else if (source_marks == nullptr) {
    mapping.apply(marks, [bias_marks](hux_size i) { return bias_marks[i]; });
  } else {
    mapping.apply(marks, [source_marks, bias_marks](hux_size i) {
      return static_cast<hux_binary>(source_marks[i] | bias_marks[i]);
    });
  }
  return true;
}

}  // namespace detail
}  // namespace vyx
