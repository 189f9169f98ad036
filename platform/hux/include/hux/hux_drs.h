/* Data-reduction part of the hux image library (libhuxdrs): statistics, filters, apertures and
 * fitting, built on the core API.
 *
 * Common rules
 * - Positions count from 1 (x the column, y the row); windows (llx, lly, urx, ury) are inclusive
 *   and must lie inside the image (HUX_ERROR_ACCESS_OUT_OF_RANGE otherwise). Images of type
 *   HUX_TYPE_INT, HUX_TYPE_FLOAT and HUX_TYPE_DOUBLE are accepted everywhere.
 * - Rejected (bad) pixels never take part.
 * - Not-a-number values: statistics propagate them. A good (not rejected) NaN pixel makes every
 *   value statistic NaN (min, max, mean, median, stdev, fluxes, centroid, mad, median_dev) and the
 *   min/max positions point at the first NaN pixel; reject such pixels to leave them out. A median
 *   that is infinite or undefined (as many +inf as -inf pixels) gives a NaN mad. The
 *   analysis functions (filters, apertures, FWHM, image-quality estimate, Gaussian fit) treat a NaN
 *   pixel as a rejected one; apertures, the image-quality estimate and the Gaussian fit treat an
 *   infinite pixel so too.
 * - The median of an even number of values is the mean of the two central ones.
 * - A failing call records the error of the calling thread (hux_error_get_code) and returns null,
 *   0 (values), -1 (sizes and positions) or a non-zero hux_error_code.
 * - Large images are processed by several threads; results do not depend on the thread count. */
#ifndef HUX_DRS_H
#define HUX_DRS_H

#include <stdio.h>

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

typedef struct hux_stats hux_stats;
typedef struct hux_apertures hux_apertures;

/* ======================================================================================== */
/* Statistics                                                                                */
/* ======================================================================================== */

/* What a statistics object holds (bit values, combined with |). */
typedef enum hux_stats_option {
  HUX_STATS_MIN = 1 << 1,
  HUX_STATS_MAX = 1 << 2,
  HUX_STATS_MEAN = 1 << 3,
  HUX_STATS_MEDIAN = 1 << 4,
  HUX_STATS_STDEV = 1 << 5,       /* sample standard deviation (n - 1); 0 for one pixel */
  HUX_STATS_FLUX = 1 << 6,        /* sum of the values */
  HUX_STATS_ABSFLUX = 1 << 7,     /* sum of the absolute values */
  HUX_STATS_SQFLUX = 1 << 8,      /* sum of the squared values */
  HUX_STATS_MINPOS = 1 << 9,      /* position of the first smallest pixel (scan order: row 1 first) */
  HUX_STATS_MAXPOS = 1 << 10,     /* position of the first largest pixel */
  HUX_STATS_CENTROID = 1 << 11,   /* position weighted by value - min; the geometric centre of the
                                     good pixels when all values are equal */
  HUX_STATS_MEDIAN_DEV = 1 << 12, /* mean absolute deviation from the median */
  HUX_STATS_MAD = 1 << 13,        /* median absolute deviation from the median */
  HUX_STATS_ALL = 16382           /* every statistic above */
} hux_stats_option;

/* Statistics of the good pixels of the image (or of the window). what is a non-zero combination of
 * HUX_STATS_* bits. Null when no pixel is good (HUX_ERROR_DATA_NOT_FOUND). */
HUX_EXPORT hux_stats* hux_stats_new_from_image(const hux_image* image, unsigned what);
HUX_EXPORT hux_stats* hux_stats_new_from_image_window(const hux_image* image, unsigned what, hux_size llx, hux_size lly,
                                                      hux_size urx, hux_size ury);
HUX_EXPORT void hux_stats_delete(hux_stats* stats);

/* Getters. Asking for a statistic that the object was not made with records
 * HUX_ERROR_ILLEGAL_INPUT and gives 0 (-1 for positions). The number of pixels is always there. */
