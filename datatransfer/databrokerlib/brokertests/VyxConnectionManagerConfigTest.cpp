// Settings of the broker service from "databroker.ini": checks, resets and defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "vyx/brokertest/ServiceFixture.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

struct Settings {
  int shm_timeout, waiting_time, reply_time, heartbeat_interval, heartbeat_timeout;
};

bool HasLineEndingWith(const LogCapture& capture, const std::string& text) {
  for (const auto& message : capture.messages()) {
    if (message.size() >= text.size() && message.compare(message.size() - text.size(), text.size(), text) == 0) {
      return true;
    }
  }
  return false;
}

// The five debug lines of the settings in effect.
void ExpectSettings(const LogCapture& capture, const Settings& s) {
  const std::string lines[] = {"shm timeout [s]: " + std::to_string(s.shm_timeout),
                               "waiting time [ms]: " + std::to_string(s.waiting_time),
                               "reply time for QUIB clients [s]: " + std::to_string(s.reply_time),
                               "heartbeat interval [s]: " + std::to_string(s.heartbeat_interval),
                               "heartbeat timeout [s]: " + std::to_string(s.heartbeat_timeout)};
  for (const auto& line : lines) EXPECT_TRUE(HasLineEndingWith(capture, line)) << line;
}

class ConfigTest : public ::testing::Test {
 protected:
  // A service read from a file with this text.
  std::unique_ptr<VyxConnectionManager> ServiceFrom(const std::string& text) {
    return std::make_unique<VyxConnectionManager>(&memory_manager, &log.logger, "rux.rr://h:1/broker",
                                                  dir.write("databroker.ini", text));
  }

  CapturedLogger log;
  TempDir dir;
  VyxMemoryManager memory_manager{&log.logger, UniqueName("cfg")};
};

