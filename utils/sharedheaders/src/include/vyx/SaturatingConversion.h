#ifndef VYX_SATURATING_CONVERSION_H
#define VYX_SATURATING_CONVERSION_H

// Conversions of a double into a number type that never overflow.

#include <cmath>
#include <limits>
#include <type_traits>

namespace vyx {

// Truncates toward zero into Target's range: not a number gives 0, values beyond the range
// (infinities included) give the nearest limit. A floating-point Target takes the value as it is.
template <typename Target>
Target TruncSaturated(double value) {
  if constexpr (std::is_integral<Target>::value) {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<double>(std::numeric_limits<Target>::min())) return std::numeric_limits<Target>::min();
    if (value >= static_cast<double>(std::numeric_limits<Target>::max())) return std::numeric_limits<Target>::max();
    return static_cast<Target>(value);
  } else {
    return static_cast<Target>(value);
  }
}

// Rounds to the nearest integer, halves away from zero, then as TruncSaturated.
template <typename Target>
Target RoundSaturated(double value) {
  if constexpr (std::is_integral<Target>::value) {
    return TruncSaturated<Target>(std::round(value));
  } else {
    return static_cast<Target>(value);
  }
}

}  // namespace vyx

#endif
