/*
 * Reads positional command-line values for benchmarks and ends the program when one is unusable.
 * The constructor collects the texts, and the getters convert them on request by zero-based index,
 * giving the fallback for an absent one. Bad input ends in Refuse, which does not return, so
 * callers get only checked values.
 */
#include "vyx/testsupport/BenchArguments.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vyx/testsupport/BenchReport.h"

namespace vyx {
namespace bench {

namespace {

// The whole text as a number, or false.
bool ParseNumber(const std::string& text, double* value) {
  // strtod skips leading spaces and would read an empty text as 0 without complaint.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but never clears it.
  errno = 0;
  *value = std::strtod(text.c_str(), &end);
  // Comparing the end refuses "12x"; isfinite refuses "inf" and "nan", which strtod accepts.
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(*value);
}

std::string Describe(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.10g", value);
  return text;
}

}  // namespace

Arguments::Arguments(int argc, char** argv, const std::string& usage, int most)
    : program_(argc > 0 ? argv[0] : "benchmark"), usage_(usage) {
  // Without a slash, npos + 1 wraps to 0 and the whole name stays.
  program_ = program_.substr(program_.find_last_of('/') + 1);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::printf("usage: %s %s\n", program_.c_str(), usage_.c_str());
      std::exit(0);
    }
    values_.emplace_back(argv[i]);
  }
  // A negative limit allows any number of arguments.
  if (most >= 0 && static_cast<int>(values_.size()) > most) {
    Refuse("too many arguments (at most " + std::to_string(most) + ")");
  }
}

double Arguments::Number(int index, double fallback, double minimum, double maximum) const {
  if (!Has(index)) return fallback;
  const std::string& text = values_[static_cast<std::size_t>(index)];
  double value = 0;
  if (!ParseNumber(text, &value) || value < minimum || value > maximum) {
    Refuse("argument " + std::to_string(index + 1) + " \"" + text + "\" is not a number from " + Describe(minimum) +
           " to " + Describe(maximum));
  }
  return value;
}

int Arguments::Integer(int index, int fallback, int minimum, int maximum) const {
  const double value = Number(index, fallback, minimum, maximum);
  // The range check in Number keeps this cast within int. "1e3" passes as 1000, while 2.5 is
  // refused.
  if (value != static_cast<double>(static_cast<int>(value))) {
    Refuse("argument " + std::to_string(index + 1) + " \"" + values_[static_cast<std::size_t>(index)] +
           "\" is not a whole number");
  }
  return static_cast<int>(value);
}

Rounds Arguments::RoundsAt(int index, const Rounds& fallback) const {
  if (!Has(index)) return fallback;
  // The 0 is never used, because Has was checked above.
  return Rounds::Exactly(Integer(index, 0, 3, 1000000), fallback.warm_up);
}

std::vector<std::string> Arguments::From(int index) const {
  if (!Has(index)) return {};
  return std::vector<std::string>(values_.begin() + index, values_.end());
}

void Arguments::Refuse(const std::string& reason) const {
  std::fprintf(stderr, "%s: %s\nusage: %s %s\n", program_.c_str(), reason.c_str(), program_.c_str(), usage_.c_str());
  std::exit(2);
}

Rounds StartWithRounds(int argc, char** argv, const std::string& title) {
  // Arguments are checked before anything is printed.
  const Rounds rounds = Arguments(argc, argv, "[rounds]", 1).RoundsAt(0, Rounds());
  PrintConditions();
  std::printf("%s\n", title.c_str());
  return rounds;
}

}  // namespace bench
}  // namespace vyx
