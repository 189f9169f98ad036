#ifndef VYX_IMAGELIBS_NUMERIC_CONVERSION_H
#define VYX_IMAGELIBS_NUMERIC_CONVERSION_H

#include <cmath>
#include <cstdint>
#include <limits>

namespace vyx {
namespace detail {

// Truncates toward zero into the 32-bit range: not a number gives 0, values beyond the range
// (infinities included) give the nearest limit.
inline std::int32_t TruncSaturated(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Truncates toward zero; not a number, infinities and values outside the 32-bit range give
// -2147483648 (the marker of a scaled cut level that cannot be a table index).
inline std::int32_t TruncOrMarker(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace detail
}  // namespace vyx

#endif