struct IniCase {
  const char* name;
  Settings file;
  Settings in_effect;
  std::vector<std::string> warnings;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

std::string IniText(const Settings& s) {
  return "[databroker]\nshm_timeout=" + std::to_string(s.shm_timeout) +
         "\nwaiting_time=" + std::to_string(s.waiting_time) + "\nreply_time=" + std::to_string(s.reply_time) +
         "\nheartbeat_interval=" + std::to_string(s.heartbeat_interval) +
         "\nheartbeat_timeout=" + std::to_string(s.heartbeat_timeout) + "\n";
}

const char* const SHM = "shm_timeout should be at least 2s! Reset to default value (10s).";
const char* const WAIT = "waiting_time should be at least 1000ms! Reset to default value (1000ms).";
const char* const REPLY = "reply_time should be at least 2s! Reset to default value (6s).";
const char* const INTERVAL =
    "heartbeat_interval should be at least 1s (or set to 0 if you want to switch the heartbeat "
    "off)! Reset to default value (1s).";
const char* const TIMEOUT = "heartbeat_timeout should be at least 3s! Reset to default value (10s).";
const char* const COMBINED = "heartbeat_timeout should be greater than reply_time! Reset to default values (10s | 6s).";
const char* const ALL[] = {SHM, WAIT, REPLY, INTERVAL, TIMEOUT, COMBINED};

class IniRules : public ConfigTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniRules, ValuesInEffectAndWarnings) {
  const IniCase& c = GetParam();
  auto service = ServiceFrom(IniText(c.file));
  ExpectSettings(log.capture, c.in_effect);
  for (const char* warning : ALL) {
    const bool expected = std::find(c.warnings.begin(), c.warnings.end(), warning) != c.warnings.end();
    EXPECT_EQ(log.capture.count(warning), expected ? 1 : 0) << warning;
  }
  EXPECT_EQ(service->get_heartbeat_interval(), c.in_effect.heartbeat_interval);
  EXPECT_EQ(service->get_heartbeat_timeout(), c.in_effect.heartbeat_timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IniRules,
    ::testing::Values(
        IniCase{"valid", {2, 1000, 2, 2, 3}, {2, 1000, 2, 2, 3}, {}},
        IniCase{"shm_timeout", {1, 1000, 6, 1, 10}, {10, 1000, 6, 1, 10}, {SHM}},
        IniCase{"waiting_time", {10, 999, 6, 1, 10}, {10, 1000, 6, 1, 10}, {WAIT}},
        IniCase{"reply_time", {10, 1000, 1, 1, 10}, {10, 1000, 6, 1, 10}, {REPLY}},
        IniCase{"heartbeat_interval", {10, 1000, 6, -1, 10}, {10, 1000, 6, 1, 10}, {INTERVAL}},
        IniCase{"heartbeat_timeout", {10, 1000, 2, 1, 2}, {10, 1000, 2, 1, 10}, {TIMEOUT}},
        IniCase{"reply_not_below_timeout", {10, 1000, 10, 1, 10}, {10, 1000, 6, 1, 10}, {COMBINED}},
        IniCase{"both_reset_then_consistent", {10, 1000, 1, 1, 2}, {10, 1000, 6, 1, 10}, {REPLY, TIMEOUT}},
        IniCase{"timeout_reset_below_reply", {10, 1000, 12, 1, 2}, {10, 1000, 6, 1, 10}, {TIMEOUT, COMBINED}}),
    [](const ::testing::TestParamInfo<IniCase>& param_info) { return std::string(param_info.param.name); });

// The configuration folder's file may be missing: the defaults hold. A file that the broker's
// -o option names must be there.
TEST_F(ConfigTest, MissingFileGivesTheDefaultsUnlessItIsNamed) {
  const char* saved = std::getenv("VYX_TRANSFERCONFIG_PATH");
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("VYX_TRANSFERCONFIG_PATH", dir.path().c_str(), 1);
  { VyxConnectionManager service(&memory_manager, &log.logger, "rux.rr://h:1/broker", ""); }
  EXPECT_TRUE(log.capture.contains(dir.file("databroker.ini") + ": No such file or directory. Using default values!"));
  ExpectSettings(log.capture, {10, 1000, 6, 1, 10});
  try {
    VyxConnectionManager service(&memory_manager, &log.logger, "rux.rr://h:1/broker", dir.file("none.ini"));
    ADD_FAILURE() << "started without its named file";
  } catch (const std::exception& e) {
    EXPECT_EQ(std::string(e.what()), dir.file("none.ini") + ": No such file or directory");
  }
  if (saved != nullptr) {
    ::setenv("VYX_TRANSFERCONFIG_PATH", previous.c_str(), 1);
  } else {
    ::unsetenv("VYX_TRANSFERCONFIG_PATH");
  }
}

// A file that cannot be used as a whole, or a key whose value is no whole number or missing,
// stops the broker with an error that names the file, the line or the key, and the value.
TEST_F(ConfigTest, UnusableFileOrKeyStopsTheBroker) {
  const std::string keys = "shm_timeout=10\nwaiting_time=1000\nheartbeat_interval=1\nheartbeat_timeout=10\n";
  const struct {
    std::string text;
    std::string error;  // after the file's path
  } table[] = {
      {"[databroker\nshm_timeout=3\n", " line 1 ([databroker): unmatched '['"},
      {"[databroker]\nreply_time 6\n" + keys, " line 2 (reply_time 6): '=' character not found in line"},
      {"[databroker]\nreply_time=6\n" + keys + "reply_time=7\n", " line 7 (reply_time=7): duplicate key name"},
      {"shm_timeout=3\n[databroker]\nreply_time=6\n" + keys,
       " line 1: shm_timeout = 3 stands above the first section, where it is not read: write it under [databroker]"},
      {"[databroker]\n" + keys, ": reply_time is missing"},
      {"[databroker]\nreply_time=abc\n" + keys, ": reply_time = \"abc\" is not a whole number"},
      {"[databroker]\nreply_time=10 ; comment\n" + keys, ": reply_time = \"10 ; comment\" is not a whole number"},
      {"[databroker]\nreply_time=6\nshm_timeout=ten\nwaiting_time=1000\nheartbeat_interval=1\n"
       "heartbeat_timeout=10\n",
       ": shm_timeout = \"ten\" is not a whole number"},
  };
  for (const auto& row : table) {
    try {
      ServiceFrom(row.text);
      ADD_FAILURE() << "started with " << row.text;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), dir.file("databroker.ini") + row.error);
    }
  }
}

// A file that an editor began with a UTF-8 byte-order mark is read as without it. Keys that no
// reader uses are named with the file and the line as warnings, and the broker starts on the
// settings of the file.
TEST_F(ConfigTest, ByteOrderMarkIsSkippedAndUnusedKeysAreNamed) {
  const std::string text =
      "\xEF\xBB\xBF" + IniText({12, 2000, 4, 2, 9}) + "max_age_data_sampel=5000\n[dtl]\nreply_time=9\n";
  auto service = ServiceFrom(text);
  ExpectSettings(log.capture, {12, 2000, 4, 2, 9});
  const std::string file = dir.file("databroker.ini");
  EXPECT_EQ(log.capture.count(file + " line 7: max_age_data_sampel in [databroker] is no setting of databroker.ini; "
                                     "ignored"),
            1)
      << log.capture.dump();
  EXPECT_EQ(log.capture.count(file + " line 9: reply_time in [dtl] is ignored: databroker.ini is read in "
                                     "[databroker] only"),
            1)
      << log.capture.dump();
}

