// Statistics, extremes, quality estimate and sigma of images.
#include "vyx/imageStats.h"

#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "PixelVisit.h"
#include "vyx/HuxHandles.h"

namespace {

using vyx::HuxBivectorPtr;
using vyx::HuxImagePtr;
using vyx::HuxMaskPtr;
using vyx::HuxStatsPtr;

const unsigned STATS_ALL = HUX_STATS_ALL;

// Scans the row-major buffer with indices from 0 and flags through the library, which counts from
// 1. With a width of 4, buffer element 6 is y = 1, x = 2 and is rejected as pixel (3, 2).
template <typename T, typename Unusable>
void rejectWhere(hux_image* image, const T* pixels, hux_size width, hux_size height, Unusable unusable) {
  for (hux_size y = 0; y < height; ++y) {
    const T* row = pixels + y * width;
    for (hux_size x = 0; x < width; ++x) {
      if (unusable(row[x])) hux_image_reject(image, x + 1, y + 1);
    }
  }
}

// Flags every real pixel for which unusable(value) holds as rejected (int pixels are always finite).
template <typename Unusable>
void rejectReal(hux_image* image, Unusable unusable) {
  const hux_size width = hux_image_get_size_x(image);
  const hux_size height = hux_image_get_size_y(image);
  // An image without pixels has no buffer to walk, so it leaves before the type and data are asked
  // for.
  if (width < 1 || height < 1) return;
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_FLOAT:
      rejectWhere(image, hux_image_get_data_float_const(image), width, height, unusable);
      break;
    case HUX_TYPE_DOUBLE:
      rejectWhere(image, hux_image_get_data_double_const(image), width, height, unusable);
      break;
    default:
      break;
  }
}

void rejectNonFinite(hux_image* image) {
  rejectReal(image, [](double value) { return !std::isfinite(value); });
}

// Whether a pixel that is not rejected holds NaN or an infinity.
template <typename T>
bool anyUnrejectedNonFinite(const T* pixels, hux_size count, const hux_binary* rejected) {
  // Stops at the first hit. A null rejected means that no pixel is flagged, so any non-finite
  // value then counts.
  for (hux_size i = 0; i < count; ++i) {
    if (!std::isfinite(pixels[i]) && (rejected == nullptr || rejected[i] == HUX_BINARY_0)) return true;
  }
  return false;
}

// compute(image), or, when a pixel that is not rejected holds NaN or an infinity, compute of a copy
// whose non-finite pixels are rejected: statistics leave out every pixel without a finite value.
template <typename Compute>
auto withFiniteValues(const hux_image* image, Compute compute) -> decltype(compute(image)) {
  const hux_size count = hux_image_get_size_x(image) * hux_image_get_size_y(image);
  // The bad pixel map is read without changing the image. A non-finite pixel that is already
  // flagged there needs no copy.
  const hux_mask* mask = count > 0 ? hux_image_get_bpm_const(image) : nullptr;
  const hux_binary* rejected = mask != nullptr ? hux_mask_get_data_const(mask) : nullptr;
  bool non_finite = false;
  if (count > 0 && hux_image_get_type(image) == HUX_TYPE_FLOAT) {
    non_finite = anyUnrejectedNonFinite(hux_image_get_data_float_const(image), count, rejected);
  } else if (count > 0 && hux_image_get_type(image) == HUX_TYPE_DOUBLE) {
    non_finite = anyUnrejectedNonFinite(hux_image_get_data_double_const(image), count, rejected);
  }
  // An image whose unflagged values are all finite costs one scan and no copy.
  if (!non_finite) return compute(image);
  HuxImagePtr copy(hux_image_duplicate(image));
  // When no copy can be made, the result comes from the image as it is.
  if (!copy) return compute(image);
  // Only the copy is flagged, so the caller's const image keeps its own bad pixels.
  rejectNonFinite(copy.get());
  // The copy is gone after this return, so compute must give back a value or an object of its own,
  // not a pointer into the image.
  return compute(copy.get());
}