HUX_EXPORT hux_size hux_stats_get_npix(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_min(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_max(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_mean(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_median(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_stdev(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_flux(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_absflux(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_sqflux(const hux_stats* stats);
HUX_EXPORT hux_size hux_stats_get_min_x(const hux_stats* stats);
HUX_EXPORT hux_size hux_stats_get_min_y(const hux_stats* stats);
HUX_EXPORT hux_size hux_stats_get_max_x(const hux_stats* stats);
HUX_EXPORT hux_size hux_stats_get_max_y(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_centroid_x(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_centroid_y(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_median_dev(const hux_stats* stats);
HUX_EXPORT double hux_stats_get_mad(const hux_stats* stats);
/* Writes "<name>: <value>" lines of the statistics in what (which the object must hold). */
HUX_EXPORT hux_error_code hux_stats_dump(const hux_stats* stats, unsigned what, FILE* stream);

/* Single statistics of the good pixels of an image or a window (0 on failure). */
HUX_EXPORT double hux_image_get_min(const hux_image* image);
HUX_EXPORT double hux_image_get_max(const hux_image* image);
HUX_EXPORT double hux_image_get_mean(const hux_image* image);
HUX_EXPORT double hux_image_get_median(const hux_image* image);
HUX_EXPORT double hux_image_get_stdev(const hux_image* image);
HUX_EXPORT double hux_image_get_flux(const hux_image* image);
HUX_EXPORT double hux_image_get_absflux(const hux_image* image);
HUX_EXPORT double hux_image_get_sqflux(const hux_image* image);
HUX_EXPORT double hux_image_get_centroid_x(const hux_image* image);
HUX_EXPORT double hux_image_get_centroid_y(const hux_image* image);
HUX_EXPORT double hux_image_get_min_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                           hux_size ury);
HUX_EXPORT double hux_image_get_max_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                           hux_size ury);
HUX_EXPORT double hux_image_get_mean_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                            hux_size ury);
HUX_EXPORT double hux_image_get_median_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                              hux_size ury);
HUX_EXPORT double hux_image_get_stdev_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                             hux_size ury);
HUX_EXPORT double hux_image_get_flux_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                            hux_size ury);
HUX_EXPORT double hux_image_get_absflux_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                               hux_size ury);
HUX_EXPORT double hux_image_get_sqflux_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                              hux_size ury);
HUX_EXPORT double hux_image_get_centroid_x_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                                  hux_size ury);
HUX_EXPORT double hux_image_get_centroid_y_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                                  hux_size ury);
/* Positions of the first smallest / largest good pixel (-1 on failure). */
HUX_EXPORT hux_error_code hux_image_get_minpos(const hux_image* image, hux_size* x, hux_size* y);
HUX_EXPORT hux_error_code hux_image_get_maxpos(const hux_image* image, hux_size* x, hux_size* y);
HUX_EXPORT hux_error_code hux_image_get_minpos_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                                      hux_size ury, hux_size* x, hux_size* y);
HUX_EXPORT hux_error_code hux_image_get_maxpos_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                                      hux_size ury, hux_size* x, hux_size* y);
/* The median; *sigma (not null) receives the median absolute deviation from it (_mad) or the mean
 * absolute deviation from it (_median_dev). */
HUX_EXPORT double hux_image_get_mad(const hux_image* image, double* sigma);
HUX_EXPORT double hux_image_get_mad_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                           hux_size ury, double* sigma);
HUX_EXPORT double hux_image_get_median_dev(const hux_image* image, double* sigma);
HUX_EXPORT double hux_image_get_median_dev_window(const hux_image* image, hux_size llx, hux_size lly, hux_size urx,
                                                  hux_size ury, double* sigma);

/* ======================================================================================== */
/* Filters                                                                                   */
/* ======================================================================================== */

typedef enum hux_filter_mode { HUX_FILTER_MEDIAN = 8 } hux_filter_mode;

typedef enum hux_border_mode {
  HUX_BORDER_FILTER = 0, /* at the border the kernel is cut to the part inside the image */
  HUX_BORDER_COPY = 1    /* pixels whose kernel does not fit wholly are copied from the input */
} hux_border_mode;

/* Filters input into output (same size and type; they may be the same image). The kernel is a
 * mask whose set elements select the neighbours; its element (nx/2 + 1, ny/2 + 1) (integer
 * division) lies on the filtered pixel, so odd sizes are centred. Rejected and NaN input pixels are
 * left out of every neighbourhood; an output pixel without any good neighbour is set to 0 and
 * rejected, every other output pixel is good. The median of an int image is rounded to the
 * nearest integer (halves away from zero). */
