#ifndef VYX_IMAGELIBS_INT64_CONVERSION_H
#define VYX_IMAGELIBS_INT64_CONVERSION_H

#include <cmath>
#include <cstdint>
#include <limits>

namespace vyx {
namespace detail {

// Truncates toward zero into the signed 64-bit range: values beyond it (infinities included)
// give the nearest limit. Callers leave out values that are not a number; such a value gives 0.
inline std::int64_t TruncInt64Saturated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (value < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Rounds to the nearest integer, halves away from zero, then as TruncInt64Saturated.
inline std::int64_t RoundInt64Saturated(double value) { return TruncInt64Saturated(std::round(value)); }

// b - a for a <= b, exact in 64 bits.
inline std::uint64_t Span(std::int64_t a, std::int64_t b) {
  return static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a);
}

}  // namespace detail
}  // namespace vyx

#endif