// Reads minimum and maximum in one pass over the image, noting the error state of the read.
void readExtremes(const hux_image* image, bool reset_each, double* min, double* max, hux_error_code* min_code,
                  hux_error_code* max_code) {
  // Clears errors left by earlier calls, so that the code noted below belongs to this read alone.
  // This also discards an error the caller has not looked at yet.
  hux_error_reset();
  const HuxStatsPtr stats(hux_stats_new_from_image(image, HUX_STATS_MIN | HUX_STATS_MAX));
  *min = stats ? hux_stats_get_min(stats.get()) : 0.0;
  *max = stats ? hux_stats_get_max(stats.get()) : 0.0;
  *min_code = *max_code = hux_error_get_code();
  // With reset_each the caller learns of a failure only through the two codes; without it the
  // library's error state stays set for the caller to examine.
  if (reset_each) hux_error_reset();
}

// Minimum and maximum; when either is not finite, those of a copy whose NaN and infinite pixels are
// rejected.
bool extremesWithoutNan(const hux_image* image, bool reset_each, double* min, double* max) {
  hux_error_code min_code = HUX_ERROR_NONE;
  hux_error_code max_code = HUX_ERROR_NONE;
  readExtremes(image, reset_each, min, max, &min_code, &max_code);
  // The copy is made only after the first read shows a non-finite extreme. A read without
  // statistics gives 0.0 twice, which is finite, so it skips this branch and is judged by its
  // codes below.
  if (!std::isfinite(*min) || !std::isfinite(*max)) {
    HuxImagePtr copy(hux_image_duplicate(image));
    if (!copy) {
      // Carries the error of the failed duplication into the common test below, which then sets
      // both results to -1.
      min_code = hux_error_get_code();
    } else {
      rejectNonFinite(copy.get());
      // Overwrites both values and both codes, so an error from the first read no longer counts
      // once the copy has been read.
      readExtremes(copy.get(), reset_each, min, max, &min_code, &max_code);
    }
  }
  // Both outputs become -1 on failure, so a half-valid pair is not passed on. As -1 can also be a
  // real pixel value, callers must test the result.
  if (min_code != HUX_ERROR_NONE || max_code != HUX_ERROR_NONE) {
    *min = -1.0;
    *max = -1.0;
    return false;
  }
  return true;
}

// Largest useful median kernel side: from every pixel it already covers the whole image.
double kernelLimit(hux_size width, hux_size height) { return 2.0 * static_cast<double>(std::max(width, height)) + 1; }

}  // namespace

// The extremes go straight to the library, without the search for non-finite pixels that the mean
// makes.
double MaxPixelHuxImage(const hux_image* image) { return hux_image_get_max(image); }
double MinPixelHuxImage(const hux_image* image) { return hux_image_get_min(image); }
// One NaN in the sum would make the whole mean NaN. With it rejected, the pixels 1, 3 and NaN give
// 2.
double MeanPixelHuxImage(const hux_image* image) {
  return withFiniteValues(image, [](const hux_image* usable) { return hux_image_get_mean(usable); });
}

double MaxPixelHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury) {
  return hux_image_get_max_window(image, llx, lly, urx, ury);
}
double MinPixelHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury) {
  return hux_image_get_min_window(image, llx, lly, urx, ury);
}
// The search for non-finite values covers the whole image, so a NaN outside the window also causes
// a copy, though it has no part in the window's mean.
double MeanPixelHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury) {
  return withFiniteValues(
      image, [=](const hux_image* usable) { return hux_image_get_mean_window(usable, llx, lly, urx, ury); });
}

// The caller owns the returned statistics and must release them, as the RMS functions below do
// through HuxStatsPtr.
hux_stats* StatsHuxImage(const hux_image* image) {
  return withFiniteValues(image, [](const hux_image* usable) { return hux_stats_new_from_image(usable, STATS_ALL); });
}

hux_stats* StatsHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury) {
  return withFiniteValues(image, [=](const hux_image* usable) {
    return hux_stats_new_from_image_window(usable, STATS_ALL, llx, lly, urx, ury);
  });
}

// Root of sqflux divided by the number of pixels: a sqflux of 50 over 2 pixels gives 5. Null
// statistics or a count of zero give 0.0, which avoids dividing by zero.
double RmsValueHuxStats(const hux_stats* stats_hux) {
  if (stats_hux == nullptr) return 0.0;
  const hux_size pixels = hux_stats_get_npix(stats_hux);
  if (pixels == 0) return 0.0;
  return std::sqrt(hux_stats_get_sqflux(stats_hux) / static_cast<double>(pixels));
}

