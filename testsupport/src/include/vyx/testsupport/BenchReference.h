#ifndef VYX_TESTSUPPORT_BENCH_REFERENCE_H
#define VYX_TESTSUPPORT_BENCH_REFERENCE_H

#include <cstddef>
#include <string>
#include <vector>

#include "vyx/testsupport/BenchTiming.h"

namespace vyx {
namespace bench {

// The reference a figure is read against: a memcpy of as many bytes between two buffers whose
// pages were touched before (one thread).
class MemcpyReference {
 public:
  explicit MemcpyReference(std::size_t bytes);

  void Copy();
  Work AsWork();
  std::size_t bytes() const { return source_.size(); }

 private:
  std::vector<unsigned char> source_;
  std::vector<unsigned char> target_;
};

// Median time of the memcpy alone.
double MemcpyMs(std::size_t bytes, const Rounds& rounds = Rounds());

// Times `work` in turns with a memcpy of `bytes` and prints the two as
// "<what> <ms> ms memcpy <ms> ms ratio <what/memcpy>".
void PrintAgainstMemcpy(const std::string& what, std::size_t bytes, const Rounds& rounds, const Work& work);

}  // namespace bench
}  // namespace vyx

#endif
