/*
 * Times a plain memcpy of a given size as a yardstick, alone or in turns with other work.
 */
#include "vyx/testsupport/BenchReference.h"

#include <cstring>

#include "vyx/testsupport/BenchReport.h"

namespace vyx {
namespace bench {

MemcpyReference::MemcpyReference(std::size_t bytes) : source_(bytes, 1), target_(bytes, 2) {}

void MemcpyReference::Copy() { std::memcpy(target_.data(), source_.data(), source_.size()); }

// The work keeps a pointer to this object, which must outlive it.
Work MemcpyReference::AsWork() {
  return {[this] { Copy(); }};
}

double MemcpyMs(std::size_t bytes, const Rounds& rounds) {
  MemcpyReference reference(bytes);
  return MedianMs(rounds, reference.AsWork());
}

void PrintAgainstMemcpy(const std::string& what, std::size_t bytes, const Rounds& rounds, const Work& work) {
  MemcpyReference reference(bytes);
  // The medians come in the order of the works, memcpy second.
  const std::vector<double> medians = MediansInTurns(rounds, {work, reference.AsWork()});
  PrintAgainst(what, medians[0], "memcpy", medians[1]);
}

}  // namespace bench
}  // namespace vyx
