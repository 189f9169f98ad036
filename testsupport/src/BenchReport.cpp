/*
 * Builds one-line benchmark reports and prints them to standard output. ConditionsLine describes
 * the machine from /proc and says when the build is not optimised; AgainstLine and PeerLine set
 * one measurement beside a reference and give the ratio of the first to the second. The Print
 * functions only send the text of their Line counterparts to stdout, so the same text can be had
 * as a string.
 */
#include "vyx/testsupport/BenchReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>

namespace vyx {
namespace bench {

namespace {

std::string FirstLineOf(const char* path) {
  std::ifstream file(path);
  std::string line;
  std::getline(file, line);
  return line;
}

std::string CpuModel() {
  std::ifstream file("/proc/cpuinfo");
  for (std::string line; std::getline(file, line);) {
    // rfind with position 0 matches only at the start of the line. The first match is enough,
    // because the file repeats the entry for each processor.
    if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
      return line.substr(line.find_first_not_of(" \t", line.find(':') + 1));
    }
  }
  return "cpu unknown";
}

// The three load averages of /proc/loadavg ("1.20 0.90 0.80 2/345 6789").
std::string LoadAverage() {
  const std::string line = FirstLineOf("/proc/loadavg");
  std::size_t end = 0;
  // Each search after the first starts one past the last space found. In the example above, end
  // goes 4, 9, 14, and the first 14 characters are the three averages. A line with fewer spaces
  // ends at npos and is kept whole.
  for (int field = 0; field < 3 && end != std::string::npos; ++field) end = line.find(' ', end + (field ? 1 : 0));
  return line.empty() ? "unknown" : line.substr(0, end);
}

}  // namespace

std::string ConditionsLine() {
  std::string line = "conditions: " + std::to_string(std::thread::hardware_concurrency()) + " hardware threads (" +
                     CpuModel() + "), load average " + LoadAverage();
#ifndef __OPTIMIZE__
  line += "; built without optimisation: figures are not representative";
#endif
  return line;
}

void PrintConditions() { std::printf("%s\n", ConditionsLine().c_str()); }

std::string FormatMs(double ms) {
  char text[32];
  // Zero is handled here because its logarithm below would be minus infinity.
  if (std::fabs(ms) >= 1.0 || ms == 0.0) {
    std::snprintf(text, sizeof(text), "%.2f", ms);
  } else {  // three significant digits, without an exponent
    // For 0.0123 the floored logarithm is -2, which gives 4 decimals and "0.0123"; 0.5 gives 3
    // decimals and "0.500". The cap of 9 bounds the length, so tiny values lose digits.
    const int decimals = std::min(9, 2 - static_cast<int>(std::floor(std::log10(std::fabs(ms)))));
    std::snprintf(text, sizeof(text), "%.*f", decimals, ms);
  }
  return text;
}

std::string AgainstLine(const std::string& what, double ms, const std::string& reference, double reference_ms) {
  char ratio[32] = "-";
  // Without a positive reference the ratio stays "-", which avoids a division by zero.
  if (reference_ms > 0) std::snprintf(ratio, sizeof(ratio), "%.2f", ms / reference_ms);
  return what + " " + FormatMs(ms) + " ms " + reference + " " + FormatMs(reference_ms) + " ms ratio " + ratio;
}

void PrintAgainst(const std::string& what, double ms, const std::string& reference, double reference_ms) {
  std::printf("%s\n", AgainstLine(what, ms, reference, reference_ms).c_str());
  // Flushed so that the line shows at once even when stdout is a pipe or a file and therefore
  // fully buffered.
  std::fflush(stdout);
}

std::string PeerLine(const std::string& what, int width, const std::string& name, const Spread& us,
                     const std::string& peer, const Spread& peer_us) {
  char line[512];
  // The width pads the first column so that successive lines align. Text beyond the buffer is cut
  // off by snprintf.
  std::snprintf(
      line, sizeof(line),
      "%-*s %s mean %9.1f us median %9.1f us | %s mean %9.1f us median %9.1f us | ratio mean %.2f median %.2f", width,
      what.c_str(), name.c_str(), us.mean, us.median, peer.c_str(), peer_us.mean, peer_us.median,
      us.mean / peer_us.mean, us.median / peer_us.median);
  return line;
}

void PrintPeer(const std::string& what, int width, const std::string& name, const Spread& us, const std::string& peer,
               const Spread& peer_us) {
  std::printf("%s\n", PeerLine(what, width, name, us, peer, peer_us).c_str());
  std::fflush(stdout);
}

}  // namespace bench
}  // namespace vyx
