#include "vyx/IniFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "vyx/ConfigurationValue.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestLogger.h"

namespace {

using vyx::IniFile;
using vyx::test::TempDir;
using vyx::test::TestLogger;

TEST(IniFile, ReadsTheFileAfterNamingIt) {
  TempDir dir;
  const std::string path = dir.write("databroker.ini", "[databroker]\nshm_timeout=12\n");
  TestLogger log;
  const IniFile file = vyx::ReadIniFile(&log.logger, "VyxConnectionManager", path);
  ASSERT_EQ(file.state, IniFile::State::READ);
  EXPECT_EQ(file.path, path);
  EXPECT_EQ(file.tree.get<int>("databroker.shm_timeout"), 12);
  EXPECT_EQ(log.capture.messages(),
            (std::vector<std::string>{"VYX_LOGGER - VyxConnectionManager: config file: " + path}));
  EXPECT_EQ(log.capture.lines().at(0).level, 10000);  // debug
}

struct FailureCase {
  const char* name;
  const char* content;  // nullptr: no file
  IniFile::State state;
  const char* problem;  // after the file's path
};

std::ostream& operator<<(std::ostream& out, const FailureCase& c) { return out << c.name; }

class IniFileFailures : public ::testing::TestWithParam<FailureCase> {};

// A file that cannot be used gives no keys and a problem that names it and the line; the reader
// logs nothing beyond naming the file.
TEST_P(IniFileFailures, GiveNoKeysAndTheirProblem) {
  const FailureCase& c = GetParam();
  TempDir dir;
  const std::string path = c.content == nullptr ? dir.file("missing.ini") : dir.write("bad.ini", c.content);
  TestLogger log;
  const IniFile file = vyx::ReadIniFile(&log.logger, "Reader", path);
  EXPECT_EQ(file.state, c.state);
  EXPECT_EQ(file.problem, path + c.problem);
  EXPECT_TRUE(file.tree.empty());
  EXPECT_EQ(log.capture.messages().size(), 1u) << log.capture.dump();
}

INSTANTIATE_TEST_SUITE_P(
    Reads, IniFileFailures,
    ::testing::Values(
        FailureCase{"missing_file", nullptr, IniFile::State::MISSING, ": No such file or directory"},
        FailureCase{"no_equals_sign", "[databroker]\nshm_timeout=2\nwaiting_time 3000\n", IniFile::State::REFUSED,
                    " line 3 (waiting_time 3000): '=' character not found in line"},
        FailureCase{"unclosed_section", "[databroker\nx=1\n", IniFile::State::REFUSED,
                    " line 1 ([databroker): unmatched '['"},
        FailureCase{"repeated_key", "[a]\nx=1\nx=2\n", IniFile::State::REFUSED, " line 3 (x=2): duplicate key name"},
        FailureCase{"repeated_section", "[a]\nx=1\n[a]\ny=2\n", IniFile::State::REFUSED,
                    " line 3 ([a]): duplicate section name"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Only text that is entirely a whole number in the 32-bit range is one; any other text is an
// error that names the file, the key and the text.
TEST(IniFile, WholeNumbersOnlyWhenEntirelyANumberInRange) {
  TempDir dir;
  const std::string path = dir.write("numbers.ini",
                                     "[s]\nplain=12\nnegative=-5\ntrailing=12x\nbig=99999999999999999999\nword=abc\n"
                                     "comment=10 ; comment\nhex=0x10\nfraction=10.5\nempty=\n");
  const IniFile file = vyx::ReadIniFile(nullptr, "Reader", path);
  ASSERT_EQ(file.state, IniFile::State::READ);
  EXPECT_EQ(vyx::IniWholeNumber(file, "s.plain").value, 12);
  EXPECT_EQ(vyx::IniWholeNumber(file, "s.negative").value, -5);
  const vyx::IniNumber absent = vyx::IniWholeNumber(file, "s.absent");
  EXPECT_FALSE(absent.value.has_value());
  EXPECT_EQ(absent.error, "");
  const struct {
    const char* key;
    const char* text;
  } refused[] = {{"trailing", "12x"}, {"big", "99999999999999999999"},
                 {"word", "abc"},     {"comment", "10 ; comment"},
                 {"hex", "0x10"},     {"fraction", "10.5"},
                 {"empty", ""}};
  for (const auto& row : refused) {
    const vyx::IniNumber number = vyx::IniWholeNumber(file, std::string("s.") + row.key);
    EXPECT_FALSE(number.value.has_value()) << row.key;
    EXPECT_EQ(number.error, path + ": " + row.key + " = \"" + row.text + "\" is not a whole number");
  }
}

// A key of the table is refused above its maximum as well; below its minimum it is given as
// it is, for the reader's own rule.
TEST(IniFile, ConfigurationValuesUpToTheirMaximum) {
  TempDir dir;
  const std::string path = dir.write("databroker.ini", "[databroker]\nwaiting_time=30001\nshm_timeout=1\n");
  const IniFile file = vyx::ReadIniFile(nullptr, "Reader", path);
  const vyx::IniNumber above = vyx::ReadConfigurationValue(file, vyx::configuration::WAITING_TIME);
  EXPECT_FALSE(above.value.has_value());
  EXPECT_EQ(above.error, path + ": waiting_time = 30001 is above its maximum of 30000 ms");
  EXPECT_EQ(vyx::ReadConfigurationValue(file, vyx::configuration::SHM_TIMEOUT).value, 1);
  EXPECT_FALSE(vyx::ReadConfigurationValue(file, vyx::configuration::BROKER_REPLY_TIME).value.has_value());
}

}  // namespace
