/*
 * Formats a single reading of the system clock, so the date, the seconds and the microseconds all
 * belong to the same instant.
 */
#include "UtcTimestamp.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace vyx {

std::string CurrentUtcTimestamp() {
  using namespace std::chrono;
  const system_clock::time_point now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The remainder drops whole seconds: 12.25 s since the epoch leaves 250000.
  const long micros = static_cast<long>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[64];
  std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:%02d.%06ld", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, micros);
  return text;
}

}  // namespace vyx
