/*
 * Follow adds up gaps between writer indices and returns a text when the interval allows, while
 * TakeUnreported hands out the rest regardless of the interval.
 */
#include "VyxMissedSamples.h"

namespace vyx {

VyxMissedSamples::VyxMissedSamples(Clock::duration report_interval) : interval(report_interval) {}

std::string VyxMissedSamples::Follow(int64_t writer_index, Clock::time_point now) {
  if (last_read && writer_index > *last_read + 1) {
    ++gaps;
    // Index 8 after 4 adds 8 - 4 - 1 = 3 missed samples: 5, 6 and 7.
    missed += writer_index - *last_read - 1;
    gap_end = writer_index;
  }
  last_read = writer_index;
  // The first gap is reported at once, since last_report is still unset.
  if (gaps == 0 || (last_report && now - *last_report < interval)) return std::string();
  return Report(now);
}

std::string VyxMissedSamples::TakeUnreported() { return gaps == 0 ? std::string() : Report(Clock::now()); }

std::string VyxMissedSamples::Report(Clock::time_point now) {
  std::string text = std::to_string(missed) + " sample(s) missed";
  text += gaps == 1
              ? " before writer index " + std::to_string(gap_end)
              : " in " + std::to_string(gaps) + " gaps, the last one before writer index " + std::to_string(gap_end);
  gaps = 0;
  missed = 0;
  last_report = now;
  return text;
}

}  // namespace vyx
