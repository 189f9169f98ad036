#ifndef VYX_EXACT_INTEGERS_H
#define VYX_EXACT_INTEGERS_H

// Where floating-point types stop holding every integer.

#include <algorithm>
#include <cmath>

namespace vyx {

// Largest magnitudes up to which every integer is a float and a double exactly.
inline constexpr double FLOAT_INTEGERS = 16777216.0;           // 2^24
inline constexpr double DOUBLE_INTEGERS = 9007199254740992.0;  // 2^53

// The first value of [begin, end) whose magnitude is 2^53 or more, where a double may hold an
// integer rounded (2^53 + 1 reads as 2^53); NaN is none. `end` when there is none.
inline const double* FirstBeyondDoubleIntegers(const double* begin, const double* end) {
  return std::find_if(begin, end, [](double v) { return std::fabs(v) >= DOUBLE_INTEGERS; });
}

}  // namespace vyx

#endif
