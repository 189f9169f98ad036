/*
 * Computes the statistics of the good pixels in an image window in one or more passes over the
 * rows. computeStats checks its input and picks the pixel type. computeTyped then either takes a
 * light range pass or gathers count, extremes and sums first. The later passes build on earlier
 * results: the spread pass needs the mean and minimum, the median selection needs the count and
 * extremes, and the deviations need the median. A NaN among the good pixels ends the work after
 * the first pass. Partial results are merged in row order, so the thread count does not change the
 * outcome.
 */
#include "hux_drs_stats.hpp"

#include "hux_drs_extremes.hpp"
#include "hux_drs_median.hpp"
#include "hux_drs_reduce.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hux::drs {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// First pass: count, extremes with their first positions, sums, and the first NaN.
struct Moments {
  // Counts good pixels that are not NaN; NaN ones go to nanCount, and newStats adds the two for
  // npix.
  hux_size n = 0;
  Extremes extremes;
  double sum = 0.0;
  double absSum = 0.0;
  double sqSum = 0.0;
  hux_size nanCount = 0;
  hux_size nanX = -1, nanY = -1;

  // `later` must come from rows further down: on equal footing the position already held wins,
  // which makes nanX, nanY the first NaN in row order. The test has to run before nanCount is
  // updated, or the position of a NaN first met in `later` would be lost.
  void merge(const Moments& later) {
    n += later.n;
    extremes.merge(later.extremes);
    sum += later.sum;
    absSum += later.absSum;
    sqSum += later.sqSum;
    if (nanCount == 0 && later.nanCount > 0) {
      nanX = later.nanX;
      nanY = later.nanY;
    }
    nanCount += later.nanCount;
  }
};

// Count and value range only: what a request for the minimum or the maximum alone needs.
struct Range {
  hux_size n = 0;
  // The infinities are neutral for min and max, so a chunk without good pixels leaves the merged
  // range unchanged.
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  hux_size nanCount = 0;

  void merge(const Range& later) {
    n += later.n;
    min = std::min(min, later.min);
    max = std::max(max, later.max);
    nanCount += later.nanCount;
  }
};

// Second pass: spread about the mean and value-weighted positions.
struct Spread {
  double sqDev = 0.0;
  double weight = 0.0;
  double weightedX = 0.0;
  double weightedY = 0.0;
  // Unweighted position sums, used for the centroid when the weights add up to nothing.
  double sumX = 0.0;
  double sumY = 0.0;

  void merge(const Spread& later) {
    sqDev += later.sqDev;
    weight += later.weight;
    weightedX += later.weightedX;
    weightedY += later.weightedY;
    sumX += later.sumX;
    sumY += later.sumY;
  }
};

// Row sums are formed first and then added, which keeps the rounding error of long sums small.
template <typename T>
Moments firstPass(const PixelView<T>& view, const Window& window) {
  return reduceRows(
      window, Moments{},
      [&](Moments& part, hux_size first, hux_size last) {
        for (hux_size y = first; y <= last; ++y) {
          double sum = 0.0, absSum = 0.0, sqSum = 0.0;
          forEachGood(view, window, y, y, [&](hux_size x, hux_size py, T raw) {
            if (isNan(raw)) {
              // Rows and columns are visited in ascending order, so only the first NaN of the
              // chunk stores its position.
              if (part.nanCount++ == 0) {
                part.nanX = x;
                part.nanY = py;
              }
              // Leaves the visitor for this pixel only, which keeps the NaN out of the sums and
              // extremes.
              return;
            }
            // Widening to double before squaring avoids integer overflow for int pixels.
            const double value = raw;
            ++part.n;
            sum += value;
            absSum += std::abs(value);
            sqSum += value * value;
            part.extremes.add(value, x, py);
          });
          part.sum += sum;
          part.absSum += absSum;
          part.sqSum += sqSum;
        }
      },
      [](Moments& total, const Moments& part) { total.merge(part); });
}

// Adds n values of a row without rejection marks. Four lanes keep the comparisons independent of
// each other; a NaN is counted and never compares, so it changes no extreme.
template <typename T>
void addRow(const T* values, hux_size n, Range& part) {
  if (n <= 0) {
    return;
  }
  constexpr T kHighest =
      std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity() : std::numeric_limits<T>::max();
  T low[4] = {kHighest, kHighest, kHighest, kHighest};
  T high[4] = {-kHighest, -kHighest, -kHighest, -kHighest};
  // For integers -max is one above the lowest value. With 32-bit int, a row holding only
  // -2147483648 would otherwise report -2147483647 as its maximum, because no value compares
  // greater than the start.
  if constexpr (std::is_integral_v<T>) {
    high[0] = high[1] = high[2] = high[3] = std::numeric_limits<T>::lowest();
  }
  hux_size nans = 0;
  hux_size i = 0;
  // For n = 10 this loop takes values 0 to 7 in two groups, and the loop below puts values 8 and 9
  // into lane 0.
  for (; i + 4 <= n; i += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      const T value = values[i + lane];
      nans += isNan(value);
      low[lane] = value < low[lane] ? value : low[lane];
      high[lane] = value > high[lane] ? value : high[lane];
    }
  }
  for (; i < n; ++i) {
    nans += isNan(values[i]);
    low[0] = values[i] < low[0] ? values[i] : low[0];
    high[0] = values[i] > high[0] ? values[i] : high[0];
  }
  // Lanes that saw no value still hold their start values, which cannot displace a real extreme
  // from another lane.
  for (int lane = 0; lane < 4; ++lane) {
    part.min = std::min(part.min, static_cast<double>(low[lane]));
    part.max = std::max(part.max, static_cast<double>(high[lane]));
  }
  part.n += n - nans;
  part.nanCount += nans;
}