// The temporary HuxStatsPtr lives until the end of the full expression, so the statistics are
// released only after the value has been computed.
double RmsValueHuxImage(const hux_image* image) { return RmsValueHuxStats(HuxStatsPtr(StatsHuxImage(image)).get()); }

double RmsValueHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury) {
  return RmsValueHuxStats(HuxStatsPtr(StatsHuxImageWindow(image, llx, lly, urx, ury)).get());
}

// Copies the figures into a structure made with new, which the caller must delete. It keeps no
// link to stats_hux, so the callers below can release that at once. Null gives null.
HuxStatistics* StatisticsHuxStats(const hux_stats* stats_hux) {
  if (stats_hux == nullptr) return nullptr;
  const hux_size pixels = hux_stats_get_npix(stats_hux);
  HuxStatistics* statistics = new HuxStatistics;
  // Limited before the narrowing cast: 3000000000 pixels are reported as 2147483647 instead of
  // wrapping to a negative number.
  statistics->pix_num = static_cast<int32_t>(std::min<hux_size>(pixels, std::numeric_limits<int32_t>::max()));
  statistics->min_val = hux_stats_get_min(stats_hux);
  statistics->max_val = hux_stats_get_max(stats_hux);
  statistics->mean_val = hux_stats_get_mean(stats_hux);
  // Reads the pixel count from the statistics again, so the limit on pix_num does not distort the
  // RMS.
  statistics->rms_val = RmsValueHuxStats(stats_hux);
  return statistics;
}

HuxStatistics* StatisticsHuxImage(const hux_image* image) {
  return StatisticsHuxStats(HuxStatsPtr(StatsHuxImage(image)).get());
}

HuxStatistics* StatisticsHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury) {
  return StatisticsHuxStats(HuxStatsPtr(StatsHuxImageWindow(image, llx, lly, urx, ury)).get());
}

bool FwhmValuesHuxImage(const hux_image* image, int x_pos, int y_pos, double* fwhm_x, double* fwhm_y) {
  return hux_image_get_fwhm(image, x_pos, y_pos, fwhm_x, fwhm_y) == HUX_ERROR_NONE;
}

hux_apertures* AperturesHuxImage(const hux_image* image, double sigma) {
  return hux_apertures_extract_sigma(image, sigma);
}

// Replaces the content of an existing file. False means that the file could not be opened and
// nothing was dumped.
bool AperturesHuxImageDump(const char* file_name, const hux_apertures* apertures) {
  std::FILE* file = std::fopen(file_name, "w");
  if (file == nullptr) return false;
  hux_apertures_dump(apertures, file);
  std::fclose(file);
  return true;
}

// Changes the image: NaN pixels are flagged as rejected in place, while infinities keep their
// state. Integer images are left as they are.
void CheckForNanValues(hux_image* image) {
  rejectReal(image, [](double value) { return std::isnan(value); });
}

// Sets both outputs to -1 before the null test, so they are defined on every path. The error state
// of the last read is left for the caller.
bool MinMaxPixelsHuxImage(const hux_image* image, double* min, double* max) {
  *min = -1.0;
  *max = -1.0;
  if (image == nullptr) return false;
  return extremesWithoutNan(image, false, min, max);
}

// The visitor's callback returns nothing and cannot end the walk, so a hit on the first pixel does
// not shorten it.
bool HasFinitePixel(const hux_image* image) {
  bool found = false;
  vyx::detail::ForEachUsablePixelValue(image, [&found](double) { found = true; });
  return found;
}

// NaN marks statistics that could not be made, because 0.0 would look like a real median.
double MedianPixelHuxImage(const hux_image* image) {
  const HuxStatsPtr stats(withFiniteValues(
      image, [](const hux_image* usable) { return hux_stats_new_from_image(usable, HUX_STATS_MEDIAN); }));
  return stats ? hux_stats_get_median(stats.get()) : std::numeric_limits<double>::quiet_NaN();
}

// Clears the library's error after each read, so the result is what tells of a failed read.
// GetCutValuesPercentage returns on false and so leaves its caller with -1 in both cuts.
bool MinMaxInvalidCheck(const hux_image* image, double* min, double* max) {
  return extremesWithoutNan(image, true, min, max);
}

