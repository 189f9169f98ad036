#include <cmath>
#include <cstdint>
#include <limits>

#include "vyx/imageColor.h"

namespace vyx {

namespace {

// Truncates toward zero; not a number, infinities and values outside the 32-bit range give
// -2147483648 (the marker of a scaled cut level that cannot be a table index).
std::int32_t TruncOrMarker(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(value);
}

const double MAX_TABLE_INDEX = 65535.0;
const std::uint32_t MAX_ENTRY = 255;

// A colour-map index from a scaled value: truncated, held within 0..255 (not a number gives 0).
std::uint32_t tableEntry(double scaled) {
  if (!(scaled >= 0.0)) return 0;
  if (scaled >= MAX_ENTRY) return MAX_ENTRY;
  return static_cast<std::uint32_t>(scaled);
}

// Logarithmic and square-root tables: 0 up to the scaled minimum, 255 above the scaled maximum,
// curve(i - min_i) / curve(range) between; a quotient that is not a finite number gives 0.
template <typename Curve>
void fillCurveTable(scalingLut_t* table, int min_i, int max_i, double range, Curve curve) {
  const double curve_range = curve(range);
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(table->lut.size()); ++i) {
    std::uint32_t entry = MAX_ENTRY;
    if (i <= min_i) {
      entry = 0;
    } else if (i <= max_i && range > 0.0) {
      const double quotient = curve(static_cast<double>(i - min_i)) / curve_range;
      entry = std::isfinite(quotient) ? tableEntry(quotient * 255.0) : 0;
    }
    table->lut[i] = entry;
  }
}

}  // namespace

void ImageColor::calculateScalingParameter(double cut_level_min, double cut_level_max, bool whole_table,
                                           double* pixval_range, double* offset, double* factor, int* cut_level_min_tmp,
                                           int* cut_level_max_tmp) const {
  double range = cut_level_max - cut_level_min;
  double scale = 1.0;
  const bool spread = whole_table && range > 0.0 && std::isfinite(range);
  if (spread || range > MAX_TABLE_INDEX || range < 1.0) {
    scale = MAX_TABLE_INDEX / range;
    range = range * scale;
  }
  // Shift the cut range to start at index 0 when it is spread over the table, or would start below
  // 0 or end beyond the table; otherwise keep the pixel values as table indices.
  double shift = 0.0;
  if (spread || cut_level_min < 0.0 || cut_level_max * scale > MAX_TABLE_INDEX) shift = -cut_level_min;

  *pixval_range = range;
  *offset = shift;
  *factor = scale;
  *cut_level_min_tmp = TruncOrMarker((cut_level_min + shift) * scale);
  *cut_level_max_tmp = TruncOrMarker((cut_level_max + shift) * scale);
}

scalingLut_t* ImageColor::get_LinearScalingLut(double cut_level_min, double cut_level_max, bool whole_table) {
  double range = 0.0;
  int min_i = 0;
  int max_i = 0;
  scalingLut_t& table = linearScalingLut;
  calculateScalingParameter(cut_level_min, cut_level_max, whole_table, &range, &table.offset, &table.factor, &min_i,
                            &max_i);
  const std::uint32_t above = (min_i == max_i) ? 0 : MAX_ENTRY;
  for (std::int64_t i = 0; i < static_cast<std::int64_t>(table.lut.size()); ++i) {
    std::uint32_t entry = above;
    if (i < min_i) {
      entry = 0;
    } else if (i <= max_i && range > 0.0) {
      entry = tableEntry(static_cast<double>(i - min_i) / range * 255.0);
    }
    table.lut[i] = entry;
  }
  return &table;
}

scalingLut_t* ImageColor::get_LogarithmicScalingLut(double cut_level_min, double cut_level_max, bool whole_table) {
  double range = 0.0;
  int min_i = 0;
  int max_i = 0;
  calculateScalingParameter(cut_level_min, cut_level_max, whole_table, &range, &logScalingLut.offset,
                            &logScalingLut.factor, &min_i, &max_i);
  fillCurveTable(&logScalingLut, min_i, max_i, range, [](double v) { return std::log10(v); });
  return &logScalingLut;
}

scalingLut_t* ImageColor::get_SqrtScalingLut(double cut_level_min, double cut_level_max, bool whole_table) {
  double range = 0.0;
  int min_i = 0;
  int max_i = 0;
  calculateScalingParameter(cut_level_min, cut_level_max, whole_table, &range, &sqrtScalingLut.offset,
                            &sqrtScalingLut.factor, &min_i, &max_i);
  fillCurveTable(&sqrtScalingLut, min_i, max_i, range, [](double v) { return std::sqrt(v); });
  return &sqrtScalingLut;
}

}  // namespace vyx
