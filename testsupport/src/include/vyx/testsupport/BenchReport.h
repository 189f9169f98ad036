#ifndef VYX_TESTSUPPORT_BENCH_REPORT_H
#define VYX_TESTSUPPORT_BENCH_REPORT_H

#include <string>

#include "vyx/testsupport/BenchTiming.h"

namespace vyx {
namespace bench {

// "conditions: <n> hardware threads (<cpu>), load average <1> <5> <15> min", with a warning
// for a build without optimisation: the first line of every benchmark, so that figures of two
// runs are read with the load they were measured under.
std::string ConditionsLine();
void PrintConditions();

// A time in ms: two decimals from 1 ms, three significant digits below (no exponent).
std::string FormatMs(double ms);

// "<what> <ms> ms <reference> <ms> ms ratio <what/reference>": a figure beside its reference
// of the same run ("ratio -" without a reference time).
std::string AgainstLine(const std::string& what, double ms, const std::string& reference, double reference_ms);
void PrintAgainst(const std::string& what, double ms, const std::string& reference, double reference_ms);

// "<what> <name> mean <us> us median <us> us | <peer> mean <us> us median <us> us | ratio mean <r>
// median <r>": an operation beside the same operation of its peer (another transport, bare
// ZeroMQ), in microseconds; `what` padded to `width`.
std::string PeerLine(const std::string& what, int width, const std::string& name, const Spread& us,
                     const std::string& peer, const Spread& peer_us);
void PrintPeer(const std::string& what, int width, const std::string& name, const Spread& us, const std::string& peer,
               const Spread& peer_us);

}  // namespace bench
}  // namespace vyx

#endif
