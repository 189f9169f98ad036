#ifndef QUIB_OPCUA_UTIL_SOURCE_TIME_H
#define QUIB_OPCUA_UTIL_SOURCE_TIME_H

#include <quib/opcua/ua/Types.h>

#include <cstdint>

namespace tavo {
namespace quib {
namespace util {

// An OPC UA time: DateTime ticks of 100 ns since 1601 and picoseconds in 10 ps units (0..9999).
struct SourceTime {
  opcua::ua::DateTime ticks = 0;
  std::uint16_t picoseconds = 0;
};

// Seconds since the Unix epoch as an OPC UA time: ticks = floor(t x 10^7) + the epoch's ticks,
// picoseconds = floor(tick fraction x 10000), clamped to 0..9999. Times beyond about 28000
// years from 1970 saturate.
SourceTime toSourceTime(double epochSeconds);

// The reverse: seconds since the Unix epoch.
double toEpochSeconds(const SourceTime& time);

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
