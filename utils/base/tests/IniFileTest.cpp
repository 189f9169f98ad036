#include "vyx/IniFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestLogger.h"

namespace {

using vyx::IniFailureReport;
using vyx::test::TempDir;
using vyx::test::TestLogger;

TEST(IniFile, ReadsTheFileAfterNamingIt) {
  TempDir dir;
  const std::string path = dir.write("databroker.ini", "[databroker]\nshm_timeout=12\n");
  TestLogger log;
  const auto tree = vyx::ReadIniFile(&log.logger, "VyxConnectionManager", path);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(tree->get<int>("databroker.shm_timeout"), 12);
  EXPECT_EQ(log.capture.messages(),
            (std::vector<std::string>{"VYX_LOGGER - VyxConnectionManager: config file: " + path}));
  EXPECT_EQ(log.capture.lines().at(0).level, 10000);  // debug
}

struct FailureCase {
  const char* name;
  const char* content;  // nullptr: no file
  IniFailureReport report;
  std::vector<std::string> warnings;
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class IniFileFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(IniFileFailures, GiveNothingAndTheWarningsOfTheReport) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const std::string path = c.content == nullptr ? dir.file("missing.ini") : dir.write("bad.ini", c.content);
  TestLogger log;
  EXPECT_FALSE(vyx::ReadIniFile(&log.logger, "Reader", path, c.report).has_value()) << c.name;
  std::vector<std::string> warnings;
  for (const auto& line : log.capture.lines()) {
    if (line.level == 30000) warnings.push_back(line.message);
  }
  ASSERT_EQ(warnings.size(), c.warnings.size()) << c.name << "\n" << log.capture.dump();
  for (size_t i = 0; i < warnings.size(); ++i) {
    EXPECT_EQ(warnings[i].find("VYX_LOGGER - " + c.warnings[i]), 0u) << c.name << ": " << warnings[i];
  }
}

const std::vector<std::string> PARSE_ERROR{"Error parsing ini file. Using default values!"};
const std::vector<std::string> AS_EXCEPTION{"EXCEPTION: ", "thrown in Reader: ReadIni()", "Using default values!"};

INSTANTIATE_TEST_SUITE_P(
    Reads, IniFileFailures,
    ::testing::Values(
        FailureCase{"missing file", nullptr, IniFailureReport::PARSE_ERROR_APART, PARSE_ERROR},
        FailureCase{"no INI", "[databroker\nx=1\n", IniFailureReport::PARSE_ERROR_APART, PARSE_ERROR},
        FailureCase{"duplicate key", "[a]\nx=1\nx=2\n", IniFailureReport::PARSE_ERROR_APART, PARSE_ERROR},
        FailureCase{"missing file as exception", nullptr, IniFailureReport::ALL_AS_EXCEPTION, AS_EXCEPTION},
        FailureCase{"no INI as exception", "[databroker\n", IniFailureReport::ALL_AS_EXCEPTION, AS_EXCEPTION}),
    [](const auto& param_info) { return "case" + std::to_string(param_info.index); });

TEST(IniFile, WholeNumbersOnlyWhenEntirelyANumberInRange) {
  TempDir dir;
  const std::string path =
      dir.write("numbers.ini", "[s]\nplain=12\nnegative=-5\ntrailing=12x\nbig=99999999999\nword=ten\n");
  const auto tree = vyx::ReadIniFile(nullptr, "Reader", path);
  ASSERT_TRUE(tree.has_value());
  EXPECT_EQ(vyx::IniWholeNumber(*tree, "s.plain"), 12);
  EXPECT_EQ(vyx::IniWholeNumber(*tree, "s.negative"), -5);
  EXPECT_FALSE(vyx::IniWholeNumber(*tree, "s.trailing").has_value());
  EXPECT_FALSE(vyx::IniWholeNumber(*tree, "s.big").has_value());
  EXPECT_FALSE(vyx::IniWholeNumber(*tree, "s.word").has_value());
  EXPECT_FALSE(vyx::IniWholeNumber(*tree, "s.absent").has_value());
}

}  // namespace
