/*
 * Pins the text of the lines that benchmarks print: a figure beside its reference, an operation
 * beside its peer, and the conditions of the machine. The first two are built from fixed numbers
 * and compared whole; the third depends on the machine, so its form is matched instead.
 */
#include "vyx/testsupport/BenchReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

// The line other notes read figures from: "<what> <ms> ms <reference> <ms> ms ratio <r>".
TEST(BenchReport, FigureBesideItsReference) {
  // From 1 ms up the times have two decimals, below that three significant digits (0.0025 becomes
  // 0.00250), with nine decimals for the smallest one here. The ratio comes from the unrounded
  // times: 0.999 / 0.0000000001 is 9990000000.00 although the reference prints as zero. A
  // reference of 0 gives "-" as the ratio.
  const struct {
    const char* what;
    double ms;
    const char* reference;
    double reference_ms;
    const char* expected;
  } cases[] = {
      {"load int16", 5.789, "memcpy", 4.97, "load int16 5.79 ms memcpy 4.97 ms ratio 1.16"},
      {"LoadFile float32", 27.0, "sample", 19.87, "LoadFile float32 27.00 ms sample 19.87 ms ratio 1.36"},
      {"segment", 0.0125, "memcpy", 0.0025, "segment 0.0125 ms memcpy 0.00250 ms ratio 5.00"},
      {"cached table", 0.0, "memcpy", 0.0, "cached table 0.00 ms memcpy 0.00 ms ratio -"},
      {"fit", 0.129, "memcpy", 0.00004, "fit 0.129 ms memcpy 0.0000400 ms ratio 3225.00"},
      {"filter", 0.999, "memcpy", 0.0000000001, "filter 0.999 ms memcpy 0.000000000 ms ratio 9990000000.00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vyx::bench::AgainstLine(c.what, c.ms, c.reference, c.reference_ms), c.expected);
  }
}

// The line of a network figure beside its peer's, as the middleware benchmarks print it.
TEST(BenchReport, OperationBesideItsPeer) {
  // 22 is the width the name is padded to, and each pair is the mean, then the median. The ratios
  // divide the first pair by the second: 983.5 / 205.7 is 4.78 and 715.1 / 202.2 is 3.54.
  EXPECT_EQ(vyx::bench::PeerLine("call, 64 B argument", 22, "opc.rr", {983.5, 715.1}, "rux.rr", {205.7, 202.2}),
            "call, 64 B argument    opc.rr mean     983.5 us median     715.1 us | rux.rr mean     205.7 us median     "
            "202.2 us | ratio mean 4.78 median 3.54");
  EXPECT_EQ(
      vyx::bench::PeerLine("publish-to-receive, 4 MiB blob", 34, "quib", {5281.0, 4671.2}, "bare zmq",
                           {2670.0, 1638.9}),
      "publish-to-receive, 4 MiB blob     quib mean    5281.0 us median    4671.2 us | bare zmq mean    2670.0 us "
      "median    1638.9 us | ratio mean 1.98 median 2.85");
}

TEST(BenchReport, ConditionsNameThreadsCpuAndTheThreeLoadAverages) {
  // The pattern has to match the whole line; text after the load averages needs a leading "; ".
  EXPECT_THAT(vyx::bench::ConditionsLine(),
              ::testing::MatchesRegex("conditions: [0-9]+ hardware threads \\(.+\\), load average "
                                      "[0-9]+\\.[0-9]+ [0-9]+\\.[0-9]+ [0-9]+\\.[0-9]+(; .*)?"));
}

}  // namespace