// A client sends its heartbeat once per interval: an interval that is not below the time-out
// would have it dropped between two heartbeats. Checked on the values in effect.
TEST_F(ConfigTest, HeartbeatIntervalNotBelowTheTimeoutStopsTheBroker) {
  const struct {
    Settings file;
    const char* error;  // empty: starts
  } table[] = {
      {{10, 1000, 2, 20, 5}, "heartbeat_interval = 20 s is not below heartbeat_timeout = 5 s"},
      {{10, 1000, 2, 3, 3}, "heartbeat_interval = 3 s is not below heartbeat_timeout = 3 s"},
      {{10, 1000, 2, 2, 3}, ""},
      {{10, 1000, 2, 0, 3}, ""},  // heartbeats off
      {{10, 1000, 2, 5, 2}, ""},  // the time-out is reset to 10 s first
  };
  for (const auto& row : table) {
    try {
      ServiceFrom(IniText(row.file));
      EXPECT_STREQ(row.error, "") << IniText(row.file);
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), dir.file("databroker.ini") + ": " + row.error +
                                           ": clients would be dropped between two of their heartbeats");
    }
  }
}

// A value above its key's maximum stops the broker at start with an error that names the file,
// the key and the bound; the maximum itself is taken.
TEST_F(ConfigTest, ValueAboveItsMaximumStopsTheBroker) {
  const struct {
    Settings file;
    const char* error;
  } table[] = {
      {{86401, 1000, 6, 1, 10}, ": shm_timeout = 86401 is above its maximum of 86400 s"},
      {{10, 30001, 6, 1, 10}, ": waiting_time = 30001 is above its maximum of 30000 ms"},
      {{10, 1000, 3601, 1, 10}, ": reply_time = 3601 is above its maximum of 3600 s"},
      {{10, 1000, 6, 2147483647, 10}, ": heartbeat_interval = 2147483647 is above its maximum of 3600 s"},
      {{10, 1000, 6, 1, 3601}, ": heartbeat_timeout = 3601 is above its maximum of 3600 s"},
  };
  for (const auto& row : table) {
    try {
      ServiceFrom(IniText(row.file));
      ADD_FAILURE() << "started with " << IniText(row.file);
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), dir.file("databroker.ini") + row.error);
    }
  }
  auto service = ServiceFrom(IniText({86400, 30000, 3599, 3599, 3600}));
  ExpectSettings(log.capture, {86400, 30000, 3599, 3599, 3600});
}

// The topics' port range is read by the stream endpoints, from the configuration folder; a port
// outside 1 to 65535 stops the broker at start already, not at the first registration.
TEST_F(ConfigTest, PortOutsideItsRangeStopsTheBroker) {
  const char* saved = std::getenv("VYX_TRANSFERCONFIG_PATH");
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("VYX_TRANSFERCONFIG_PATH", dir.path().c_str(), 1);
  const struct {
    int min_port, max_port;
    const char* error;  // empty: starts
  } table[] = {
      {0, 100, ": min_port = 0 is outside its range 1 to 65535"},
      {5100, 70000, ": max_port = 70000 is outside its range 1 to 65535"},
      {65532, 65535, ""},
  };
  for (const auto& row : table) {
    BrokerIni ini;
    ini.min_port = row.min_port;
    ini.max_port = row.max_port;
    const std::string text = ini.Text();
    try {
      ServiceFrom(text);
      EXPECT_STREQ(row.error, "") << text;
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), dir.file("databroker.ini") + row.error);
    }
  }
  if (saved != nullptr) {
    ::setenv("VYX_TRANSFERCONFIG_PATH", previous.c_str(), 1);
  } else {
    ::unsetenv("VYX_TRANSFERCONFIG_PATH");
  }
}

TEST_F(ConfigTest, HeartbeatOffStartsNoThread) {
  auto service = ServiceFrom(IniText({10, 1000, 6, 0, 10}));
  EXPECT_TRUE(log.capture.contains("VyxConnectionManager: Heartbeat not activated!"));
  EXPECT_FALSE(log.capture.contains("HeartbeatThread started"));
  EXPECT_EQ(service->get_heartbeat_interval(), 0);
}

// Without -o the file is found through VYX_TRANSFERCONFIG_PATH or in the default folder.
TEST_F(ConfigTest, FileIsLookedUpInTheConfigurationFolder) {
  const char* saved = std::getenv("VYX_TRANSFERCONFIG_PATH");
  const std::string previous = saved != nullptr ? saved : "";
  ::setenv("VYX_TRANSFERCONFIG_PATH", dir.path().c_str(), 1);
  { VyxConnectionManager service(&memory_manager, &log.logger, "rux.rr://h:1/broker", ""); }
  EXPECT_TRUE(log.capture.contains("VyxConnectionManager: config file: " + dir.path() + "/databroker.ini"));
  ::unsetenv("VYX_TRANSFERCONFIG_PATH");
  { VyxConnectionManager service(&memory_manager, &log.logger, "rux.rr://h:1/broker", ""); }
  EXPECT_TRUE(log.capture.contains(
      "VYX_TRANSFERCONFIG_PATH not initialized! Using default path: /wumo/vyx/0.1/resource/config"));
  EXPECT_TRUE(log.capture.contains("VyxConnectionManager: config file: /wumo/vyx/0.1/resource/config/databroker.ini"));
  if (saved != nullptr) ::setenv("VYX_TRANSFERCONFIG_PATH", previous.c_str(), 1);
}

}  // namespace
}  // namespace test
}  // namespace vyx
