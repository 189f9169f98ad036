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

using vyx::detail::ForEachUsablePixelValue;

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

// Entries of equal width over the real range lo..hi (lo <= hi, both finite); one entry when lo
// equals hi. Computed in halves, so that ranges as wide as the double range do not overflow.
struct RealBinning {
  RealBinning(double first, double last, int64_t count) : lo(first), hi(last), entries(first < last ? count : 1) {}

  // Entry of a value within lo..hi; hi itself falls into the last entry.
  int64_t entryOf(double value) const {
    if (entries == 1) return 0;
    const double fraction = (value * 0.5 - lo * 0.5) / (hi * 0.5 - lo * 0.5);
    return std::min(static_cast<int64_t>(fraction * static_cast<double>(entries)), entries - 1);
  }

  // The lower edge of entry k; entries and beyond give hi.
  double edge(int64_t k) const {
    if (k >= entries) return hi;
    return lo + (hi * 0.5 - lo * 0.5) * (2.0 * static_cast<double>(k) / static_cast<double>(entries));
  }

  double lo;
  double hi;
  int64_t entries;
};

// A range min_value..max_value that a histogram can cover: not reversed and at most 2^63 - 1 values.
bool histogramRange(int64_t min_value, int64_t max_value) {
  return min_value <= max_value &&
         Span(min_value, max_value) < static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
}

// Counts by entry of the pixels that hold a value (finite, not rejected): entryOf(value) gives the
// entry, negative for a value that is not counted. *usable (when given) receives the number of
// pixels that hold a value, counted or not.
template <typename EntryOf>
std::vector<int64_t> countEntries(const hux_image* image, int64_t entries, EntryOf entryOf, int64_t* usable) {
  std::vector<int64_t> counts(static_cast<std::size_t>(entries), 0);
  int64_t seen = 0;
  ForEachUsablePixelValue(image, [&](double value) {
    ++seen;
    const int64_t entry = entryOf(value);
    if (entry >= 0) ++counts[static_cast<std::size_t>(entry)];
  });
  if (usable != nullptr) *usable = seen;
  return counts;
}

// Counts by entry of the pixel values, made integers by convert, that fall into the binning's range.
template <typename Convert>
std::vector<int64_t> countValues(const hux_image* image, const Binning& binning, Convert convert,
                                 int64_t* usable = nullptr) {
  const auto entryOf = [&](double value) -> int64_t {
    const int64_t integer = convert(value);
    if (integer < binning.lo || integer > binning.hi) return -1;
    return binning.entryOf(integer);
  };
  return countEntries(image, binning.entries, entryOf, usable);
}

int saturatedCount(int64_t count) {
  return static_cast<int>(std::min<int64_t>(count, std::numeric_limits<int>::max()));
}

// The entries low..high around the middle entry that first hold percentage per cent of total,
// grown alternately downward and upward. The whole-value search of the image-handling contract ends
// as soon as either side reaches its end of the histogram; until_both_ends grows on to both ends.
void enclosePercentage(const std::vector<int64_t>& counts, double total, double percentage, bool until_both_ends,
                       int64_t* low_entry, int64_t* high_entry) {
  const int64_t n = static_cast<int64_t>(counts.size());
  const int64_t mid = n / 2;
  int64_t low = mid;
  int64_t high = mid;
  int64_t sum = counts[static_cast<std::size_t>(mid)];
  const auto reached = [&] { return !(percentage > static_cast<double>(sum) / total * 100.0); };
  const auto at_an_end = [&] { return !until_both_ends && (low == 0 || high >= n - 1); };
  if (!reached() && !at_an_end()) {
    for (;;) {
      if (low > 0) {
        sum += counts[static_cast<std::size_t>(--low)];
        if (reached()) break;
      }
      if (high < n - 1) {
        sum += counts[static_cast<std::size_t>(++high)];
        if (reached()) break;
      }
      if ((low == 0 && high == n - 1) || at_an_end()) break;
    }
  }
  *low_entry = low;
  *high_entry = high;
}

}  // namespace

// The share of a count is taken of the pixels that hold a value: NaN, infinite and rejected pixels
// are left out of the histogram and of the whole.
void GetCutValuesPercentage(const hux_image* image, double percentage, double* min_value, double* max_value) {
  if (!MinMaxInvalidCheck(image, min_value, max_value)) return;
  int64_t low = 0;
  int64_t high = 0;
  int64_t usable = 0;
  if (hux_image_get_type(image) != HUX_TYPE_INT) {
    // Real values: entries over their own range; the cuts are the outer edges of the entries found.
    const RealBinning binning(*min_value, *max_value, MAX_ENTRIES);
    const std::vector<int64_t> counts =
        countEntries(image, binning.entries, [&](double value) { return binning.entryOf(value); }, &usable);
    enclosePercentage(counts, static_cast<double>(usable), percentage, true, &low, &high);
    *min_value = binning.edge(low);
    *max_value = binning.edge(high + 1);
    return;
  }
  const int64_t lo = vyx::TruncSaturated<int64_t>(*min_value);
  const int64_t hi = std::max(lo, vyx::TruncSaturated<int64_t>(*max_value));
  const Binning binning(lo, hi);
  const std::vector<int64_t> counts = countValues(image, binning, vyx::TruncSaturated<int64_t>, &usable);
  enclosePercentage(counts, static_cast<double>(usable), percentage, false, &low, &high);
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
  ForEachUsablePixelValue(image, [&](double value) {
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

void GetHistogramValues(const hux_image* image, double min_value, double max_value, int entries,
                        std::vector<int>& distribution) {
  if (!(min_value <= max_value) || !std::isfinite(min_value) || !std::isfinite(max_value) || entries < 1) return;
  const RealBinning binning(min_value, max_value, entries);
  const auto entryOf = [&](double value) -> int64_t {
    if (value < min_value || value > max_value) return -1;
    return binning.entryOf(value);
  };
  const std::vector<int64_t> counts = countEntries(image, binning.entries, entryOf, nullptr);
  distribution.assign(counts.size(), 0);
  std::transform(counts.begin(), counts.end(), distribution.begin(), saturatedCount);
}
