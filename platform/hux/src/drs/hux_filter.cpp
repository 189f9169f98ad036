// Median filter of an image through a kernel mask.
#include "hux_drs_guard.hpp"
#include "hux_drs_median.hpp"
#include "hux_drs_reduce.hpp"

#include <hux/hux_drs.h>

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

namespace hux::drs {
namespace {

// Set elements of a kernel as offsets from the element that lies on the filtered pixel.
struct Kernel {
  // dx[k] and dy[k] describe the same kernel element, so the two vectors must grow together.
  std::vector<hux_size> dx;
  std::vector<hux_size> dy;
  hux_size left = 0;  // rectangle of the kernel around the pixel
  hux_size right = 0;
  hux_size below = 0;
  hux_size above = 0;

  explicit Kernel(const hux_mask* mask) {
    const hux_size kx = hux_mask_get_size_x(mask);
    const hux_size ky = hux_mask_get_size_y(mask);
    const hux_binary* elements = hux_mask_get_data_const(mask);
    // With an even size the extra element goes to the lower side: kx = 4 gives left = 2 and right
    // = 1, while kx = 3 gives 1 and 1.
    left = kx / 2;
    right = kx - 1 - left;
    below = ky / 2;
    above = ky - 1 - below;
    for (hux_size j = 0; j < ky; ++j) {
      for (hux_size i = 0; i < kx; ++i) {
        if (elements[j * kx + i] != HUX_BINARY_0) {
          dx.push_back(i - left);
          dy.push_back(j - below);
        }
      }
    }
  }

  size_t size() const { return dx.size(); }
};

// A median that falls between two integers is rounded with halves going away from zero, so 2.5 is
// stored as 3 and -2.5 as -3.
template <typename T>
T toPixel(double value) {
  if constexpr (std::is_integral_v<T>) {
    return static_cast<T>(std::round(value));  // the median of ints lies within their range
  } else {
    return static_cast<T>(value);
  }
}

// Filters the rows first..last of the image into out and marks pixels without a good neighbour.
template <typename T>
void filterRows(const PixelView<T>& in, const Kernel& kernel, bool copyBorder, hux_size first, hux_size last, T* out,
                hux_binary* rejectedOut, std::vector<hux_size>& linear, std::vector<double>& values) {
  // Turns each (dx, dy) into one index shift, valid for every pixel whose kernel lies inside the
  // image. With nx = 100, the offset (-1, 1) becomes 99. The caller must have sized linear and
  // values to kernel.size().
  for (size_t k = 0; k < kernel.size(); ++k) {
    linear[k] = kernel.dy[k] * in.nx + kernel.dx[k];
  }
  for (hux_size y = first; y <= last; ++y) {
    // Coordinates are 1-based. With a 3 x 3 kernel, below and above are both 1, so in an image of
    // 10 rows the rows 2 to 9 count as inside.
    const bool rowInside = y - kernel.below >= 1 && y + kernel.above <= in.ny;
    for (hux_size x = 1; x <= in.nx; ++x) {
      const hux_size index = (y - 1) * in.nx + (x - 1);
      const bool inside = rowInside && x - kernel.left >= 1 && x + kernel.right <= in.nx;
      // In copy mode a border pixel keeps its own value and its own rejection mark; an input
      // without marks counts as all good.
      if (!inside && copyBorder) {
        out[index] = in.pixels[index];
        rejectedOut[index] = in.rejected != nullptr ? in.rejected[index] : hux_binary{HUX_BINARY_0};
        continue;
      }
      size_t n = 0;
      // Adds one neighbour to values if it is usable. It runs at most once per kernel element, so
      // n cannot outgrow the buffer. NaN is left out like a rejected pixel because it has no place
      // in an ordering.
      const auto take = [&](hux_size neighbour) {
        const T value = in.pixels[neighbour];
        if ((in.rejected == nullptr || in.rejected[neighbour] == HUX_BINARY_0) && !isNan(value)) {
          values[n++] = value;
        }
      };
      if (inside) {
        for (size_t k = 0; k < kernel.size(); ++k) {
          take(index + linear[k]);
        }
      } else {
        // Near the edge the linear shifts would run into the adjacent row or out of the buffer, so
        // each neighbour is tested by its coordinates and those outside are dropped. The median is
        // then taken over fewer values.
        for (size_t k = 0; k < kernel.size(); ++k) {
          const hux_size px = x + kernel.dx[k];
          const hux_size py = y + kernel.dy[k];
          if (px >= 1 && px <= in.nx && py >= 1 && py <= in.ny) {
            take((py - 1) * in.nx + (px - 1));
          }
        }
      }
      // Only the neighbours decide the mark: a rejected pixel becomes good when its kernel reaches
      // a good one, and a good pixel is rejected if the kernel selects nothing usable.
      if (n == 0) {
        out[index] = T{0};
        rejectedOut[index] = HUX_BINARY_1;
      } else {
        // Reordering values does no harm, since the next pixel refills the buffer from n = 0.
        out[index] = toPixel<T>(medianInPlace(values.data(), values.data() + n));
        rejectedOut[index] = HUX_BINARY_0;
      }
    }
  }
}

// Writes the rejection marks of the filtered image.
hux_error_code storeRejections(hux_image* output, const std::vector<hux_binary>& rejected, const char* where) {
  bool any = false;
  for (hux_binary mark : rejected) {
    any = any || mark != HUX_BINARY_0;
  }
  // With nothing to mark, an output that has no mask stays without one, while marks left in an
  // existing mask are cleared.
  if (!any) {
    return hux_image_get_bpm_const(output) != nullptr ? hux_image_accept_all(output) : HUX_ERROR_NONE;
  }
  hux_mask* bpm = hux_image_get_bpm(output);
  if (bpm == nullptr) {
    return hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, "no rejection mask");
  }
  std::copy(rejected.begin(), rejected.end(), hux_mask_get_data(bpm));
  return HUX_ERROR_NONE;
}

hux_error_code filterMedian(hux_image* output, const hux_image* input, const hux_mask* kernelMask, bool copyBorder,
                            const char* where) {
  const Kernel kernel(kernelMask);
  const Window window = wholeImage(input);
  // One mark per pixel in image order. The chunks share this vector and the output pixels, but
  // each writes only the indices of its own rows.
  std::vector<hux_binary> rejected(static_cast<size_t>(window.count()));
  const hux_size chunks = chunkCount(window);
  // Each chunk gets its own scratch buffers, picked by its chunk number, so that chunks do not
  // overwrite each other's shifts and neighbour values.
  std::vector<std::vector<hux_size>> linear(static_cast<size_t>(chunks), std::vector<hux_size>(kernel.size()));
  std::vector<std::vector<double>> values(static_cast<size_t>(chunks), std::vector<double>(kernel.size()));
  withView(input, [&](const auto& in) {
    using T = std::remove_const_t<std::remove_pointer_t<decltype(in.pixels)>>;
    // The cast relies on hux_image_filter_mask having refused an output whose type differs from
    // the input's.
    T* out = static_cast<T*>(hux_image_get_data(output));
    forEachChunk(window, [&](hux_size chunk, hux_size first, hux_size last) {
      filterRows(in, kernel, copyBorder, first, last, out, rejected.data(), linear[static_cast<size_t>(chunk)],
                 values[static_cast<size_t>(chunk)]);
    });
  });
  return storeRejections(output, rejected, where);
}

}  // namespace
}  // namespace hux::drs

