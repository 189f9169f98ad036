#ifndef VYX_TESTSUPPORT_BENCH_REPORT_H
#define VYX_TESTSUPPORT_BENCH_REPORT_H

#include <string>

namespace vyx {
namespace bench {

// "conditions: <n> hardware threads (<cpu>), load average <1> <5> <15> min", with a warning
// for a build without optimisation: the first line of every benchmark, so that figures of two
// runs are read with the load they were measured under.
std::string ConditionsLine();
void PrintConditions();

// A time in ms: two decimals from 1 ms, three significant digits below.
std::string FormatMs(double ms);

// "<what> <ms> ms <reference> <ms> ms ratio <what/reference>": a figure beside its reference
// of the same run ("ratio -" without a reference time).
std::string AgainstLine(const std::string& what, double ms, const std::string& reference, double reference_ms);
void PrintAgainst(const std::string& what, double ms, const std::string& reference, double reference_ms);

}  // namespace bench
}  // namespace vyx

#endif