HUX_EXPORT hux_error_code hux_image_filter_mask(hux_image* output, const hux_image* input, const hux_mask* kernel,
                                                unsigned filter, unsigned border);

/* ======================================================================================== */
/* Labels and apertures                                                                      */
/* ======================================================================================== */

/* Labels the 8-connected regions of set elements: a new HUX_TYPE_INT image, 0 outside the regions,
 * 1 .. n inside, numbered in the order in which the scan (row 1 first, x fastest) first meets them.
 * *nlabels (may be null) receives n. */
HUX_EXPORT hux_image* hux_image_labelise_mask(const hux_mask* mask, hux_size* nlabels);

/* Apertures of a label image (HUX_TYPE_INT, same size, labels 1 .. n, 0 elsewhere): one aperture
 * per label, numbered by it. Rejected and NaN pixels do not count; a label without any good pixel
 * is an error (HUX_ERROR_ILLEGAL_INPUT). */
HUX_EXPORT hux_apertures* hux_apertures_new_from_image(const hux_image* image, const hux_image* labels);

/* The objects of an image: the 8-connected regions of good pixels above
 * median + sigma * noise, where median and noise (1.4826 x MAD, or the standard deviation when the
 * MAD is 0) are those of all good pixels. sigma must be > 0. Null with HUX_ERROR_DATA_NOT_FOUND
 * when no pixel lies above the threshold. */
HUX_EXPORT hux_apertures* hux_apertures_extract_sigma(const hux_image* image, double sigma);

HUX_EXPORT void hux_apertures_delete(hux_apertures* apertures);
/* Number of apertures; -1 for null. */
HUX_EXPORT hux_size hux_apertures_get_size(const hux_apertures* apertures);

/* Properties of aperture index (1 .. size). Failing: 0 for values, -1 for sizes and positions.
 * The bounding box: left/right are the smallest/largest x, bottom/top the smallest/largest y.
 * centroid: position weighted by value - (smallest value of the aperture), the unweighted mean
 * position (pos) when all values are equal. max/min positions: first in scan order. */
