// Cut values that enclose a percentage of the pixels, and histograms.
#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "PixelVisit.h"
#include "vyx/SaturatingConversion.h"
#include "vyx/imageStats.h"

using vyx::detail::ForEachPixelValue;

namespace {

// b - a for a <= b, exact in 64 bits.
uint64_t Span(int64_t a, int64_t b) { return static_cast<uint64_t>(b) - static_cast<uint64_t>(a); }

const int64_t MAX_ENTRIES = 10000;

// Entries of a histogram over lo..hi (lo <= hi): at most 10000, each bin_width values wide.
struct Binning {
  Binning(int64_t first, int64_t last) : lo(first), hi(last) {
    const uint64_t span = Span(first, last);
    const double values = static_cast<double>(span) + 1.0;
    if (values > static_cast<double>(MAX_ENTRIES)) {
      entries = MAX_ENTRIES;
      bin_width = values / static_cast<double>(MAX_ENTRIES);
    } else {
      entries = static_cast<int64_t>(span) + 1;
    }
  }

  // Entry of a value within lo..hi, held below entries against rounding at the top end.
  int64_t entryOf(int64_t value) const {
    const double scaled = static_cast<double>(Span(lo, value)) / bin_width;
    return std::min(static_cast<int64_t>(scaled), entries - 1);
  }

  int64_t lo;
  int64_t hi;
  int64_t entries = 1;
  double bin_width = 1.0;
};

// A range min_value..max_value that a histogram can cover: not reversed and at most 2^63 - 1 values.
bool histogramRange(int64_t min_value, int64_t max_value) {
  return min_value <= max_value &&
         Span(min_value, max_value) < static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

// Counts the pixel values, made integers by convert, that fall into the binning's range, by
// entry. Values that are not finite (NaN, infinities) are not counted.
template <typename Convert>
std::vector<int64_t> countValues(const hux_image* image, const Binning& binning, Convert convert) {
  std::vector<int64_t> counts(static_cast<std::size_t>(binning.entries), 0);
  ForEachPixelValue(image, [&](double value) {
    if (!std::isfinite(value)) return;
    const int64_t integer = convert(value);
    if (integer < binning.lo || integer > binning.hi) return;
    ++counts[static_cast<std::size_t>(binning.entryOf(integer))];
  });
  return counts;
}

int saturatedCount(int64_t count) {
  return static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

}  // namespace

void GetCutValuesPercentage(const hux_image* image, double percentage, double* min_value, double* max_value) {
  if (!MinMaxInvalidCheck(image, min_value, max_value)) return;
  const int64_t lo = vyx::TruncSaturated<int64_t>(*min_value);
  const int64_t hi = std::max(lo, vyx::TruncSaturated<int64_t>(*max_value));
  const Binning binning(lo, hi);
  const int64_t n = binning.entries;

  // Pixels outside the extremes (rejected ones the extremes left out) fall outside the histogram
  // and are not counted.
  const std::vector<int64_t> counts = countValues(image, binning, vyx::TruncSaturated<int64_t>);

  const double total =
      static_cast<double>(hux_image_get_size_x(image)) * static_cast<double>(hux_image_get_size_y(image));
  int64_t sum = 0;
  const auto reached = [&] { return !(percentage > static_cast<double>(sum) / total * 100.0); };

  const int64_t mid = n / 2;
  int64_t low = mid;
  int64_t high = mid;
  sum = counts[static_cast<std::size_t>(mid)];
  if (!reached() && mid != 0 && mid < n - 1) {
    low = mid - 1;
    for (;;) {
      sum += counts[static_cast<std::size_t>(low)];
      if (reached()) break;
      ++high;
      if (high < n) {
        sum += counts[static_cast<std::size_t>(high)];
        if (reached()) break;
      }
      if (low == 0 || high >= n - 1) break;
      --low;
    }
  }
  *min_value = static_cast<double>(lo) + static_cast<double>(low) * binning.bin_width;
  *max_value = static_cast<double>(lo) + static_cast<double>(high) * binning.bin_width;
}

void GetHistogram(const hux_image* image, int64_t min_value, int64_t max_value, std::vector<int>& distribution) {
  if (!histogramRange(min_value, max_value)) return;
  const std::vector<int64_t> counts = countValues(image, Binning(min_value, max_value), vyx::RoundSaturated<int64_t>);
  distribution.assign(counts.size(), 0);
  std::transform(counts.begin(), counts.end(), distribution.begin(), saturatedCount);
}

void GetHistogramBins(const hux_image* image, int64_t min_value, int64_t max_value, std::vector<int>& distribution) {
  if (!histogramRange(min_value, max_value)) return;
  const Binning binning(min_value, max_value);
  const int64_t n = binning.entries;
  const int64_t k = static_cast<int64_t>(std::round(3.322 * std::log10(static_cast<double>(n)) + 1.0));
  const int64_t groups = n / k;

  std::vector<int64_t> counters(static_cast<std::size_t>(groups), 0);
  ForEachPixelValue(image, [&](double value) {
    if (!std::isfinite(value)) return;
    const int64_t rounded = vyx::RoundSaturated<int64_t>(value);
    if (rounded < min_value || rounded > max_value) return;
    const int64_t group = static_cast<int64_t>(static_cast<double>(Span(min_value, rounded)) / binning.bin_width /
                                               static_cast<double>(k));
    if (group < groups) ++counters[static_cast<std::size_t>(group)];
  });

  distribution.assign(static_cast<std::size_t>(n), 0);
  for (int64_t group = 0; group < groups; ++group) {
    std::fill_n(distribution.begin() + group * k, k, saturatedCount(counters[static_cast<std::size_t>(group)]));
  }
}