extern "C" {

hux_error_code hux_image_filter_mask(hux_image* output, const hux_image* input, const hux_mask* kernel, unsigned filter,
                                     unsigned border) {
  using namespace hux::drs;
  const char* where = __func__;
  return guardedCode(where, [&] {
    if (output == nullptr || input == nullptr || kernel == nullptr) {
      return hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "output, input or kernel is null");
    }
    if (!checkImage(input, where) || !checkImage(output, where)) {
      return hux_error_get_code();
    }
    if (filter != HUX_FILTER_MEDIAN) {
      return hux_error_set_message(where, HUX_ERROR_UNSUPPORTED_MODE, "filter %u", filter);
    }
    if (border != HUX_BORDER_FILTER && border != HUX_BORDER_COPY) {
      return hux_error_set_message(where, HUX_ERROR_UNSUPPORTED_MODE, "border mode %u", border);
    }
    if (hux_image_get_size_x(output) != hux_image_get_size_x(input) ||
        hux_image_get_size_y(output) != hux_image_get_size_y(input)) {
      return hux_error_set_message(where, HUX_ERROR_INCOMPATIBLE_INPUT, "output and input differ in size");
    }
    if (hux_image_get_type(output) != hux_image_get_type(input)) {
      return hux_error_set_message(where, HUX_ERROR_TYPE_MISMATCH, "output and input differ in type");
    }
    // Without a set element every pixel would end with n = 0, and the result would be an image of
    // rejected zeros.
    if (hux_mask_count(kernel) < 1) {
      return hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "the kernel selects no element");
    }
    std::unique_ptr<hux_image, void (*)(hux_image*)> copy(nullptr, hux_image_delete);
    // Filtering in place would read neighbours that earlier pixels have already overwritten. The
    // duplicate keeps the original pixels and marks, and is deleted on return after filterMedian
    // has finished.
    if (output == input) {
      copy.reset(hux_image_duplicate(input));
      if (!copy) {
        return hux_error_get_code();
      }
    }
    return filterMedian(output, copy ? copy.get() : input, kernel, border == HUX_BORDER_COPY, where);
  });
}

}  // extern "C"
