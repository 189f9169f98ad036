/*
 * Checks how a benchmark's command line becomes numbers and how a bad one ends the program.
 * CommandLine holds the words and builds the argument vector a main function would get, Parse
 * makes the Arguments from it, and Read also fetches both values. Good lines are parsed within the
 * test; lines that end the program go through Read in a death test's child process.
 */
#include "vyx/testsupport/BenchArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vyx::bench::Arguments;

// Arguments of "bench [rounds] [seconds]": rounds a whole number 3..1000, seconds 0.5..60.
struct CommandLine {
  std::vector<std::string> words;
  // Points into the strings of words, so words must not change once this is filled.
  std::vector<char*> argv;

  explicit CommandLine(std::vector<std::string> arguments) : words(std::move(arguments)) {
    // Goes in before the pointers are taken, since inserting moves the strings. The messages name
    // the program without its folder: /some/folder/bench becomes bench.
    words.insert(words.begin(), "/some/folder/bench");
    for (std::string& word : words) argv.push_back(&word[0]);
  }
  Arguments Parse() { return Arguments(static_cast<int>(argv.size()), argv.data(), "[rounds] [seconds]", 2); }
  void Read() {
    const Arguments arguments = Parse();
    arguments.Integer(0, 15, 3, 1000);
    arguments.Number(1, 3.0, 0.5, 60.0);
  }
};

TEST(BenchArguments, GivenValuesAndDefaults) {
  // The limits themselves are accepted: 3 and 1000 for the rounds, 0.5 and 60 for the seconds. A
  // missing word gives the default, 15 or 3.0.
  const struct {
    std::vector<std::string> words;
    int rounds;
    double seconds;
  } cases[] = {{{}, 15, 3.0}, {{"7"}, 7, 3.0}, {{"1000", "0.5"}, 1000, 0.5}, {{"3", "60"}, 3, 60.0}};
  for (const auto& c : cases) {
    CommandLine line(c.words);
    const Arguments arguments = line.Parse();
    EXPECT_EQ(arguments.Integer(0, 15, 3, 1000), c.rounds) << ::testing::PrintToString(c.words);
    EXPECT_EQ(arguments.Number(1, 3.0, 0.5, 60.0), c.seconds) << ::testing::PrintToString(c.words);
  }
}

// Each refusal ends the program with status 2 and names the argument and what it should be. The
// exits run in a fresh process: a forked copy of this threaded one can hang in exit handlers.
TEST(BenchArguments, BadValuesAreRefusedWithTheirReason) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The reasons are regular expressions, hence the escaped parentheses. 7.5 lies between 3 and
  // 1000, so it is refused for its fraction and not for its range.
  const struct {
    std::vector<std::string> words;
    const char* reason;
  } cases[] = {
      {{"x"}, "bench: argument 1 \"x\" is not a number from 3 to 1000"},
      {{"12x"}, "argument 1 \"12x\" is not a number"},
      {{""}, "argument 1 \"\" is not a number"},
      {{" 5"}, "argument 1 \" 5\" is not a number"},
      {{"2"}, "argument 1 \"2\" is not a number from 3 to 1000"},
      {{"1001"}, "argument 1 \"1001\" is not a number from 3 to 1000"},
      {{"7.5"}, "argument 1 \"7.5\" is not a whole number"},
      {{"5", "nan"}, "argument 2 \"nan\" is not a number from 0.5 to 60"},
      {{"5", "inf"}, "argument 2 \"inf\" is not a number"},
      {{"5", "0.1"}, "argument 2 \"0.1\" is not a number from 0.5 to 60"},
      {{"5", "1", "2"}, "too many arguments \\(at most 2\\)"},
  };
  for (const auto& c : cases) {
    CommandLine line(c.words);
    EXPECT_EXIT(line.Read(), ::testing::ExitedWithCode(2),
                std::string(c.reason) + ".*\nusage: bench \\[rounds\\] \\[seconds\\]")
        << ::testing::PrintToString(c.words);
  }
}

TEST(BenchArguments, HelpEndsWithStatusZeroBeforeAnyCheck) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Without the help word the later lines would be refused: x is no number, and three words are
  // one too many.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--help"}, {"x", "-h"}, {"1", "2", "3", "-h"}}) {
    CommandLine line(words);
    // The empty pattern matches whatever is printed, so just the status counts.
    EXPECT_EXIT(line.Read(), ::testing::ExitedWithCode(0), "") << ::testing::PrintToString(words);
  }
}

}  // namespace
