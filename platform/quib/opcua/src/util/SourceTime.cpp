#include <quib/opcua/util/SourceTime.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavo {
namespace quib {
namespace util {

namespace {
constexpr double TICKS_PER_SECOND = 1e7;
}

SourceTime toSourceTime(double epochSeconds) {
  SourceTime time;
  if (std::isnan(epochSeconds)) {
    return time;
  }
  // Whole seconds and their fraction separately: the product t x 10^7 of a far date is not
  // exact in a double, the parts are.
  const double seconds = std::floor(epochSeconds);
  const double limit = 9.0e11;  // seconds; well inside the DateTime range around 1970
  if (seconds < -limit || seconds > limit) {
    time.ticks = seconds < 0 ? 0 : std::numeric_limits<opcua::ua::DateTime>::max();
    return time;
  }
  const double fractionTicks = (epochSeconds - seconds) * TICKS_PER_SECOND;  // 0 <= x < 10^7
  const double wholeFractionTicks = std::floor(fractionTicks);
  time.ticks = static_cast<opcua::ua::DateTime>(seconds) * 10000000LL +
               static_cast<opcua::ua::DateTime>(wholeFractionTicks) + opcua::ua::DATETIME_UNIX_EPOCH;
  time.picoseconds =
      static_cast<std::uint16_t>(std::clamp(std::floor((fractionTicks - wholeFractionTicks) * 10000.0), 0.0, 9999.0));
  return time;
}

double toEpochSeconds(const SourceTime& time) {
  return static_cast<double>(time.ticks - opcua::ua::DATETIME_UNIX_EPOCH) / TICKS_PER_SECOND +
         static_cast<double>(time.picoseconds) * 1e-11;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
