/*
 * Converts angles between degrees and colon-separated text with thousandths of a second, in hours
 * for right ascension and in signed degrees for declination. Towards text, each function takes off
 * one unit after the other, truncates and leaves the layout to format. From text,
 * SexagesimalScanner reads four fields, which are weighted and summed; with fewer than four the
 * result is 0.0, the same as for a real zero angle. Truncation means that a round trip can lose a
 * fraction of a thousandth.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "vyx/SaturatingConversion.h"
#include "vyx/imageCoords.h"

namespace vyx {

namespace {

const double SECONDS_OF_RA_IN_DEG = 0.004166666666666667;  // 1 s of time
const double THOUSANDTH_OF_RA_IN_DEG = 4.166666666666667e-06;

// Reads the four integers of "%d:%02d:%02d.%03d" as sscanf does (whitespace before a number,
// optional sign, field widths counting the sign) without its undefined overflow: values are
// held to the int range. Returns how many fields were read; *first_negative tells whether the
// first field began with a minus sign.
class SexagesimalScanner {
 public:
  explicit SexagesimalScanner(const std::string& text) : cursor(text.c_str()) {}

  int scan(long long* fields, bool* first_negative) {
    static const int widths[4] = {0, 2, 2, 3};  // 0: unlimited
    static const char separators[4] = {'\0', ':', ':', '.'};
    *first_negative = false;
    for (int i = 0; i < 4; ++i) {
      // A separator must follow the previous digits directly, while whitespace after it is
      // skipped: "12 :30" ends with one field read.
      if (separators[i] != '\0') {
        if (*cursor != separators[i]) return i;
        ++cursor;
      }
      bool negative = false;
      if (!readInteger(widths[i], &fields[i], &negative)) return i;
      // Kept apart because the integer 0 cannot carry a sign, as in "-0:30:00.000".
      if (i == 0) *first_negative = negative;
    }
    return 4;
  }

 private:
  bool readInteger(int width, long long* value, bool* negative) {
    while (*cursor == ' ' || (*cursor >= '\t' && *cursor <= '\r')) ++cursor;
    // Starting at -1 and counting down never reaches 0, which makes the field unlimited.
    int left = width > 0 ? width : -1;
    if ((*cursor == '-' || *cursor == '+') && left != 0) {
      *negative = *cursor == '-';
      ++cursor;
      // The sign uses up one place: with width 2, "-05" gives 0 and leaves the 5, so the next
      // separator does not match.
      --left;
    }
    long long magnitude = 0;
    int digits = 0;
    for (; left != 0 && *cursor >= '0' && *cursor <= '9'; ++cursor, --left, ++digits) {
      // Once past the int range the value stops growing but digits are still consumed. It reaches
      // at most 21474836489, which fits, and is then cut to the limit below.
      if (magnitude <= 2147483648LL) magnitude = magnitude * 10 + (*cursor - '0');
    }
    if (digits == 0) return false;
    const long long limit = *negative ? 2147483648LL : 2147483647LL;
    if (magnitude > limit) magnitude = limit;
    *value = *negative ? -magnitude : magnitude;
    return true;
  }

  // Points into the string given to the constructor, which must outlive the scanner. The
  // terminating zero matches neither digit nor separator and so ends the scan.
  const char* cursor;
};

std::string format(const char* sign, long long a, long long b, long long c, long long d) {
  // Four 64-bit numbers of up to 20 characters, three separators and a sign fit.
  char text[96];
  std::snprintf(text, sizeof(text), "%s%lld:%02lld:%02lld.%03lld", sign, a, b, c, d);
  return text;
}

}  // namespace

std::string ImageCoords::RaDegToHMS(double deg) {
  // fmod keeps the sign of deg, so -30 stays -30 and becomes 330 below, printed as 22:00:00.000.
  // An infinite or NaN angle gives NaN and then 0.
  double ra = std::fmod(deg, 360.0);
  if (!std::isfinite(ra)) ra = 0.0;
  if (ra < 0.0) ra += 360.0;
  if (ra >= 360.0) ra = 0.0;  // a tiny negative angle rounds up to 360
  const std::int32_t hours = TruncSaturated<std::int32_t>(ra / 15.0);
  // An hour is 15 degrees and a minute 0.25: 187.5 gives 12 hours, leaves 7.5 and so gives 30
  // minutes.
  const double r1 = std::fmod(ra, 15.0);
  const std::int32_t minutes = TruncSaturated<std::int32_t>(r1 * 4.0);
  const double r2 = std::fmod(r1, 0.25);
  const std::int32_t seconds = TruncSaturated<std::int32_t>(r2 / SECONDS_OF_RA_IN_DEG);
  const double r3 = std::fmod(r2, SECONDS_OF_RA_IN_DEG);
  const std::int32_t thousandths = TruncSaturated<std::int32_t>(r3 / SECONDS_OF_RA_IN_DEG * 1000.0);
  return format("", hours, minutes, seconds, thousandths);
}

double ImageCoords::HMSToRaDeg(std::string hms) {
  long long fields[4] = {0, 0, 0, 0};
  bool minus_sign = false;
  if (SexagesimalScanner(hms).scan(fields, &minus_sign) < 4) return 0.0;
  const double hours = static_cast<double>(fields[0]);
  const double ra = std::fabs(hours) * 15.0 + static_cast<double>(fields[1]) * 0.25 +
                    static_cast<double>(fields[2]) * SECONDS_OF_RA_IN_DEG +
                    static_cast<double>(fields[3]) * THOUSANDTH_OF_RA_IN_DEG;
  // The sign of the hours applies to the whole sum: "-1:30:00.000" gives -(15 + 7.5) = -22.5.
  return hours < 0 ? -ra : ra;
}

std::string ImageCoords::DecDegToDMS(double deg) {
  // Truncation is towards zero, so for a negative angle minutes and seconds are negative too, and
  // the absolute values are printed.
  const std::int32_t degrees = TruncSaturated<std::int32_t>(deg);
  double f = (deg - degrees) * 60.0;
  const std::int32_t minutes = TruncSaturated<std::int32_t>(f);
  f = (f - minutes) * 60.0;
  const std::int32_t seconds = TruncSaturated<std::int32_t>(f);
  const std::int32_t thousandths = TruncSaturated<std::int32_t>((f - seconds) * 1000.0);
  // The sign comes from deg itself, because the degrees are 0 for -0.5, which prints as
  // -0:30:00.000.
  return format(deg < 0.0 ? "-" : "+", std::llabs(degrees), std::llabs(minutes), std::llabs(seconds),
                std::llabs(thousandths));
}

double ImageCoords::DMSToDecDeg(std::string dms) {
  long long fields[4] = {0, 0, 0, 0};
  bool minus_sign = false;
  if (SexagesimalScanner(dms).scan(fields, &minus_sign) < 4) return 0.0;
  const double degrees = static_cast<double>(fields[0]);
  const double dec = (static_cast<double>(fields[1]) / 60.0 + std::fabs(degrees)) +
                     static_cast<double>(fields[2]) / 3600.0 + static_cast<double>(fields[3]) / 3600000.0;
  // minus_sign covers angles between -1 and 0, whose degrees field reads as 0: "-0:30:00.000"
  // gives -0.5.
  return (degrees < 0 || minus_sign) ? -dec : dec;
}

}  // namespace vyx
