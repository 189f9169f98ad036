// Order statistics: the median of a small range in place, and the k-th smallest key of the pixels
// of an image window by histogram selection, without copying or sorting the window.
//
// Window selection: a pass finds the count and range of the keys; then each round puts the keys
// of the current range into kSelectBins bins (a monotone map, several threads), keeps the bin that
// holds rank k and narrows the range to the exact extremes of that bin. Once the bin holds few
// keys they are gathered and the rank is found with nth_element. NaN keys and rejected pixels are
// left out.
#ifndef HUX_DRS_MEDIAN_HPP
#define HUX_DRS_MEDIAN_HPP

#include "hux_drs_reduce.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace hux::drs {

// Mean of two values without overflow.
inline double midpoint(double a, double b) { return a * 0.5 + b * 0.5; }

// Median of exactly nine values by Paeth's exchange network (branch-free); reorders them.
inline double medianOfNine(double* p) {
  // Spelled out: a loop over a table of pairs is not unrolled at -O2 and runs three times slower.
  const auto order = [p](int a, int b) {
    const double low = std::min(p[a], p[b]);
    p[b] = std::max(p[a], p[b]);
    p[a] = low;
  };
  order(1, 2);
  order(4, 5);
  order(7, 8);
  order(0, 1);
  order(3, 4);
  order(6, 7);
  order(1, 2);
  order(4, 5);
  order(7, 8);
  order(0, 3);
  order(5, 8);
  order(4, 7);
  order(3, 6);
  order(1, 4);
  order(2, 5);
  order(4, 7);
  order(4, 2);
  order(6, 4);
  order(4, 2);
  return p[4];
}

// Up to this many values are sorted by insertion, which beats introselect for filter kernels.
constexpr std::ptrdiff_t kInsertionSortLimit = 32;

// Median of [first, last) (non-empty, no NaN); reorders the range.
inline double medianInPlace(double* first, double* last) {
  const std::ptrdiff_t n = last - first;
  double* upper = first + n / 2;
  if (n == 9) {
    return medianOfNine(first);
  }
  if (n <= kInsertionSortLimit) {
    for (double* i = first + 1; i < last; ++i) {
      const double value = *i;
      double* j = i;
      for (; j > first && *(j - 1) > value; --j) {
        *j = *(j - 1);
      }
      *j = value;
    }
    return n % 2 == 1 ? *upper : midpoint(*(upper - 1), *upper);
  }
  std::nth_element(first, upper, last);
  if (n % 2 == 1) {
    return *upper;
  }
  return midpoint(*std::max_element(first, upper), *upper);
}

inline double medianInPlace(std::vector<double>& values) {
  return medianInPlace(values.data(), values.data() + values.size());
}

constexpr hux_size kSelectBins = 4096;
constexpr hux_size kSelectGatherLimit = hux_size{1} << 18;
constexpr int kSelectMaxRounds = 8;

// Count and extremes of a set of keys.
struct KeyRange {
  hux_size count = 0;
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
};

// Keys keyOf(value) of the good pixels of a window.
template <typename T, typename KeyOf>
class WindowKeys {
 public:
  WindowKeys(const PixelView<T>& view, const Window& window, KeyOf keyOf)
      : view_(view), window_(window), keyOf_(keyOf) {}

  const Window& window() const { return window_; }

  // Calls use(key) for every non-NaN key of rows first..last.
  template <typename Use>
  void forEachKey(hux_size first, hux_size last, Use&& use) const {
    forEachGood(view_, window_, first, last, [&](hux_size, hux_size, T value) {
      const double key = keyOf_(value);
      if (!std::isnan(key)) {
        use(key);
      }
    });
  }

  KeyRange range() const {
    return reduceRows(
        window_, KeyRange{},
        [&](KeyRange& part, hux_size first, hux_size last) {
          forEachKey(first, last, [&](double key) {
            ++part.count;
            part.lo = std::min(part.lo, key);
            part.hi = std::max(part.hi, key);
          });
        },
        [](KeyRange& total, const KeyRange& part) {
          total.count += part.count;
          total.lo = std::min(total.lo, part.lo);
          total.hi = std::max(total.hi, part.hi);
        });
  }

 private:
  PixelView<T> view_;
  Window window_;
  KeyOf keyOf_;
};

// Monotone map of the keys in [lo, hi] onto bins 0 .. kSelectBins - 1 (halved values keep the
// difference finite).
class BinMap {
 public:
  BinMap(double lo, double hi) : base_(lo * 0.5), scale_(kSelectBins / (hi * 0.5 - lo * 0.5)) {}
  bool usable() const { return std::isfinite(base_) && std::isfinite(scale_) && scale_ > 0.0; }
  hux_size operator()(double key) const {
    const auto bin = static_cast<hux_size>((key * 0.5 - base_) * scale_);
    return std::min(bin, kSelectBins - 1);
  }

 private:
  double base_;
  double scale_;
};

// The key of rank k and, when known without another pass, the key of rank k + 1.
struct RankPair {
  double value = 0.0;
  double next = 0.0;
  bool hasNext = false;
};

// Rank `rank` among gathered candidates (and rank + 1 when it is among them too).
inline RankPair selectAmong(std::vector<double>& candidates, hux_size rank) {
  const auto nth = candidates.begin() + rank;
  std::nth_element(candidates.begin(), nth, candidates.end());
  RankPair pair{*nth, 0.0, nth + 1 != candidates.end()};
  if (pair.hasNext) {
    pair.next = *std::min_element(nth + 1, candidates.end());
  }
  return pair;
}