HUX_EXPORT hux_size hux_apertures_get_npix(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_left(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_right(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_bottom(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_top(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_pos_x(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_pos_y(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_centroid_x(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_centroid_y(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_maxpos_x(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_maxpos_y(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_minpos_x(const hux_apertures* apertures, hux_size index);
HUX_EXPORT hux_size hux_apertures_get_minpos_y(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_max(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_min(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_mean(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_median(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_stdev(const hux_apertures* apertures, hux_size index);
HUX_EXPORT double hux_apertures_get_flux(const hux_apertures* apertures, hux_size index);

/* Writes a header line starting with "#" and one line per aperture (index, centroid x and y,
 * left, right, bottom, top, npix, flux, max, min, mean, median, stdev) to stream. */
HUX_EXPORT hux_error_code hux_apertures_dump(const hux_apertures* apertures, FILE* stream);

/* ======================================================================================== */
/* Object measurements                                                                       */
/* ======================================================================================== */

/* Full widths at half maximum of the object whose maximum is pixel (x, y), along row y (fwhm_x) and
 * column x (fwhm_y). Background: the median of the good pixels of that row and column; half
 * maximum: halfway between it and the value of pixel (x, y). Each width is the distance between
 * the two half-maximum crossings on either side, linearly interpolated between pixels (rejected and
 * NaN pixels are stepped over). A width that cannot be measured (no crossing before the image edge,
 * or the pixel not above the background) is -1; the call then fails with
 * HUX_ERROR_DATA_NOT_FOUND. */
HUX_EXPORT hux_error_code hux_image_get_fwhm(const hux_image* image, hux_size x, hux_size y, double* fwhm_x,
                                             double* fwhm_y);

/* Elements of the image-quality estimate (x values; the y values hold their 1-sigma errors). */
enum {
  HUX_IQE_X = 0,          /* centre x, image coordinates */
  HUX_IQE_Y = 1,          /* centre y */
  HUX_IQE_FWHM_X = 2,     /* FWHM along the object's major axis */
  HUX_IQE_FWHM_Y = 3,     /* FWHM along its minor axis (<= HUX_IQE_FWHM_X) */
  HUX_IQE_ANGLE = 4,      /* angle of the major axis from the image x axis, degrees counter-clockwise
                             (y up), in [0, 180) */
  HUX_IQE_PEAK = 5,       /* peak above the background */
  HUX_IQE_BACKGROUND = 6, /* background level */
  HUX_IQE_SIZE = 7
};

/* Image-quality estimate of the brightest object in the window (at least 3 x 3 pixels and 8 good
 * ones): a new bivector of HUX_IQE_SIZE pairs (x = value, y = its error).
 * Method: background and noise are the median and 1.4826 x MAD of the window's outer ring; the
 * object must peak at least 5 noise above it (else HUX_ERROR_DATA_NOT_FOUND). First estimates come
 * from the pixels above half maximum connected to the peak (centre: weighted mean; shape: their
 * second moments); then an elliptical 2-D Gaussian plus constant background is fitted to all good
 * pixels of the window (Levenberg-Marquardt, equal weights). The errors follow from the fit's
 * covariance scaled by the residual variance. When the fit fails or leaves the window, the moment
 * estimates are given with errors -1. */
HUX_EXPORT hux_bivector* hux_image_iqe(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, hux_size ury);

/* Parameters of the 2-D Gaussian fit (elements of the parameter array).
 * Model: B + V / (2 pi sx sy sqrt(1 - r^2)) exp(-Q / 2),
 * Q = (u^2 - 2 r u v + v^2) / (1 - r^2), u = (x - x0) / sx, v = (y - y0) / sy. */
enum {
  HUX_GAUSS_BACKGROUND = 0,  /* B */
  HUX_GAUSS_VOLUME = 1,      /* V, the integral of the Gaussian over the plane */
  HUX_GAUSS_CORRELATION = 2, /* r, in (-1, 1) */
  HUX_GAUSS_X = 3,           /* x0, image coordinates */
  HUX_GAUSS_Y = 4,           /* y0 */
  HUX_GAUSS_SIGMA_X = 5,     /* sx > 0 */
  HUX_GAUSS_SIGMA_Y = 6,     /* sy > 0 */
  HUX_GAUSS_SIZE = 7
};

/* Fits the 2-D Gaussian above to the good pixels of the size_x x size_y window around (x, y)
 * (columns x - size_x + 1 + size_x / 2 .. x + size_x / 2, rows alike, cut to the image; sizes >= 3)
 * by Levenberg-Marquardt.
 * - errors: null, or an image of the same size with the 1-sigma error of each pixel (weights
 *   1 / error^2; a pixel whose error is rejected, NaN or <= 0 is left out).
 * - parameters (in and out): a numeric array of HUX_GAUSS_SIZE elements. fit_flags (null: fit all)
 *   is an array of HUX_GAUSS_SIZE elements; a valid element 0 holds that parameter at its value in
 *   parameters, any other value (or an invalid element) fits it. Fitted parameters start from the
 *   moment estimates of hux_image_iqe; on success every element of parameters receives the result.
 * - Optional outputs (each may be null): parameter_errors (array of HUX_GAUSS_SIZE, 1-sigma errors,
 *   0 for held parameters; scaled by the residual variance when errors is null), rms of the
 *   residuals, reduced_chi2 (chi^2 / (N - free parameters)), covariance (new HUX_GAUSS_SIZE square
 *   matrix of the parameters, the caller owns it), major and minor (1-sigma semi-axes of the
 *   Gaussian ellipse) and angle (of the major axis, degrees counter-clockwise from x, in [0, 180)).
 * Fails with HUX_ERROR_DATA_NOT_FOUND without an object or with too few good pixels,
 * HUX_ERROR_CONTINUE when the fit does not converge, HUX_ERROR_SINGULAR_MATRIX when the parameters
 * are not determined by the data. */
HUX_EXPORT hux_error_code hux_fit_image_gaussian(const hux_image* image, const hux_image* errors, hux_size x,
                                                 hux_size y, hux_size size_x, hux_size size_y, hux_array* parameters,
                                                 hux_array* parameter_errors, const hux_array* fit_flags, double* rms,
                                                 double* reduced_chi2, hux_matrix** covariance, double* major,
                                                 double* minor, double* angle);

HUX_END_DECLS

#endif
