/*
 * Checks the path from INI text to usable settings: the tests write a text to a temporary folder,
 * read it with ReadIniFile, then look at the result itself or hand it on. IniWholeNumber and
 * ReadConfigurationValue take single keys out of the file read, and FindUnusedSettings names what
 * no reader uses. Syntax is judged when reading and values only when asked for, so a file with a
 * bad number still ends as READ. Problems and warnings are compared in full, so a change of their
 * wording fails here.
 */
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
  // Without content only a path is made up, with nothing written there, which is what gives
  // MISSING.
  const std::string path = c.content == nullptr ? dir.file("missing.ini") : dir.write("bad.ini", c.content);
  TestLogger log;
  const IniFile file = vyx::ReadIniFile(&log.logger, "Reader", path);
  EXPECT_EQ(file.state, c.state);
  EXPECT_EQ(file.problem, path + c.problem);
  EXPECT_TRUE(file.tree.empty());
  EXPECT_EQ(log.capture.messages().size(), 1u) << log.capture.dump();
}

// Keys above the first section and the sections themselves share the top level of the tree, so [a]
// after a=1 counts as a duplicate section. In the last row the line is one digit longer than the
// quoted part, which ends in 8 instead of 9: a single character over the limit is enough for the
// cut and its "...". The case names become test names, where gtest allows only letters, digits and
// underscores.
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
                    " line 3 ([a]): duplicate section name"},
        FailureCase{"section_named_as_a_key_above", "a=1\n[a]\ny=2\n", IniFile::State::REFUSED,
                    " line 2 ([a]): duplicate section name"},
        FailureCase{"no_key", "[a]\n = 2\n", IniFile::State::REFUSED, " line 2 ( = 2): key expected"},
        FailureCase{"long_line_cut",
                    "[a]\nx 1234567890123456789012345678901234567890123456789012345678901234567890123456789\n",
                    IniFile::State::REFUSED,
                    " line 2 (x 123456789012345678901234567890123456789012345678901234567890123456789012345678...): "
                    "'=' character not found in line"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A UTF-8 byte-order mark, as editors write it, is no part of the first line: the file reads as
// without it, and a line refused later is quoted without it.
TEST(IniFile, ByteOrderMarkIsSkipped) {
  TempDir dir;
  const std::string bom = "\xEF\xBB\xBF";
  // Without the skip the mark would stand before '[', the line would be no section header and the
  // file would be refused for its missing '='. The logger may be null, as here.
  const IniFile file = vyx::ReadIniFile(nullptr, "Reader", dir.write("a.ini", bom + "[databroker]\nshm_timeout=12\n"));
  ASSERT_EQ(file.state, IniFile::State::READ) << file.problem;
  EXPECT_EQ(file.tree.get<int>("databroker.shm_timeout"), 12);
  const std::string keyed = dir.write("b.ini", bom + "shm_timeout 12\n");
  EXPECT_EQ(vyx::ReadIniFile(nullptr, "Reader", keyed).problem,
            keyed + " line 1 (shm_timeout 12): '=' character not found in line");
  // Only at the start of the file.
  const std::string inside = dir.write("c.ini", "[databroker]\n" + bom + "shm_timeout=12\n");
  // Here the mark is ordinary text and becomes the start of the key's name: the file still reads,
  // but a lookup by the plain name finds nothing.
  const IniFile later = vyx::ReadIniFile(nullptr, "Reader", inside);
  ASSERT_EQ(later.state, IniFile::State::READ);
  EXPECT_FALSE(later.tree.get_optional<int>("databroker.shm_timeout").has_value());
}

// Each key is known with its line and section, in the order of the file; sections too.
TEST(IniFile, EntriesGiveLineSectionAndKey) {
  TempDir dir;
  const IniFile file = vyx::ReadIniFile(
      nullptr, "Reader", dir.write("a.ini", "; comment\ntop = 1\n\n[ one ]\n  a = x \n[two]\n[three]\nb=\n"));
  ASSERT_EQ(file.state, IniFile::State::READ) << file.problem;
  // A header has an entry with an empty key even when its section holds no keys: [two] is listed
  // here although the tree leaves it out. An empty section can therefore still be reported with
  // its line.
  const std::vector<IniFile::Entry> expected = {{2, "", "top"}, {4, "one", ""},   {5, "one", "a"},
                                                {6, "two", ""}, {7, "three", ""}, {8, "three", "b"}};
  EXPECT_EQ(file.entries, expected);
  EXPECT_EQ(file.tree.get<std::string>("top"), "1");
  EXPECT_EQ(file.tree.get<std::string>("one.a"), "x");
  EXPECT_EQ(file.tree.get<std::string>("three.b"), "");
  EXPECT_FALSE(file.tree.get_child_optional("two").has_value());  // a section without keys holds nothing
}

// Only text that is entirely a whole number in the 32-bit range is one; any other text is an
// error that names the file, the key and the text.
TEST(IniFile, WholeNumbersOnlyWhenEntirelyANumberInRange) {
  TempDir dir;
  // Any text after '=' is accepted when reading. A ';' behind a value starts no comment, so the
  // value of `comment` is the whole "10 ; comment".
  const std::string path = dir.write("numbers.ini",
                                     "[s]\nplain=12\nnegative=-5\ntrailing=12x\nbig=99999999999999999999\nword=abc\n"
                                     "comment=10 ; comment\nhex=0x10\nfraction=10.5\nempty=\n");
  const IniFile file = vyx::ReadIniFile(nullptr, "Reader", path);
  ASSERT_EQ(file.state, IniFile::State::READ);
  EXPECT_EQ(vyx::IniWholeNumber(file, "s.plain").value, 12);
  EXPECT_EQ(vyx::IniWholeNumber(file, "s.negative").value, -5);
  // An absent key gives neither value nor error, which lets a reader tell it from a key whose text
  // is unusable.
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
    // The lookup needs the section, but the message names the key without it: "s.trailing" is
    // reported as trailing = "12x".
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
  // One over the maximum of 30000, so the boundary itself is tried. The value is withheld, not
  // clamped, and the error gives the unit.
  const vyx::IniNumber above = vyx::ReadConfigurationValue(file, vyx::configuration::WAITING_TIME);
  EXPECT_FALSE(above.value.has_value());
  EXPECT_EQ(above.error, path + ": waiting_time = 30001 is above its maximum of 30000 ms");
  EXPECT_EQ(vyx::ReadConfigurationValue(file, vyx::configuration::SHM_TIMEOUT).value, 1);
  EXPECT_FALSE(vyx::ReadConfigurationValue(file, vyx::configuration::BROKER_REPLY_TIME).value.has_value());
}

// What a configuration file holds beyond its settings is named with the file, the line and the
// key, and ignored; a setting above the first section, where no reader looks, is refused.
struct UnusedCase {
  const char* name;
  // The settings file whose rules apply. It is passed apart from the path, as the file on disk is
  // settings.ini in each case.
  const char* kind;
  const char* content;
  std::vector<std::string> warnings;  // after "<path> line "
  const char* error;                  // after "<path> line "; empty: none
};

std::ostream& operator<<(std::ostream& out, const UnusedCase& c) { return out << c.name; }

class UnusedSettings : public ::testing::TestWithParam<UnusedCase> {};

TEST_P(UnusedSettings, AreNamedOrRefused) {
  const UnusedCase& c = GetParam();
  TempDir dir;
  const std::string path = dir.write("settings.ini", c.content);
  const IniFile file = vyx::ReadIniFile(nullptr, "Reader", path);
  ASSERT_EQ(file.state, IniFile::State::READ) << file.problem;
  const vyx::UnusedSettings unused = vyx::FindUnusedSettings(file, c.kind);
  std::vector<std::string> expected;
  for (const std::string& warning : c.warnings) expected.push_back(path + " line " + warning);
  EXPECT_EQ(unused.warnings, expected);
  // An empty expectation stands for no error at all, so the path must not be put in front of it.
  EXPECT_EQ(unused.error, *c.error == '\0' ? std::string() : path + " line " + c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnusedSettings,
    ::testing::Values(
        UnusedCase{"all_used",
                   "databroker.ini",
                   "[databroker]\nshm_timeout=10\nwaiting_time=1000\nreply_time=6\nheartbeat_interval=1\n"
                   "heartbeat_timeout=10\nmin_port=5100\nmax_port=5500\n",
                   {},
                   ""},
        UnusedCase{"misspelt_key",
                   "datatransferlib.ini",
                   "[datatransferlib]\nreply_time=6\nmax_age_data_sampel=5000\n",
                   {"3: max_age_data_sampel in [datatransferlib] is no setting of datatransferlib.ini; ignored"},
                   ""},
        UnusedCase{"other_section",
                   "datatransferlib.ini",
                   "[dtl]\nreply_time=9\n[empty]\n",
                   {"2: reply_time in [dtl] is ignored: datatransferlib.ini is read in [datatransferlib] only",
                    "3: section [empty] is ignored: datatransferlib.ini is read in [datatransferlib] only"},
                   ""},
        UnusedCase{"setting_of_the_other_file",
                   "datatransferlib.ini",
                   "[databroker]\nshm_timeout=9\n",
                   {"2: shm_timeout in [databroker] is ignored: datatransferlib.ini is read in [datatransferlib] "
                    "only"},
                   ""},
        UnusedCase{"unknown_key_above_the_first_section",
                   "databroker.ini",
                   "owner=me\n[databroker]\nshm_timeout=9\n",
                   {"1: owner above the first section is no setting of databroker.ini; ignored"},
                   ""},
        UnusedCase{"setting_above_the_first_section",
                   "databroker.ini",
                   "owner=me\nshm_timeout=12\nwaiting_time=2000\n[databroker]\n",
                   {"1: owner above the first section is no setting of databroker.ini; ignored"},
                   "2: shm_timeout = 12 stands above the first section, where it is not read: write it under "
                   "[databroker]"},
        UnusedCase{"setting_without_any_section",
                   "datatransferlib.ini",
                   "reply_time=9\n",
                   {},
                   "1: reply_time = 9 stands above the first section, where it is not read: write it under "
                   "[datatransferlib]"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