// Rank `rank` among all keys in [lo, hi], gathered on one thread.
template <typename Keys>
RankPair selectGathered(const Keys& keys, double lo, double hi, hux_size rank) {
  std::vector<double> candidates;
  keys.forEachKey(keys.window().lly, keys.window().ury, [&](double key) {
    if (key >= lo && key <= hi) {
      candidates.push_back(key);
    }
  });
  return selectAmong(candidates, rank);
}

// Rank `rank` among the keys in [lo, hi] that fall into bin `chosen`; counts[c] is the number of
// them in chunk c, so every chunk writes its own part of the candidates.
template <typename Keys>
RankPair selectInBin(const Keys& keys, double lo, double hi, const BinMap& bin, hux_size chosen,
                     const std::vector<hux_size>& counts, hux_size rank) {
  std::vector<hux_size> offsets(counts.size() + 1, 0);
  for (size_t c = 0; c < counts.size(); ++c) {
    offsets[c + 1] = offsets[c] + counts[c];
  }
  std::vector<double> candidates(static_cast<size_t>(offsets.back()));
  forEachChunk(keys.window(), [&](hux_size chunk, hux_size first, hux_size last) {
    double* out = candidates.data() + offsets[static_cast<size_t>(chunk)];
    double* const end = candidates.data() + offsets[static_cast<size_t>(chunk) + 1];
    keys.forEachKey(first, last, [&](double key) {
      if (key >= lo && key <= hi && bin(key) == chosen && out != end) {
        *out++ = key;
      }
    });
  });
  return selectAmong(candidates, rank);
}

// The k-th smallest key (from 0) of keys whose count and range are `range` (k < range.count).
template <typename Keys>
RankPair selectKth(const Keys& keys, const KeyRange& range, hux_size k) {
  const Window& window = keys.window();
  double lo = range.lo;
  double hi = range.hi;
  hux_size below = 0;
  hux_size inRange = range.count;
  for (int round = 0;; ++round) {
    if (lo == hi) {
      return RankPair{lo, lo, k + 1 - below < inRange};
    }
    const BinMap bin(lo, hi);
    if (inRange <= kSelectGatherLimit || round == kSelectMaxRounds || !bin.usable()) {
      return selectGathered(keys, lo, hi, k - below);
    }
    const hux_size chunks = chunkCount(window);
    std::vector<std::vector<hux_size>> histograms(static_cast<size_t>(chunks),
                                                  std::vector<hux_size>(static_cast<size_t>(kSelectBins), 0));
    forEachChunk(window, [&](hux_size chunk, hux_size first, hux_size last) {
      std::vector<hux_size>& histogram = histograms[static_cast<size_t>(chunk)];
      keys.forEachKey(first, last, [&](double key) {
        if (key >= lo && key <= hi) {
          ++histogram[static_cast<size_t>(bin(key))];
        }
      });
    });
    hux_size chosen = 0;
    std::vector<hux_size> counts(static_cast<size_t>(chunks));
    for (hux_size b = 0; b < kSelectBins; ++b) {
      for (size_t c = 0; c < counts.size(); ++c) {
        counts[c] = histograms[c][static_cast<size_t>(b)];
      }
      const hux_size count = std::accumulate(counts.begin(), counts.end(), hux_size{0});
      if (below + count > k) {
        chosen = b;
        inRange = count;
        break;
      }
      below += count;
    }
    if (inRange <= kSelectGatherLimit) {
      return selectInBin(keys, lo, hi, bin, chosen, counts, k - below);
    }
    const KeyRange narrowed = reduceRows(
        window, KeyRange{},
        [&](KeyRange& part, hux_size first, hux_size last) {
          keys.forEachKey(first, last, [&](double key) {
            if (key >= lo && key <= hi && bin(key) == chosen) {
              part.lo = std::min(part.lo, key);
              part.hi = std::max(part.hi, key);
            }
          });
        },
        [](KeyRange& total, const KeyRange& part) {
          total.lo = std::min(total.lo, part.lo);
          total.hi = std::max(total.hi, part.hi);
        });
    lo = narrowed.lo;
    hi = narrowed.hi;
  }
}

// The key of rank k + 1 given that `value` has rank k: value itself when more than k + 1 keys are
// <= value, else the smallest key above it.
template <typename Keys>
double nextRank(const Keys& keys, double value, hux_size k) {
  struct Above {
    hux_size atMost = 0;
    double next = std::numeric_limits<double>::infinity();
  };
  const Above above = reduceRows(
      keys.window(), Above{},
      [&](Above& part, hux_size first, hux_size last) {
        keys.forEachKey(first, last, [&](double key) {
          if (key <= value) {
            ++part.atMost;
          } else {
            part.next = std::min(part.next, key);
          }
        });
      },
      [](Above& total, const Above& part) {
        total.atMost += part.atMost;
        total.next = std::min(total.next, part.next);
      });
  return above.atMost > k + 1 ? value : above.next;
}

// Median of the keys (range.count > 0).
template <typename Keys>
double medianOfKeys(const Keys& keys, const KeyRange& range) {
  const hux_size n = range.count;
  const RankPair lower = selectKth(keys, range, (n - 1) / 2);
  if (n % 2 == 1) {
    return lower.value;
  }
  return midpoint(lower.value, lower.hasNext ? lower.next : nextRank(keys, lower.value, n / 2 - 1));
}

template <typename Keys>
double medianOfKeys(const Keys& keys) {
  return medianOfKeys(keys, keys.range());
}

template <typename T, typename KeyOf>
WindowKeys<T, KeyOf> windowKeys(const PixelView<T>& view, const Window& window, KeyOf keyOf) {
  return WindowKeys<T, KeyOf>(view, window, keyOf);
}

}  // namespace hux::drs

#endif