template <typename T>
Range rangePass(const PixelView<T>& view, const Window& window) {
  return reduceRows(
      window, Range{},
      [&](Range& part, hux_size first, hux_size last) {
        for (hux_size y = first; y <= last; ++y) {
          if (view.rejectedRow(y) == nullptr) {
            // Columns count from 1, so a window starting at llx = 5 begins at offset 4 of the row.
            addRow(view.row(y) + window.llx - 1, window.width(), part);
            continue;
          }
          // With rejection marks the good pixels need not be adjacent, so each is passed as a row
          // of length one and gets the same NaN and extreme handling.
          forEachGood(view, window, y, y, [&](hux_size, hux_size, T value) { addRow(&value, 1, part); });
        }
      },
      [](Range& total, const Range& part) { total.merge(part); });
}

// Needs the mean and minimum of the same pixels from firstPass. Weights are measured from the
// minimum, so negative pixels cannot give negative weights: values 10 and 30 in columns 1 and 2
// weigh 0 and 20, which puts the centroid at column 2.
template <typename T>
Spread secondPass(const PixelView<T>& view, const Window& window, double mean, double min) {
  return reduceRows(
      window, Spread{},
      [&](Spread& part, hux_size first, hux_size last) {
        for (hux_size y = first; y <= last; ++y) {
          Spread row;
          forEachGood(view, window, y, y, [&](hux_size x, hux_size py, T raw) {
            const double value = raw;
            const double weight = value - min;
            row.sqDev += (value - mean) * (value - mean);
            row.weight += weight;
            row.weightedX += weight * static_cast<double>(x);
            row.weightedY += weight * static_cast<double>(py);
            row.sumX += static_cast<double>(x);
            row.sumY += static_cast<double>(py);
          });
          part.merge(row);
        }
      },
      [](Spread& total, const Spread& part) { total.merge(part); });
}

// Mean of |value - median|; n must be the non-zero number of good pixels in this window.
template <typename T>
double meanAbsDeviation(const PixelView<T>& view, const Window& window, double median, hux_size n) {
  const double sum = reduceRows(
      window, 0.0,
      [&](double& part, hux_size first, hux_size last) {
        for (hux_size y = first; y <= last; ++y) {
          double row = 0.0;
          forEachGood(view, window, y, y,
                      [&](hux_size, hux_size, T value) { row += std::abs(static_cast<double>(value) - median); });
          part += row;
        }
      },
      [](double& total, double part) { total += part; });
  return sum / static_cast<double>(n);
}

// Leaves what, npix and the extreme positions alone; computeTyped sets the positions itself for
// NaN input.
void setAllValues(hux_stats& stats, double value) {
  stats.min = stats.max = stats.mean = stats.median = stats.stdev = value;
  stats.flux = stats.absflux = stats.sqflux = value;
  stats.centroidX = stats.centroidY = stats.medianDev = stats.mad = value;
}

constexpr unsigned kNeedsSecondPass = HUX_STATS_STDEV | HUX_STATS_CENTROID;
// Both deviations are measured from the median, so asking for either one also computes the median.
constexpr unsigned kNeedsMedian = HUX_STATS_MEDIAN | HUX_STATS_MAD | HUX_STATS_MEDIAN_DEV;

// A new record of `what` over n good pixels and nanCount good NaN pixels (a good NaN pixel makes
// every value statistic NaN); null with the error recorded when there is no good pixel.
std::unique_ptr<hux_stats> newStats(unsigned what, hux_size n, hux_size nanCount, const Window& window,
                                    const char* where) {
  // A window whose good pixels are all NaN is not an error; it yields a record filled with NaN.
  if (n == 0 && nanCount == 0) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "no good pixel in %lld,%lld..%lld,%lld", window.llx,
                          window.lly, window.urx, window.ury);
    return nullptr;
  }
  auto stats = std::make_unique<hux_stats>();
  stats->what = what;
  stats->npix = n + nanCount;
  if (nanCount > 0) {
    setAllValues(*stats, kNaN);
  }
  return stats;
}