// Takes the extremes of a median-filtered copy, so that single outlying pixels weigh less. Each
// return of false leaves both outputs at -1.
bool MedianMinMaxPixelsHuxImage(const hux_image* image, double* min, double* max, double kernel_size) {
  *min = -1.0;
  *max = -1.0;
  const hux_size width = hux_image_get_size_x(image);
  const hux_size height = hux_image_get_size_y(image);
  const hux_type type = hux_image_get_type(image);
  if (width < 1 || height < 1 || type == HUX_TYPE_INVALID) return false;
  // A kernel that is not a number or below one pixel is refused; one beyond the image is cut to
  // a size that covers the whole image from every pixel (the same medians).
  if (!(kernel_size >= 1.0)) return false;
  // The limit is applied while the size is still a double, since casting a huge or infinite value
  // to an integer is undefined. For a 100 x 50 image a side of 1e9 becomes 201, and 3.7 is cut to
  // 3.
  const hux_size side = static_cast<hux_size>(std::min(kernel_size, kernelLimit(width, height)));
  HuxMaskPtr kernel(hux_mask_new(side, side));
  if (!kernel) return false;
  // Inverting the new, unset mask selects all its elements, so the full square takes part in each
  // median.
  hux_mask_not(kernel.get());

  HuxImagePtr filtered(hux_image_new(width, height, type));
  if (!filtered) return false;
  if (hux_image_filter_mask(filtered.get(), image, kernel.get(), HUX_FILTER_MEDIAN, HUX_BORDER_FILTER) !=
      HUX_ERROR_NONE) {
    return false;
  }
  *min = hux_image_get_min(filtered.get());
  *max = hux_image_get_max(filtered.get());
  // The filtered image belongs to this function, so its non-finite pixels can be rejected
  // directly, without another copy.
  if (!std::isfinite(*min) || !std::isfinite(*max)) {
    rejectNonFinite(filtered.get());
    *min = hux_image_get_min(filtered.get());
    *max = hux_image_get_max(filtered.get());
  }
  return true;
}

// Positions count from 1. The rejection flag comes back through is_rejected, and the caller must
// look at it before using the value.
double PixelValueHuxImage(const hux_image* image, int x_pos, int y_pos, int* is_rejected) {
  return hux_image_get(image, x_pos, y_pos, is_rejected);
}

bool Get_IQE_Values(const hux_image* subImage, double* x_axis_angle, double* background, double* peak_above_background,
                    double* fwhm_x, double* fwhm_y, double* object_coord_x, double* object_coord_y) {
  if (subImage == nullptr) return false;
  HuxImagePtr single(hux_image_cast(subImage, HUX_TYPE_FLOAT));
  if (!single) return false;
  // The window from 1, 1 to the two sizes spans the whole image, as its upper corner is included.
  HuxBivectorPtr estimate(
      hux_image_iqe(single.get(), 1, 1, hux_image_get_size_x(single.get()), hux_image_get_size_y(single.get())));
  if (!estimate) return false;
  // The values belong to estimate and must be read before it is released at the end of the
  // function.
  const double* values = hux_bivector_get_x_data_const(estimate.get());
  *object_coord_x = values[HUX_IQE_X] - 1.0;
  *object_coord_y = values[HUX_IQE_Y] - 1.0;
  *fwhm_x = values[HUX_IQE_FWHM_X];
  *fwhm_y = values[HUX_IQE_FWHM_Y];
  *x_axis_angle = values[HUX_IQE_ANGLE];
  *peak_above_background = values[HUX_IQE_PEAK];
  *background = values[HUX_IQE_BACKGROUND];
  return true;
}

// Gives two results from one library call: the returned value and the one written through sigma.
// The pointer is captured by value, so the caller's variable is filled even when a copy of the
// image is used.
double SigmaHuxImage(const hux_image* image, double* sigma) {
  return withFiniteValues(image, [sigma](const hux_image* usable) { return hux_image_get_mad(usable, sigma); });
}

double SigmaHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury, double* sigma) {
  return withFiniteValues(
      image, [=](const hux_image* usable) { return hux_image_get_mad_window(usable, llx, lly, urx, ury, sigma); });
}
