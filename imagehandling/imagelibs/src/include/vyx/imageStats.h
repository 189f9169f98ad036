#ifndef VYX_IMAGE_STATS_H
#define VYX_IMAGE_STATS_H

#include <hux/hux_drs.h>
#include <hux/hux_types.h>

#include <cstdint>
#include <vector>

// Statistics of an image window; made on the heap by the statistics functions, owned by the caller.
struct HuxStatistics {
  double min_val;
  double max_val;
  double mean_val;
  double rms_val;  // root of the mean of the squared values
  int32_t pix_num;
};

double MaxPixelHuxImage(const hux_image* image);
double MinPixelHuxImage(const hux_image* image);
double MeanPixelHuxImage(const hux_image* image);
double MaxPixelHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury);
double MinPixelHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury);
double MeanPixelHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury);

// Every statistic of the image (window); the caller releases it with hux_stats_delete.
hux_stats* StatsHuxImage(const hux_image* image);
hux_stats* StatsHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury);

// 0 for null statistics or no pixel.
double RmsValueHuxStats(const hux_stats* stats_hux);
double RmsValueHuxImage(const hux_image* image);
double RmsValueHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury);

// New records (null when the statistics cannot be made); the caller deletes them.
HuxStatistics* StatisticsHuxStats(const hux_stats* stats_hux);
HuxStatistics* StatisticsHuxImage(const hux_image* image);
HuxStatistics* StatisticsHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury);

bool FwhmValuesHuxImage(const hux_image* image, int x_pos, int y_pos, double* fwhm_x, double* fwhm_y);
// Objects above sigma; the caller releases the list with hux_apertures_delete.
hux_apertures* AperturesHuxImage(const hux_image* image, double sigma);
// Writes the list into the file (truncated); false when the file does not open.
bool AperturesHuxImageDump(const char* file_name, const hux_apertures* apertures);

// Flags every pixel that is not a number as rejected.
void CheckForNanValues(hux_image* image);

// Minimum and maximum of the good pixels, pixels that are not a number left out (on a copy); -1.0
// in both and false when they cannot be determined.
bool MinMaxPixelsHuxImage(const hux_image* image, double* min, double* max);
// True when a pixel is finite and not rejected: one that minimum and maximum take.
bool HasFinitePixel(const hux_image* image);
// Median of the finite pixels that are not rejected (of an even number the mean of the two central
// ones); NaN when there is none.
double MedianPixelHuxImage(const hux_image* image);
bool MinMaxInvalidCheck(const hux_image* image, double* min, double* max);
// The same of a median-filtered copy (kernel_size x kernel_size, truncated; at least 1).
bool MedianMinMaxPixelsHuxImage(const hux_image* image, double* min, double* max, double kernel_size);

double PixelValueHuxImage(const hux_image* image, int x_pos, int y_pos, int* is_rejected);

// The histograms and cut values count the pixels that hold a value: NaN, infinite and rejected
// (undefined) pixels are left out.
// Cut values that enclose percentage per cent of the pixels around the middle of the value range:
// in entries of whole values for an int image, in 10000 equal entries over the value range of a real
// one; -1.0 in both when the minimum and maximum cannot be determined.
void GetCutValuesPercentage(const hux_image* image, double percentage, double* min_value, double* max_value);
// Histogram of the rounded pixel values min_value..max_value in at most 10000 entries. Nothing is
// done for min_value > max_value or a range of more than 2^63 - 1 values.
void GetHistogram(const hux_image* image, int64_t min_value, int64_t max_value, std::vector<int>& distribution);
// The same histogram with every group of k entries holding the group's count.
void GetHistogramBins(const hux_image* image, int64_t min_value, int64_t max_value, std::vector<int>& distribution);
// Histogram of the pixel values min_value..max_value in entries of equal width (one entry when the
// two are equal; max_value counts in the last). Nothing is done for a range that is reversed or not
// finite, or fewer than one entry.
void GetHistogramValues(const hux_image* image, double min_value, double max_value, int entries,
                        std::vector<int>& distribution);

// Image-quality estimate of the brightest object of subImage; the object position is a 0-based
// offset inside subImage.
bool Get_IQE_Values(const hux_image* subImage, double* x_axis_angle, double* background, double* peak_above_background,
                    double* fwhm_x, double* fwhm_y, double* object_coord_x, double* object_coord_y);

// Median of the image (window); *sigma receives the median absolute deviation.
double SigmaHuxImage(const hux_image* image, double* sigma);
double SigmaHuxImageWindow(const hux_image* image, int llx, int lly, int urx, int ury, double* sigma);

#endif