// The minimum and the maximum alone, in one light pass.
template <typename T>
std::unique_ptr<hux_stats> computeRange(const PixelView<T>& view, const Window& window, unsigned what,
                                        const char* where) {
  const Range range = rangePass(view, window);
  auto stats = newStats(what, range.n, range.nanCount, window, where);
  // With a NaN present the record already holds NaN, which the range of the remaining pixels must
  // not overwrite.
  if (stats && range.nanCount == 0) {
    stats->min = range.min;
    stats->max = range.max;
  }
  return stats;
}

template <typename T>
std::unique_ptr<hux_stats> computeTyped(const PixelView<T>& view, const Window& window, unsigned what,
                                        const char* where) {
  // True when no bit besides minimum and maximum is requested; this path does not track positions,
  // so they keep their initial -1.
  if ((what & ~static_cast<unsigned>(HUX_STATS_MIN | HUX_STATS_MAX)) == 0) {
    return computeRange(view, window, what, where);
  }
  const Moments moments = firstPass(view, window);
  auto stats = newStats(what, moments.n, moments.nanCount, window, where);
  if (!stats) {
    return nullptr;
  }
  if (moments.nanCount > 0) {  // the positions point at the first NaN
    stats->minX = stats->maxX = moments.nanX;
    stats->minY = stats->maxY = moments.nanY;
    return stats;
  }
  const double n = static_cast<double>(moments.n);
  const Extremes& extremes = moments.extremes;
  stats->min = extremes.min;
  stats->max = extremes.max;
  stats->minX = extremes.minX;
  stats->minY = extremes.minY;
  stats->maxX = extremes.maxX;
  stats->maxY = extremes.maxY;
  stats->flux = moments.sum;
  stats->absflux = moments.absSum;
  stats->sqflux = moments.sqSum;
  // n is at least 1 here: newStats returned null for an empty set, and the NaN case has already
  // left.
  stats->mean = moments.sum / n;
  if ((what & kNeedsSecondPass) != 0) {
    const Spread spread = secondPass(view, window, stats->mean, extremes.min);
    // Sample deviation with n - 1: values 1, 2, 3 have mean 2 and squared deviations summing to 2,
    // giving sqrt(2 / 2) = 1. A single pixel gets 0 instead of 0 / 0.
    stats->stdev = moments.n > 1 ? std::sqrt(spread.sqDev / (n - 1.0)) : 0.0;
    if (spread.weight > 0.0) {
      stats->centroidX = spread.weightedX / spread.weight;
      stats->centroidY = spread.weightedY / spread.weight;
    } else {
      // In a constant window every weight is 0, so the centroid becomes the mean position of the
      // good pixels.
      stats->centroidX = spread.sumX / n;
      stats->centroidY = spread.sumY / n;
    }
  }
  if ((what & kNeedsMedian) != 0) {
    const auto values = windowKeys(view, window, [](T value) { return static_cast<double>(value); });
    // Passing the count and extremes from the first pass saves a range pass; they must describe
    // exactly the keys that the selection will visit.
    stats->median = medianOfKeys(values, KeyRange{moments.n, extremes.min, extremes.max});
    const double median = stats->median;
    // Infinity minus infinity is NaN, and WindowKeys skips NaN keys, so the count handed to the
    // selection would no longer match.
    if ((what & HUX_STATS_MAD) != 0 && !std::isfinite(median)) {
      stats->mad = kNaN;  // some deviations from it are not numbers
    } else if ((what & HUX_STATS_MAD) != 0) {
      const auto deviations =
          windowKeys(view, window, [median](T value) { return std::abs(static_cast<double>(value) - median); });
      // The largest deviation lies at one of the two extremes. For 1, 2, 4, 10 the median is 3,
      // the deviations are 2, 1, 1, 7, the bound is max(2, 7) = 7 and the result is 1.5. The lower
      // bound 0 need not occur among the keys.
      const double largest = std::max(std::abs(extremes.min - median), std::abs(extremes.max - median));
      stats->mad = medianOfKeys(deviations, KeyRange{moments.n, 0.0, largest});
    }
    if ((what & HUX_STATS_MEDIAN_DEV) != 0) {
      stats->medianDev = meanAbsDeviation(view, window, median, moments.n);
    }
  }
  return stats;
}

}  // namespace

std::unique_ptr<hux_stats> computeStats(const hux_image* image, const Window& window, unsigned what,
                                        const char* where) {
  // Must come first: withView treats any type other than int and float as double, and the chunking
  // divides by a chunk count that is zero for a window without rows.
  if (!checkWindow(image, window, where)) {
    return nullptr;
  }
  // Refuses an empty selection, which computeTyped would otherwise treat as a range request, and
  // bits outside HUX_STATS_ALL.
  if (what == 0 || (what & ~static_cast<unsigned>(HUX_STATS_ALL)) != 0) {
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "statistics selection %u", what);
    return nullptr;
  }
  return withView(image, [&](const auto& view) { return computeTyped(view, window, what, where); });
}

}  // namespace hux::drs
