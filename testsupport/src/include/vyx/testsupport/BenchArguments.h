#ifndef VYX_TESTSUPPORT_BENCH_ARGUMENTS_H
#define VYX_TESTSUPPORT_BENCH_ARGUMENTS_H

#include <string>
#include <vector>

#include "vyx/testsupport/BenchTiming.h"

namespace vyx {
namespace bench {

// The positional arguments of a benchmark, each optional. -h or --help prints the usage and ends
// the program with status 0; more than `most` arguments, or a value that is not a number within
// its range, print the reason and the usage on standard error and end it with status 2.
class Arguments {
 public:
  // `usage`: the arguments after the program's name, e.g. "[rounds] [side]"; most < 0: any number.
  Arguments(int argc, char** argv, const std::string& usage, int most);

  // Argument `index` (0 for the first after the program's name), or the fallback when absent.
  int Integer(int index, int fallback, int minimum, int maximum) const;
  double Number(int index, double fallback, double minimum, double maximum) const;
  // The rounds that argument `index` asks for (3 or more, each case exactly as many, with the
  // fallback's warm-up), or the fallback when absent.
  Rounds RoundsAt(int index, const Rounds& fallback) const;
  // The arguments from `index` on, unchecked.
  std::vector<std::string> From(int index) const;
  bool Has(int index) const { return index < static_cast<int>(values_.size()); }

  [[noreturn]] void Refuse(const std::string& reason) const;

 private:
  std::string program_;
  std::string usage_;
  std::vector<std::string> values_;
};

// The start of a benchmark whose one argument is its rounds ("[rounds]"): reads them (the default
// Rounds when absent), then prints the conditions line and `title`.
Rounds StartWithRounds(int argc, char** argv, const std::string& title);

}  // namespace bench
}  // namespace vyx

#endif
