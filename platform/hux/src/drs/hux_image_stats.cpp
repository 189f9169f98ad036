// Single statistics of an image or a window.
#include "hux_drs_guard.hpp"
#include "hux_drs_stats.hpp"

#include <optional>

using hux::drs::guarded;
using hux::drs::guardedCode;
using hux::drs::Window;

namespace {

// Computes the statistics `what` of the image or the window; null on failure (error recorded).
std::unique_ptr<hux_stats> statsOf(const char* where, const hux_image* image, const std::optional<Window>& window,
                                   unsigned what) {
  // The image must be checked first, because wholeImage takes it as the source of the window.
  if (!hux::drs::checkImage(image, where)) {
    return nullptr;
  }
  return hux::drs::computeStats(image, window ? *window : hux::drs::wholeImage(image), what, where);
}

// Returns the field chosen by the member pointer. The caller must pass the option in `what` that
// makes computeStats fill that field. A failure gives 0.0, which can also be a true result, so
// only the recorded error tells them apart.
double valueOf(const char* where, const hux_image* image, const std::optional<Window>& window, unsigned what,
               double hux_stats::*member) {
  return guarded(where, 0.0, [&] {
    const std::unique_ptr<hux_stats> stats = statsOf(where, image, window, what);
    return stats ? (*stats).*member : 0.0;
  });
}

// Expects exactly HUX_STATS_MINPOS or HUX_STATS_MAXPOS in `what`. Both outputs are set to -1
// before the computation, and they keep that value when it fails.
hux_error_code positionOf(const char* where, const hux_image* image, const std::optional<Window>& window, unsigned what,
                          hux_size* x, hux_size* y) {
  if (x == nullptr || y == nullptr) {
    return hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "position output is null");
  }
  *x = *y = -1;
  return guardedCode(where, [&] {
    const std::unique_ptr<hux_stats> stats = statsOf(where, image, window, what);
    if (!stats) {
      return hux_error_get_code();
    }
    // Any option other than HUX_STATS_MINPOS would read the maximum's fields, so a new kind of
    // position needs its own case here.
    const bool min = what == HUX_STATS_MINPOS;
    *x = min ? stats->minX : stats->maxX;
    *y = min ? stats->minY : stats->maxY;
    return HUX_ERROR_NONE;
  });
}

// The median, and in *sigma the statistic `deviation` (HUX_STATS_MAD or HUX_STATS_MEDIAN_DEV).
double medianAndDeviation(const char* where, const hux_image* image, const std::optional<Window>& window,
                          unsigned deviation, double* sigma) {
  // Tested before the guarded part because sigma is written right after this, even when the image
  // later turns out to be unusable.
  if (sigma == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "sigma is null");
    return 0.0;
  }
  *sigma = 0.0;
  return guarded(where, 0.0, [&] {
    // Both statistics are requested in one call, so the median and the deviation come from the
    // same pass through computeStats and the same window.
    const std::unique_ptr<hux_stats> stats = statsOf(where, image, window, HUX_STATS_MEDIAN | deviation);
    if (!stats) {
      return 0.0;
    }
    *sigma = deviation == HUX_STATS_MAD ? stats->mad : stats->medianDev;
    // *sigma has received the deviation just as computeStats delivered it, with no scaling to a
    // standard deviation here.
    return stats->median;
  });
}

}  // namespace

extern "C" {

// Each use defines two functions: name = min gives hux_image_get_min for the whole image and
// hux_image_get_min_window for a window. __func__ is expanded inside the generated functions, so
// errors carry the name the caller used. The option must match the member.
#define HUX_DRS_IMAGE_VALUE(name, option, member)                                                        \
  double hux_image_get_##name(const hux_image* image) {                                                  \
    return valueOf(__func__, image, std::nullopt, option, &hux_stats::member);                           \
  }                                                                                                      \
  double hux_image_get_##name##_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, \
                                       hux_size ury) {                                                   \
    return valueOf(__func__, image, Window{llx, lly, urx, ury}, option, &hux_stats::member);             \
  }

// The two centroid entries share one option and differ only in the member, so asking for both
// coordinates computes the statistics twice.
HUX_DRS_IMAGE_VALUE(min, HUX_STATS_MIN, min)
HUX_DRS_IMAGE_VALUE(max, HUX_STATS_MAX, max)
HUX_DRS_IMAGE_VALUE(mean, HUX_STATS_MEAN, mean)
HUX_DRS_IMAGE_VALUE(median, HUX_STATS_MEDIAN, median)
HUX_DRS_IMAGE_VALUE(stdev, HUX_STATS_STDEV, stdev)
HUX_DRS_IMAGE_VALUE(flux, HUX_STATS_FLUX, flux)
HUX_DRS_IMAGE_VALUE(absflux, HUX_STATS_ABSFLUX, absflux)
HUX_DRS_IMAGE_VALUE(sqflux, HUX_STATS_SQFLUX, sqflux)
HUX_DRS_IMAGE_VALUE(centroid_x, HUX_STATS_CENTROID, centroidX)
HUX_DRS_IMAGE_VALUE(centroid_y, HUX_STATS_CENTROID, centroidY)

#undef HUX_DRS_IMAGE_VALUE

hux_error_code hux_image_get_minpos(const hux_image* image, hux_size* x, hux_size* y) {
  // std::nullopt stands for the whole image; statsOf replaces it once the image has been checked.
  return positionOf(__func__, image, std::nullopt, HUX_STATS_MINPOS, x, y);
}
hux_error_code hux_image_get_maxpos(const hux_image* image, hux_size* x, hux_size* y) {
  return positionOf(__func__, image, std::nullopt, HUX_STATS_MAXPOS, x, y);
}
hux_error_code hux_image_get_minpos_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                           hux_size ury, hux_size* x, hux_size* y) {
  // The corners are passed on in the order llx, lly, urx, ury, which is the field order of Window;
  // swapping two would compile without complaint.
  return positionOf(__func__, image, Window{llx, lly, urx, ury}, HUX_STATS_MINPOS, x, y);
}
hux_error_code hux_image_get_maxpos_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                           hux_size ury, hux_size* x, hux_size* y) {
  return positionOf(__func__, image, Window{llx, lly, urx, ury}, HUX_STATS_MAXPOS, x, y);
}

// The return value is the median; the median absolute deviation arrives in *sigma. When the
// computation fails both are 0.0.
double hux_image_get_mad(const hux_image* image, double* sigma) {
  return medianAndDeviation(__func__, image, std::nullopt, HUX_STATS_MAD, sigma);
}
double hux_image_get_mad_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, hux_size ury,
                                double* sigma) {
  return medianAndDeviation(__func__, image, Window{llx, lly, urx, ury}, HUX_STATS_MAD, sigma);
}
// Like the function above, it returns the median, but *sigma receives the medianDev field instead
// of mad.
double hux_image_get_median_dev(const hux_image* image, double* sigma) {
  return medianAndDeviation(__func__, image, std::nullopt, HUX_STATS_MEDIAN_DEV, sigma);
}
double hux_image_get_median_dev_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, hux_size ury,
                                       double* sigma) {
  return medianAndDeviation(__func__, image, Window{llx, lly, urx, ury}, HUX_STATS_MEDIAN_DEV, sigma);
}

}  // extern "C"
