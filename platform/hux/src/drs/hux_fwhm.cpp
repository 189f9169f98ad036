// Full widths at half maximum along the row and the column through a pixel.
#include "hux_drs_guard.hpp"
#include "hux_drs_median.hpp"

#include <hux/hux_drs.h>

#include <cmath>
#include <limits>
#include <vector>

namespace hux::drs {
namespace {

// Marks unusable pixels in a profile and a crossing that was not found; test for it with
// std::isnan, as NaN never compares equal.
constexpr double kMissing = std::numeric_limits<double>::quiet_NaN();

// One line of pixels; unusable ones are NaN.
template <typename T>
std::vector<double> profile(const PixelView<T>& view, hux_size first, hux_size step, hux_size length) {
  // The same loop reads rows and columns. With nx = 100, row 3 starts at index 200 with step 1,
  // and column 5 starts at index 4 with step 100.
  std::vector<double> values(static_cast<size_t>(length));
  for (hux_size i = 0; i < length; ++i) {
    const hux_size index = first + i * step;
    const bool rejected = view.rejected != nullptr && view.rejected[index] != HUX_BINARY_0;
    values[static_cast<size_t>(i)] = rejected ? kMissing : static_cast<double>(view.pixels[index]);
  }
  return values;
}

// Position (in steps from `from`, signed by direction) where the profile first drops below half
// on one side, linearly interpolated; NaN when it does not before the end.
double crossing(const std::vector<double>& line, hux_size from, int direction, double half) {
  // Holds the nearest usable sample that was not below half. It starts at the centre pixel, which
  // measure has checked to be above half.
  hux_size last = from;
  for (hux_size i = from + direction; i >= 0 && i < static_cast<hux_size>(line.size()); i += direction) {
    const double value = line[static_cast<size_t>(i)];
    // Unusable pixels are stepped over, so the interpolation below may span a gap wider than one
    // step.
    if (std::isnan(value)) {
      continue;
    }
    const double previous = line[static_cast<size_t>(last)];
    if (value < half) {
      // With half = 50, a value of 80 at position 10 and 20 at position 11, the fraction is 0.5
      // and the crossing 10.5. The divisor is positive because previous is at least half and value
      // is below it. Going left, i - last is negative and moves the result left.
      const double fraction = (previous - half) / (previous - value);
      return static_cast<double>(last) + fraction * static_cast<double>(i - last);
    }
    last = i;
  }
  return kMissing;
}

// A found width cannot be negative, since the crossings lie on opposite sides of the centre; -1
// can therefore stand for a missing one.
double widthAt(const std::vector<double>& line, hux_size centre, double half) {
  const double right = crossing(line, centre, 1, half);
  const double left = crossing(line, centre, -1, half);
  return std::isnan(right) || std::isnan(left) ? -1.0 : right - left;
}

template <typename T>
hux_error_code measure(const PixelView<T>& view, hux_size x, hux_size y, double& fwhmX, double& fwhmY,
                       const char* where) {
  const std::vector<double> row = profile(view, (y - 1) * view.nx, 1, view.nx);
  const std::vector<double> column = profile(view, x - 1, view.nx, view.ny);
  // The peak is the value of the requested pixel itself, even if a brighter one lies on the same
  // row or column.
  const double peak = row[static_cast<size_t>(x - 1)];
  if (std::isnan(peak)) {
    return hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "pixel %lld,%lld is not usable", x, y);
  }
  std::vector<double> around;
  for (const double value : row) {
    if (!std::isnan(value)) {
      around.push_back(value);
    }
  }
  // The requested pixel is already in the list from the row, so the column leaves it out to avoid
  // counting it twice.
  for (hux_size i = 0; i < view.ny; ++i) {
    if (i != y - 1 && !std::isnan(column[static_cast<size_t>(i)])) {
      around.push_back(column[static_cast<size_t>(i)]);
    }
  }
  const double background = medianInPlace(around);
  // This puts half strictly between background and peak, as crossing needs. For a background of
  // 100 and a peak of 300, half is 200.
  if (!(peak > background)) {
    return hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "pixel %lld,%lld is not above the background %g", x,
                                 y, background);
  }
  const double half = background + 0.5 * (peak - background);
  // The references lead straight to the caller's outputs. If only one direction has both
  // crossings, its width remains there beside the other's -1 when the error is returned.
  fwhmX = widthAt(row, x - 1, half);
  fwhmY = widthAt(column, y - 1, half);
  if (fwhmX < 0.0 || fwhmY < 0.0) {
    return hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "no half-maximum crossing on both sides");
  }
  return HUX_ERROR_NONE;
}

}  // namespace
}  // namespace hux::drs

extern "C" {

hux_error_code hux_image_get_fwhm(const hux_image* image, hux_size x, hux_size y, double* fwhm_x, double* fwhm_y) {
  using namespace hux::drs;
  const char* where = __func__;
  if (fwhm_x == nullptr || fwhm_y == nullptr) {
    return hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "output is null");
  }
  *fwhm_x = *fwhm_y = -1.0;
  return guardedCode(where, [&] {
    // A window of one pixel makes the window check serve as the test of image and position before
    // measure indexes with them.
    if (!checkWindow(image, Window{x, y, x, y}, where)) {
      return hux_error_get_code();
    }
    return withView(image, [&](const auto& view) { return measure(view, x, y, *fwhm_x, *fwhm_y, where); });
  });
}

}  // extern "C"
