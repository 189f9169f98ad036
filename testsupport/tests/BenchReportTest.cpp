#include "vyx/testsupport/BenchReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The line other notes read figures from: "<what> <ms> ms <reference> <ms> ms ratio <r>".
TEST(BenchReport, FigureBesideItsReference) {
  const struct {
    const char* what;
    double ms;
    const char* reference;
    double reference_ms;
    const char* expected;
  } cases[] = {
      {"load int16", 5.789, "memcpy", 4.97, "load int16 5.79 ms memcpy 4.97 ms ratio 1.16"},
      {"LoadFile float32", 27.0, "sample", 19.87, "LoadFile float32 27.00 ms sample 19.87 ms ratio 1.36"},
      {"segment", 0.0125, "memcpy", 0.0025, "segment 0.0125 ms memcpy 0.0025 ms ratio 5.00"},
      {"cached table", 0.0, "memcpy", 0.0, "cached table 0.00 ms memcpy 0.00 ms ratio -"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vyx::bench::AgainstLine(c.what, c.ms, c.reference, c.reference_ms), c.expected);
  }
}

TEST(BenchReport, ConditionsNameThreadsCpuAndTheThreeLoadAverages) {
  EXPECT_THAT(vyx::bench::ConditionsLine(),
              ::testing::MatchesRegex("conditions: [0-9]+ hardware threads \\(.+\\), load average "
                                      "[0-9]+\\.[0-9]+ [0-9]+\\.[0-9]+ [0-9]+\\.[0-9]+(; .*)?"));
}

}  // namespace
