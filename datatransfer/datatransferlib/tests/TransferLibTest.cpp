// The transfer library's own rules, against an in-process broker service answered by a mock.
#include <log4cplus/logger.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <quib/QuibException.h>

#include "BrokerEndpoint.h"
#include "FakeBroker.h"
#include "TransferTestSupport.h"
#include "VyxMissedSamples.h"
#include "VyxUuid.h"
#include "vyx/UnknownClientReply.h"
#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxStatisticsClient.h"
#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/ProcessResources.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

// The base's protected steps, opened for the tests.
class OpenTransferLib : public VyxDataTransferLib {
 public:
  using VyxDataTransferLib::VyxDataTransferLib;
  // The heartbeat thread works on this object, so it is stopped before any part of the object is
  // torn down. A test that leaves early through an ASSERT relies on this.
  ~OpenTransferLib() override { StopHeartbeat(); }
  using VyxDataTransferLib::GetConfigFilePath;
  using VyxDataTransferLib::InitQUIB;
  using VyxDataTransferLib::StartHeartbeat;
  using VyxDataTransferLib::StopHeartbeat;
  using VyxDataTransferLib::VerifyPathInBrokerUri;
  int32_t ReplyTime() const { return reply_time; }
  // Has an effect on the waiting time only when it is called before InitQUIB, which makes the
  // first call to the broker.
  void SetReplyTime(int32_t seconds) { reply_time = seconds; }
  bool Connected() const { return connected_to_broker; }
  bool HeartbeatActive() const { return heartbeat_active; }
};

// A captured logger and a private configuration folder for each test.
class TransferLib : public ::testing::Test {
 protected:
  // The unique name gives each test a logger of its own, as log4cplus returns the same logger for
  // the same name. The comma expression lowers the level to 0 before the VyxLogger is built on it,
  // so that trace lines are captured as well.
  TransferLib()
      : log(log4cplus::Logger::getInstance(UniqueName("transfer"))), logger((log.setLogLevel(0), log)), capture(log) {
    // The TempDir member is complete when the constructor's body runs, so its path can be handed
    // to the library here.
    setenv("VYX_TRANSFERCONFIG_PATH", config.path().c_str(), 1);
  }
  // The variable holds for the whole process; left set, it would point later tests to the folder
  // of this one.
  ~TransferLib() override { unsetenv("VYX_TRANSFERCONFIG_PATH"); }

  // Has to be called before the client under test is created, since the file's values are taken up
  // and logged at creation.
  void WriteConfig(const std::string& content) { config.write("datatransferlib.ini", content); }

  // The order of these members matters: logger and capture are initialised from log and need it to
  // exist first.
  log4cplus::Logger log;
  VyxLogger logger;
  LogCapture capture;
  TempDir config;
};

struct UriCase {
  const char* name;
  std::string given;
  std::string expected;
  // Needed beside the expected text, because an empty result has two meanings: a refused URI gives
  // "" with a log line, an empty URI gives "" without one.
  bool refused;
};
// GoogleTest finds this overload through the argument's namespace and shows the case's name in
// failure messages, where it would otherwise print the bytes of the struct.
void PrintTo(const UriCase& c, std::ostream* out) { *out << c.name; }

class BrokerUriCompletion : public TransferLib, public ::testing::WithParamInterface<UriCase> {};

TEST_P(BrokerUriCompletion, CompletesOrRefuses) {
  OpenTransferLib lib(&logger);
  EXPECT_EQ(lib.VerifyPathInBrokerUri(GetParam().given), GetParam().expected);
  // Comparing with the flag checks both directions: refused cases must log the message and
  // accepted ones must not.
  EXPECT_EQ(capture.contains("Invalid URI!"), GetParam().refused);
}

// A URI that ends in its port gets "/broker/Broker1" appended, and one that has exactly this path
// stays as it is. A shorter or longer path is refused, and so is a URI with a scheme but no port.
// Text without any colon, such as "5001", is completed like a URI that ends in its port.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokerUriCompletion,
    ::testing::Values(UriCase{"PortOnly", "rux.rr://host:5001", "rux.rr://host:5001/broker/Broker1", false},
                      UriCase{"FullPath", "rux.rr://host:5001/broker/Broker1", "rux.rr://host:5001/broker/Broker1",
                              false},
                      UriCase{"BrokerOnly", "rux.rr://host:5001/broker", "", true},
                      UriCase{"LongerPath", "rux.rr://host:5001/broker/Broker1/x", "", true},
                      UriCase{"NoPort", "rux.rr://host", "", true}, UriCase{"Empty", "", "", false},
                      UriCase{"NoColon", "5001", "5001/broker/Broker1", false}),
    [](const ::testing::TestParamInfo<UriCase>& param_info) { return param_info.param.name; });

// Two broker URIs reach one broker when scheme and port agree and their hosts share an address.
TEST(BrokerEndpoint, SameWhenSchemePortAndAnAddressAgree) {
  const struct {
    const char* first;
    const char* second;
    bool same;
  } cases[] = {
      {"rux.rr://127.0.0.1:5001", "rux.rr://127.0.0.1:5001/broker/Broker1", true},
      {"rux.rr://127.0.0.1:5001/broker/Broker1", "rux.rr://localhost:05001/broker/Broker1", true},
      {"rux.rr://[::1]:5001", "rux.rr://[0:0::1]:5001", true},
      {"rux.rr://127.0.0.1:5001", "rux.rr://127.0.0.1:5002", false},
      {"rux.rr://127.0.0.1:5001", "rux.rr://127.0.0.2:5001", false},
      {"rux.rr://127.0.0.1:5001", "opc.rr://127.0.0.1:5001", false},
      {"rux.rr://127.0.0.1", "rux.rr://127.0.0.1", false},
      {"rux.rr://127.0.0.1:5001", "5001", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SameBrokerEndpoint(c.first, c.second), c.same) << c.first << " " << c.second;
    // The swapped call makes sure that the answer does not depend on the order of the two URIs.
    EXPECT_EQ(SameBrokerEndpoint(c.second, c.first), c.same) << c.second << " " << c.first;
  }
}

TEST_F(TransferLib, ConfigFileFollowsTheEnvironmentOrTheDefaultFolder) {
  OpenTransferLib lib(&logger);
  EXPECT_EQ(lib.GetConfigFilePath(), config.path() + "/datatransferlib.ini");
  EXPECT_FALSE(capture.contains("not initialized"));
  unsetenv("VYX_TRANSFERCONFIG_PATH");
  // The same object gives another path once the variable is gone, so the environment is read at
  // each call and not remembered from construction.
  EXPECT_EQ(lib.GetConfigFilePath(), "/wumo/vyx/0.1/resource/config/datatransferlib.ini");
  EXPECT_TRUE(
      capture.contains("VYX_TRANSFERCONFIG_PATH not initialized! Using default path: "
                       "/wumo/vyx/0.1/resource/config"));
}

// The two numbers are the values in force after the file was read, not those written in it. A
// rejected or unread setting shows as its default, 6 s or 10000 ms.
struct IniCase {
  const char* name;
  const char* content;  // null: no file
  int reply_time;
  int max_age;
  const char* warning;  // null: no warning
};
void PrintTo(const IniCase& c, std::ostream* out) { *out << c.name; }

class ConfigurationFile : public TransferLib, public ::testing::WithParamInterface<IniCase> {};

TEST_P(ConfigurationFile, SetsValuesOrKeepsDefaults) {
  const IniCase& c = GetParam();
  if (c.content != nullptr) WriteConfig(c.content);
  // Creating the subscriber is enough to have the file read and both values logged; no broker is
  // involved.
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_TRUE(capture.contains("reply time for QUIB clients [s]: " + std::to_string(c.reply_time))) << capture.dump();
  EXPECT_TRUE(capture.contains("max age data sample [ms]: " + std::to_string(c.max_age))) << capture.dump();
  if (c.warning != nullptr) {
    EXPECT_TRUE(capture.contains(c.warning)) << capture.dump();
  } else {
    // The three fragments come from the three kinds of warning in the table: a value that is too
    // low, a missing file and a key that is not read.
    EXPECT_FALSE(capture.contains("should be at least")) << capture.dump();
    EXPECT_FALSE(capture.contains("Using default values!")) << capture.dump();
    EXPECT_FALSE(capture.contains("ignored")) << capture.dump();
  }
  // Without this the check on the publisher would be satisfied by the line that the subscriber
  // logged.
  capture.clear();
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  EXPECT_TRUE(capture.contains("reply time for QUIB clients [s]: " + std::to_string(c.reply_time)));
}

// A value below its minimum goes back to the default and not to the minimum: reply_time=1 gives 6,
// not 2. Each key stands by itself, so with max_age_data_sample=1999 the reply_time=3 of the same
// file still holds. A misspelt key likewise costs only its own value. The three bytes of a UTF-8
// byte order mark must not hide the section behind them.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigurationFile,
    ::testing::Values(
        IniCase{"Missing", nullptr, 6, 10000, "datatransferlib.ini: No such file or directory. Using default values!"},
        IniCase{"Values", "[datatransferlib]\nreply_time=9\nmax_age_data_sample=2500\n", 9, 2500, nullptr},
        IniCase{"ReplyTimeTooShort", "[datatransferlib]\nreply_time=1\n", 6, 10000,
                "reply_time should be at least 2s! Reset to default value (6s)."},
        IniCase{"MaxAgeTooShort", "[datatransferlib]\nmax_age_data_sample=1999\nreply_time=3\n", 3, 10000,
                "max_age_data_sample should be at least 2000ms! Reset to default value "
                "(10000ms)."},
        IniCase{"OtherSection", "[databroker]\nreply_time=9\n", 6, 10000,
                "datatransferlib.ini line 2: reply_time in [databroker] is ignored: datatransferlib.ini is read in "
                "[datatransferlib] only"},
        IniCase{"MisspeltKey", "[datatransferlib]\nreply_time=9\nmax_age_data_sampel=2500\n", 9, 10000,
                "datatransferlib.ini line 3: max_age_data_sampel in [datatransferlib] is no setting of "
                "datatransferlib.ini; ignored"},
        IniCase{"ByteOrderMark", "\xEF\xBB\xBF[datatransferlib]\nreply_time=9\nmax_age_data_sample=2500\n", 9, 2500,
                nullptr}),
    [](const ::testing::TestParamInfo<IniCase>& param_info) { return param_info.param.name; });

// A refused "datatransferlib.ini" (content) is refused with `error`: the program learns it when
// it makes the subscriber and, when the publisher is refused as well (it reads the reply time
// only), the publisher; every registration is refused before the broker is asked.
class RefusedConfiguration : public TransferLib {
 protected:
  // These expectations hold for the whole test: both calls are the first question a publisher or
  // subscriber asks about a stream, and neither may reach the broker.
  RefusedConfiguration() {
    EXPECT_CALL(broker.mock, CheckPubRegistrationPermitted(_)).Times(0);
    EXPECT_CALL(broker.mock, CheckPublisherExists(_)).Times(0);
  }
  // Checks the refusal at creation and again at registration. The log is emptied between the
  // steps, so that each step has to log the reason itself and cannot pass on the line of an
  // earlier one.
  void ExpectRefused(const std::string& content, const std::string& error, bool publisher_refused) {
    SCOPED_TRACE(content);
    WriteConfig(content);
    capture.clear();
    auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
    const std::string refused = error + "! Registration refused";
    EXPECT_TRUE(capture.contains("VyxDataSubscriber: " + refused)) << capture.dump();
    capture.clear();
    EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), "cam1", "", 10), -1);
    EXPECT_TRUE(capture.contains("VyxDataSubscriber: " + refused)) << capture.dump();
    capture.clear();
    auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
    EXPECT_EQ(capture.contains("Registration refused"), publisher_refused) << capture.dump();
    // A publisher that is not refused stops here: its registration would go through to the broker,
    // which the fixture's expectations forbid.
    if (!publisher_refused) return;
    // The buffer size has to be set, or the registration would fail for the missing size and not
    // for the file.
    publisher->SetBufferSize(16, 2);
    capture.clear();
    EXPECT_EQ(publisher->RegisterPublisher(broker.Uri(), "cam1", false), -1);
    EXPECT_TRUE(capture.contains("VyxDataPublisher: " + refused)) << capture.dump();
  }

  FakeBroker broker;
  // The config folder belongs to the base fixture and exists before this member is initialised.
  const std::string file = config.file("datatransferlib.ini");
};

// A value above its maximum is refused; the maximum itself is taken.
TEST_F(RefusedConfiguration, ValueAboveItsMaximumRefusesTheRegistration) {
  // 3601 and 86400001 are each one above the limit, while the limits themselves are accepted
  // further down.
  ExpectRefused("[datatransferlib]\nreply_time=3601\n", file + ": reply_time = 3601 is above its maximum of 3600 s",
                true);
  ExpectRefused("[datatransferlib]\nmax_age_data_sample=86400001\n",
                file + ": max_age_data_sample = 86400001 is above its maximum of 86400000 ms", false);
  WriteConfig("[datatransferlib]\nreply_time=3600\nmax_age_data_sample=86400000\n");
  capture.clear();
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_TRUE(capture.contains("max age data sample [ms]: 86400000")) << capture.dump();
  EXPECT_TRUE(capture.contains("reply time for QUIB clients [s]: 3600")) << capture.dump();
}

// A file that cannot be used as a whole, or a value that is not a whole number, is refused as
// a value above its maximum is, with the reason naming the file and the line, or the key and
// the value.
TEST_F(RefusedConfiguration, UnusableFileOrValueRefusesTheRegistration) {
  // A value is never cut down to its leading digits: "7.5", "0x10" and "10 ; s" are refused whole,
  // so a comment behind a value is not possible either. The publisher is refused by a file that
  // cannot be parsed and by a bad reply_time, but not by the last row, where only
  // max_age_data_sample is wrong.
  const struct {
    const char* content;
    std::string error;
    bool publisher_refused;
  } table[] = {
      {"[datatransferlib\nreply_time=9\n", file + " line 1 ([datatransferlib): unmatched '['", true},
      {"[datatransferlib]\nreply_time 9\n", file + " line 2 (reply_time 9): '=' character not found in line", true},
      {"[datatransferlib]\nreply_time=3\nreply_time=4\n", file + " line 3 (reply_time=4): duplicate key name", true},
      {"[datatransferlib]\nreply_time=abc\n", file + ": reply_time = \"abc\" is not a whole number", true},
      {"[datatransferlib]\nreply_time=7.5\n", file + ": reply_time = \"7.5\" is not a whole number", true},
      {"[datatransferlib]\nreply_time=10 ; s\n", file + ": reply_time = \"10 ; s\" is not a whole number", true},
      {"[datatransferlib]\nreply_time=0x10\n", file + ": reply_time = \"0x10\" is not a whole number", true},
      {"[datatransferlib]\nreply_time=99999999999999999999\n",
       file + ": reply_time = \"99999999999999999999\" is not a whole number", true},
      {"reply_time=9\n[datatransferlib]\n",
       file + " line 1: reply_time = 9 stands above the first section, where it is not read: write it under "
              "[datatransferlib]",
       true},
      {"[datatransferlib]\nmax_age_data_sample=abc\nreply_time=3\n",
       file + ": max_age_data_sample = \"abc\" is not a whole number", false},
  };
  for (const auto& row : table) ExpectRefused(row.content, row.error, row.publisher_refused);
  // The log still holds the last row's publisher, because ExpectRefused returns right after
  // creating it. The row with reply_time=3 therefore has to stay at the end of the table.
  EXPECT_TRUE(capture.contains("reply time for QUIB clients [s]: 3")) << capture.dump();  // the last row's
}

struct TimeoutCase {
  int broker_timeout;
  int reply_time;
  // True where the library has to take back its default reply time of 6 s.
  bool lowered;
};
void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << "broker time-out " << c.broker_timeout << " s"; }

class HeartbeatTimeoutRule : public TransferLib, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(HeartbeatTimeoutRule, KeepsTheReplyTimeBelowTheBrokerTimeout) {
  FakeBroker broker;
  ON_CALL(broker.mock, get_heartbeat_timeout()).WillByDefault(Return(GetParam().broker_timeout));
  OpenTransferLib lib(&logger);
  // InitQUIB gets the completed URI, as VerifyPathInBrokerUri returns it, and answers 1 for an
  // established connection.
  ASSERT_EQ(lib.InitQUIB(lib.VerifyPathInBrokerUri(broker.Uri())), 1) << capture.dump();
  EXPECT_TRUE(lib.Connected());
  EXPECT_EQ(lib.ReplyTime(), GetParam().reply_time);
  // The warning must appear exactly when the value was changed; a time-out that is long enough
  // leaves the log without it.
  EXPECT_EQ(capture.contains("heartbeat_timeout has to be greater than reply_time!"), GetParam().lowered);
  if (GetParam().lowered) {
    EXPECT_TRUE(capture.contains("heartbeat timeout [s]: " + std::to_string(GetParam().broker_timeout)));
    EXPECT_TRUE(capture.contains("new reply time [s]: " + std::to_string(GetParam().reply_time)));
  }
  EXPECT_TRUE(capture.contains("VyxDataTransferLib: Broker connection established"));
}

// The reply time has to be strictly below the broker's time-out and becomes the time-out less one
// second: 5 gives 4, and 6 gives 5 because equal is not enough. With 10 the default of 6 fits and
// stays.
INSTANTIATE_TEST_SUITE_P(Table, HeartbeatTimeoutRule,
                         ::testing::Values(TimeoutCase{5, 4, true}, TimeoutCase{6, 5, true}, TimeoutCase{10, 6, false}),
                         [](const ::testing::TestParamInfo<TimeoutCase>& param_info) {
                           return "BrokerTimeout" + std::to_string(param_info.param.broker_timeout);
                         });

TEST_F(TransferLib, UnansweredHeartbeatTimeoutKeepsTheReplyTime) {
  FakeBroker broker;
  ON_CALL(broker.mock, get_heartbeat_timeout()).WillByDefault(Throw(std::runtime_error("no time-out")));
  OpenTransferLib lib(&logger);
  // The broker did answer, if only with an exception, so the connection counts as established and
  // the default reply time stays in force.
  ASSERT_EQ(lib.InitQUIB(lib.VerifyPathInBrokerUri(broker.Uri())), 1);
  EXPECT_EQ(lib.ReplyTime(), 6);
  EXPECT_TRUE(capture.contains("thrown in VyxDataTransferLib: CheckHeartbeatTimeout()"));
}

TEST_F(TransferLib, BrokerThatIsNotRunningIsNotConnected) {
  OpenTransferLib lib(&logger);
  // The short reply time keeps the test from waiting the default 6 s for an answer that cannot
  // come.
  lib.SetReplyTime(2);
  EXPECT_EQ(lib.InitQUIB(lib.VerifyPathInBrokerUri("rux.rr://127.0.0.1:" + std::to_string(FreePort()))), -1);
  EXPECT_FALSE(lib.Connected());
  EXPECT_TRUE(capture.contains("VyxDataTransferLib: Broker connection failed"));
  // The time-out query is what finds the broker absent. The same line is logged when a running
  // broker fails the query, but there InitQUIB returns 1 and here -1.
  EXPECT_TRUE(capture.contains("thrown in VyxDataTransferLib: CheckHeartbeatTimeout()"));
}

TEST_F(TransferLib, UnknownMiddlewareReachesTheCaller) {
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetBufferSize(16, 2);
  // An unknown scheme is not turned into the result -1 like other failures; the exception passes
  // through the registration. The buffer size is set above, because without it the call would
  // return before the URI is used.
  EXPECT_THROW(publisher->RegisterPublisher("nope://127.0.0.1:5001", "s", false), std::exception);
}

TEST_F(TransferLib, HeartbeatGoesOutEveryIntervalUntilStopped) {
  FakeBroker broker;
  // Atomic, because the mock counts on a thread of the broker service while the test reads the
  // value here.
  std::atomic<int> beats{0};
  ON_CALL(broker.mock, UpdateHeartbeat("beating")).WillByDefault([&](const std::string&) { ++beats; });
  OpenTransferLib lib(&logger);
  ASSERT_EQ(lib.InitQUIB(lib.VerifyPathInBrokerUri(broker.Uri())), 1);
  lib.StartHeartbeat(1, "beating");
  EXPECT_TRUE(lib.HeartbeatActive());
  ASSERT_TRUE(WaitUntil([&] { return beats >= 2; }));

  // Two stops at once (program and connection handling): both return, nothing throws.
  std::thread other([&] { lib.StopHeartbeat(); });
  lib.StopHeartbeat();
  // Joined before the state is checked, so that both stops have finished.
  other.join();
  EXPECT_FALSE(lib.HeartbeatActive());
  // The count is kept so that the wait after the restart asks for two new beats and is not met by
  // the old ones.
  const int stopped_at = beats;
  // Stopping a heartbeat that is already stopped must do no harm.
  lib.StopHeartbeat();

  // A restart makes a new thread; a second start replaces it rather than adding one.
  lib.StartHeartbeat(1, "beating");
  lib.StartHeartbeat(1, "beating");
  ASSERT_TRUE(WaitUntil([&] { return beats >= stopped_at + 2; }));
  lib.StopHeartbeat();
  // Three starts were made, one at the beginning and two at the restart, and each one made its own
  // thread.
  EXPECT_EQ(capture.count("VyxDataTransferLib: HeartbeatThread started"), 3);
}

TEST_F(TransferLib, HeartbeatFailuresAreLoggedAndTheHeartbeatGoesOn) {
  FakeBroker broker;
  ON_CALL(broker.mock, UpdateHeartbeat(_)).WillByDefault(Throw(std::runtime_error("refused")));
  OpenTransferLib lib(&logger);
  ASSERT_EQ(lib.InitQUIB(lib.VerifyPathInBrokerUri(broker.Uri())), 1);
  lib.StartHeartbeat(1, "failing");
  // A second failure can only be logged if the thread went on after the first.
  EXPECT_TRUE(WaitUntil([&] { return capture.count("thrown in VyxDataTransferLib: HeartbeatThread()") >= 2; }));
  lib.StopHeartbeat();
}

TEST_F(TransferLib, HeartbeatIntervalZeroStartsNothing) {
  OpenTransferLib lib(&logger);
  lib.StartHeartbeat(0, "off");
  EXPECT_TRUE(capture.contains("VyxDataTransferLib: Heartbeat not activated!"));
  EXPECT_FALSE(lib.HeartbeatActive());
  // Stopping is allowed although no thread was ever started.
  lib.StopHeartbeat();
}

// Publisher against the fake broker.
class PublisherRegistration : public TransferLib {
 protected:
  // Sets the buffer size as well, since a registration is refused without one. The defaults of 16
  // bytes and 2 slots are the values that the expectations below name.
  std::unique_ptr<VyxDataPublisher> Publisher(int size = 16, int slots = 2) {
    auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
    publisher->SetBufferSize(size, slots);
    return publisher;
  }
  FakeBroker broker;
};

TEST_F(PublisherRegistration, BufferSizeMustBeSetBeforeAnyBrokerContact) {
  EXPECT_CALL(broker.mock, CheckPubRegistrationPermitted(_)).Times(0);
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  // A sample size alone is not enough; with zero slots the size counts as not set.
  publisher->SetBufferSize(16, 0);
  EXPECT_EQ(publisher->RegisterPublisher(broker.Uri(), "s", true), -1);
  EXPECT_TRUE(capture.contains("VyxDataPublisher: Error: Buffer size not set correctly"));
  // The refusal comes before the connection is even tried, so no connection line of either kind
  // may be logged.
  EXPECT_FALSE(capture.contains("Broker connection"));
}

TEST_F(PublisherRegistration, UriWithAnotherPathIsRefused) {
  // With "/broker" added, the URI neither ends in its port nor has the full path, so it is
  // refused.
  EXPECT_EQ(Publisher()->RegisterPublisher(broker.Uri() + "/broker", "s", false), -1);
  EXPECT_TRUE(capture.contains("Invalid URI!"));
}

TEST_F(PublisherRegistration, RefusedPublisherNeverUnregistersTheStream) {
  EXPECT_CALL(broker.mock, CheckPubRegistrationPermitted("taken")).WillOnce(Return(false));
  EXPECT_CALL(broker.mock, RegisterPublisher(_, _, _, _, _, _, _)).Times(0);
  // The name belongs to another publisher, whose registration would be lost if this one
  // unregistered it. The expectation covers the explicit call as well as the destructor that
  // reset() runs.
  EXPECT_CALL(broker.mock, UnregisterPublisher(_)).Times(0);
  auto publisher = Publisher();
  EXPECT_EQ(publisher->RegisterPublisher(broker.Uri(), "taken", false), -1);
  EXPECT_TRUE(capture.contains("VyxDataPublisher: Data stream identifier already in use!"));
  EXPECT_EQ(publisher->UnregisterPublisher(), -1);
  publisher.reset();
}

// A name outside the rule is refused before the broker is asked, with a message naming the rule
// (not the one of a name in use).
TEST_F(PublisherRegistration, InvalidStreamNameIsRefusedNamingTheRule) {
  EXPECT_CALL(broker.mock, CheckPubRegistrationPermitted(_)).Times(0);
  EXPECT_CALL(broker.mock, RegisterPublisher(_, _, _, _, _, _, _)).Times(0);
  // A space, a slash and a length of 201, one above the limit, each break the rule in a different
  // way.
  for (const std::string& name : std::vector<std::string>{"cam one", "../cam", std::string(201, 'c')}) {
    capture.clear();
    EXPECT_EQ(Publisher()->RegisterPublisher(broker.Uri(), name, false), -1) << name;
    EXPECT_TRUE(capture.contains(
        "VyxDataPublisher: Invalid data stream identifier (letters, digits and ._- up to 200 characters)!"))
        << capture.dump();
    EXPECT_FALSE(capture.contains("already in use")) << name;
  }
}

TEST_F(PublisherRegistration, NoSpaceReportsTheLargestPossibleBuffer) {
  // The 4096 and 100 are the size and slots from SetBufferSize. The last argument is empty at a
  // first registration; a renewed one passes the publishing URI there.
  EXPECT_CALL(broker.mock, RegisterPublisher("big", 10000, 10, 4096, 100, true, "")).WillOnce(Return(-2));
  // The answer -2 makes the publisher ask how many samples of this size would fit, and the number
  // goes into its log for the program's user.
  EXPECT_CALL(broker.mock, GetMaxPossibleBufferSize(4096)).WillOnce(Return(17));
  EXPECT_CALL(broker.mock, UnregisterPublisher(_)).Times(0);
  auto publisher = Publisher(4096, 100);
  EXPECT_EQ(publisher->RegisterPublisher(broker.Uri(), "big", true), -2);
  EXPECT_TRUE(capture.contains("VyxDataPublisher: Error registering Publisher"));
  EXPECT_TRUE(capture.contains("VyxDataPublisher: Not enough memory available!"));
  EXPECT_TRUE(capture.contains("VyxDataPublisher: Max possible buffer size: 17"));
}

// A broker without a free port for the stream's data topic says so in its answer.
TEST_F(PublisherRegistration, NoFreePortIsReported) {
  // The answer -5 is passed on to the caller unchanged, like -2 above.
  EXPECT_CALL(broker.mock, RegisterPublisher("cam1", _, _, 4096, 4, false, "")).WillOnce(Return(-5));
  EXPECT_EQ(Publisher(4096, 4)->RegisterPublisher(broker.Uri(), "cam1", false), -5);
  EXPECT_TRUE(capture.contains("VyxDataPublisher: Error registering Publisher"));
  EXPECT_TRUE(capture.contains("VyxDataPublisher: The Broker has no free port left for the stream's data topic"))
      << capture.dump();
}

// A ring that the broker refuses for its size is explained with the broker's limit; a refusal
// for another reason is not blamed on the ring.
TEST_F(PublisherRegistration, RefusedRingIsExplainedByTheBrokersLimit) {
  // The limit is what the broker answers to the question for its largest ring; explained tells
  // whether the publisher may blame the ring for the refusal.
  struct Case {
    int32_t slots;
    int32_t limit;
    bool explained;
  };
  const std::string reason = "VyxDataPublisher: A ring of 100 samples of 4096 bytes exceeds the broker's limit of ";
  // A ring of 100 is blamed on a limit of 17 or 99, as it exceeds both. With a limit of 100 it
  // fits exactly, so the refusal must have another cause and no reason is given. A limit of 0
  // counts as a real limit too.
  for (const Case& c : {Case{100, 17, true}, Case{100, 99, true}, Case{100, 100, false}, Case{100, 0, true}}) {
    SCOPED_TRACE(c.limit);
    capture.clear();
    // Each round adds its own expectations. Google Mock tries the newest matching one first, so
    // the answers of the current round apply.
    EXPECT_CALL(broker.mock, RegisterPublisher("ring", _, _, 4096, c.slots, false, "")).WillOnce(Return(-1));
    EXPECT_CALL(broker.mock, GetMaxPossibleBufferSize(4096)).WillOnce(Return(c.limit));
    EXPECT_EQ(Publisher(4096, c.slots)->RegisterPublisher(broker.Uri(), "ring", false), -1);
    EXPECT_TRUE(capture.contains("VyxDataPublisher: Error registering Publisher"));
    EXPECT_EQ(capture.contains(reason + std::to_string(c.limit) + " samples of that size"), c.explained)
        << capture.dump();
    // That text belongs to the answer -2; a ring refused with -1 must not be reported as a lack of
    // memory.
    EXPECT_FALSE(capture.contains("Not enough memory available"));
  }
}

TEST_F(PublisherRegistration, WithoutRingItNeitherWritesNorRegistersAgain) {
  // The broker accepts the registration, but no segment exists for the stream in this fixture. The
  // publisher therefore returns -1 to the program although the broker holds its registration,
  // which has to be given back once.
  EXPECT_CALL(broker.mock, RegisterPublisher("s", _, _, 16, 2, false, "")).Times(1);
  EXPECT_CALL(broker.mock, UnregisterPublisher("s")).Times(1);
  auto publisher = Publisher();
  EXPECT_EQ(publisher->RegisterPublisher(broker.Uri(), "s", false), -1);
  EXPECT_TRUE(capture.contains("VyxDataPublisher: VyxMemoryAccessor not initialized"));
  EXPECT_CALL(broker.mock, UpdateStatistics(_, _, _)).Times(0);
  EXPECT_FALSE(publisher->WriteData(1, std::vector<unsigned char>(4, 1), {}));

  // The broker comes back: the registration (answer 1) is not repeated without a ring.
  broker.Stop();
  // The loss has to be noticed before the broker returns, or the line about the connection being
  // back might not come.
  ASSERT_TRUE(capture.waitFor("VyxDataPublisher: Broker connection aborted"));
  broker.Start();
  ASSERT_TRUE(capture.waitFor("VyxDataPublisher: Broker connection back, no registration to renew"));
  EXPECT_FALSE(capture.contains("Reregister at Broker"));
  publisher.reset();  // unregisters the registration it holds, once
}

TEST_F(PublisherRegistration, NothingIsWrittenOrAnnouncedBeforeRegistration) {
  EXPECT_CALL(broker.mock, UpdateStatistics(_, _, _)).Times(0);
  EXPECT_CALL(broker.mock, PublishData(_)).Times(0);
  auto publisher = Publisher();
  EXPECT_FALSE(publisher->get_connected_to_broker());
  EXPECT_FALSE(publisher->WriteData(1, std::vector<unsigned char>(4, 1), {}));
  // PublishData has no result to check here; the expectation of zero calls above does it.
  publisher->PublishData();
}

// Publisher and subscriber with a real ring, made here as the broker makes it.
class WithRing : public TransferLib {
 protected:
  // The members are initialised in the order of their declaration, so the broker already exists
  // when its port is used for the segments.
  WithRing() : segments(nullptr, std::to_string(broker.Port())), stream(UniqueName("ring")) {}

  void SetUp() override {
    // The 16 bytes and 2 slots are the same values that the tests pass to SetBufferSize.
    ASSERT_EQ(segments.CreateSharedMemory(stream, 16, 2), 1);
    // The id comes from the manager that made the segment, so the client under test can open the
    // real ring.
    ON_CALL(broker.mock, get_shm_id(stream)).WillByDefault(Return(segments.get_shm_id(stream)));
    ON_CALL(broker.mock, get_publishing_uri(stream)).WillByDefault(Return("rux.ps://*:7/x"));
    // FreePort() is evaluated once, here, so every query in a test gets the same port.
    ON_CALL(broker.mock, get_notification_port(stream)).WillByDefault(Return(FreePort()));
  }
  // The segment is shared memory and would otherwise remain after the test.
  void TearDown() override { segments.DeleteSharedMemory(stream); }

  // The broker goes away and comes back, first without its service.
  void RestartBroker(const std::string& aborted, const std::string& failed_attempt) {
    broker.Stop();
    ASSERT_TRUE(capture.waitFor(aborted));
    broker.Start(false);
    // Waiting for a failed attempt before the service returns makes sure that the client has to
    // try more than once. The connection alone is back at this point, so the call for the
    // registration fails.
    ASSERT_TRUE(capture.waitFor(failed_attempt, std::chrono::seconds(20))) << capture.dump();
    broker.RegisterService();
  }

  FakeBroker broker;
  VyxMemoryManager segments;
  std::string stream;
};

TEST_F(WithRing, PublisherRegistersAgainOnceTheBrokerServesAgain) {
  // The two expectations differ in the last argument: empty at first, and at the renewal the
  // publishing URI that the broker gave out before. This lets the stream go on under the URI it
  // had.
  EXPECT_CALL(broker.mock, RegisterPublisher(stream, _, _, 16, 2, true, "")).WillOnce(Return(1));
  EXPECT_CALL(broker.mock, RegisterPublisher(stream, _, _, 16, 2, true, "rux.ps://*:7/x")).WillOnce(Return(1));
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetBufferSize(16, 2);
  ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, true), 1) << capture.dump();
  EXPECT_TRUE(publisher->WriteData(1, std::vector<unsigned char>(16, 1), {}));

  RestartBroker("VyxDataPublisher: Broker connection aborted", "thrown in VyxDataPublisher: Reregister()");
  ASSERT_TRUE(capture.waitFor("VyxDataPublisher: proceeding", std::chrono::seconds(20))) << capture.dump();
  EXPECT_TRUE(publisher->get_connected_to_broker());
  // Writing works again without any action by the program, which has made only the one
  // registration.
  EXPECT_TRUE(publisher->WriteData(2, std::vector<unsigned char>(16, 2), {}));
}

// Holds the broker's calls until opened, at the latest when it goes out of scope (declared
// after the publisher, so that no held call outlives the test).
struct Gate {
  // The declaration order counts: opened is taken from the promise and needs it to be constructed
  // first. A shared_future can be copied into the mock's actions and waited on by several calls.
  std::promise<void> promise;
  std::shared_future<void> opened = promise.get_future().share();
  bool open = false;
  void Open() {
    // A promise can be fulfilled only once and throws at a second set_value, so the flag lets a
    // test open the gate itself before the destructor does so again.
    if (!open) promise.set_value();
    open = true;
  }
  ~Gate() { Open(); }
};

// The calls of a sample do not wait for the broker's replies: the broker below holds the
// first one until every sample was sent. They reach it in the order of the calls, and a
// failed one is logged once its reply came (here at unregistration, which waits for them).
TEST_F(WithRing, SampleCallsGoOutWithoutWaitingInTheirOrder) {
  // The mock's actions run on threads of the broker service, so the list needs a lock.
  std::mutex calls_mutex;
  std::vector<std::string> calls;
  const auto record = [&](const std::string& call) {
    std::lock_guard<std::mutex> lock(calls_mutex);
    calls.push_back(call);
  };
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetBufferSize(16, 2);
  ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, false), 1) << capture.dump();
  Gate gate;
  ON_CALL(broker.mock, UpdateStatistics(stream, 16, _))
      .WillByDefault([&record, opened = gate.opened](const std::string&, int32_t, uint64_t) {
        // Holds the first call only until the gate opens; the later ones then pass at once.
        opened.wait();
        record("statistics");
      });
  ON_CALL(broker.mock, PublishData(stream)).WillByDefault([&record](const std::string&) {
    record("publish");
    throw std::runtime_error("announcement refused");
  });
  // If a call waited for its reply, this loop would be held up at the first sample, because the
  // gate opens only after it.
  for (unsigned char id = 0; id < 3; ++id) {
    ASSERT_TRUE(publisher->WriteData(id, std::vector<unsigned char>(16, id), {}));
    publisher->PublishData();
  }
  gate.Open();
  // Unregistering waits for the outstanding replies, so the list of calls and the logged failures
  // are complete afterwards.
  EXPECT_EQ(publisher->UnregisterPublisher(), 1);
  std::lock_guard<std::mutex> lock(calls_mutex);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"statistics", "publish", "statistics", "publish", "statistics", "publish"}));
  // One line for each of the three announcements: a failure is not lost although the call had long
  // returned.
  EXPECT_EQ(capture.count("thrown in VyxDataPublisher: PublishData()"), 3) << capture.dump();
}

// A broker that does not answer holds a bounded number of calls: the call after them waits
// for the oldest reply.
TEST_F(WithRing, UnansweredSampleCallsAreBounded) {
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetBufferSize(16, 2);
  ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, false), 1) << capture.dump();
  Gate gate;
  ON_CALL(broker.mock, PublishData(stream)).WillByDefault([opened = gate.opened](const std::string&) {
    opened.wait();
  });
  // Fills the allowance exactly. These calls must all return although none has been answered yet.
  for (size_t sent = 0; sent < VyxDataPublisher::MAX_CALLS_IN_FLIGHT; ++sent) publisher->PublishData();
  std::atomic<pid_t> caller{0};
  std::atomic<bool> returned{false};
  auto one_more = std::async(std::launch::async, [&] {
    // The id is stored before the call, so that the test can watch this thread fall asleep in it.
    caller = CurrentThreadId();
    publisher->PublishData();
    returned = true;
  });
  // It waits (its thread sleeps) rather than returns.
  EXPECT_TRUE(WaitUntil([&] { return returned || (caller != 0 && ThreadSleeps(caller)); }));
  EXPECT_FALSE(returned);
  gate.Open();
  // get() also passes on an exception from the other thread.
  one_more.get();
  EXPECT_EQ(publisher->UnregisterPublisher(), 1);
  EXPECT_FALSE(capture.contains("thrown in VyxDataPublisher: PublishData()")) << capture.dump();
}

TEST_F(WithRing, RefusedReregistrationEndsThePublishing) {
  // The first answer accepts the publisher and the second refuses it after the broker's return.
  EXPECT_CALL(broker.mock, RegisterPublisher(stream, _, _, _, _, _, _)).WillOnce(Return(1)).WillOnce(Return(-1));
  // After the refusal the stream may belong to somebody else, so neither the explicit call nor the
  // destructor may unregister it.
  EXPECT_CALL(broker.mock, UnregisterPublisher(_)).Times(0);
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetBufferSize(16, 2);
  ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, false), 1) << capture.dump();

  broker.Stop();
  ASSERT_TRUE(capture.waitFor("VyxDataPublisher: Broker connection aborted"));
  // Started with its service this time, so that the renewed registration is answered and not
  // merely unreachable.
  broker.Start();
  ASSERT_TRUE(capture.waitFor("VyxDataPublisher: Error reregistering Publisher"));
  // The connection itself is back, but without a registration the publisher reports itself as not
  // connected and writes nothing more.
  EXPECT_FALSE(publisher->get_connected_to_broker());
  EXPECT_FALSE(publisher->WriteData(3, std::vector<unsigned char>(16, 3), {}));
  EXPECT_EQ(publisher->UnregisterPublisher(), -1);
}

// Each registration is made twice: once to be registered, once more (answered when the
// notification subscription is in place) after subscribing.
TEST_F(WithRing, SubscriberRegistersAgainOnceTheBrokerServesAgain) {
  std::vector<std::string> uuids;
  // Four calls: two for the first registration and two for the one after the broker's return.
  EXPECT_CALL(broker.mock, RegisterSubscriber(_, stream, "", 10000, 10))
      .Times(4)
      .WillRepeatedly([&](const std::string& uuid, const std::string&, const std::string&, int32_t, int32_t) {
        uuids.push_back(uuid);
        return 1;
      });
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  ASSERT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, "", 5), 1) << capture.dump();
  // An empty handler is enough, since only the connection to the signal is checked.
  EXPECT_TRUE(subscriber->connect([] {}).connected());

  RestartBroker("VyxDataSubscriber: Broker connection aborted", "thrown in VyxDataSubscriber: Reregister()");
  ASSERT_TRUE(capture.waitFor("VyxDataSubscriber: proceeding", std::chrono::seconds(20))) << capture.dump();
  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
  ASSERT_EQ(uuids.size(), 4u);
  // All four calls carry the same uuid, so the broker can recognise the subscriber after the
  // restart.
  EXPECT_EQ(std::count(uuids.begin(), uuids.end(), uuids[0]), 4);
}

// The subscriber's second registration, once it has subscribed to the notifications, is
// answered too: a refusal (the broker had dropped the subscriber and registers it anew) fails
// the registration, and the subscriber holds none to unregister.
TEST_F(WithRing, SubscriberRefusedOnceSubscribedIsNotRegistered) {
  // The first answer accepts the subscriber; the second, after it has subscribed to the
  // notifications, is the refusal under test.
  EXPECT_CALL(broker.mock, RegisterSubscriber(_, stream, "", 10000, 10)).WillOnce(Return(1)).WillOnce(Return(-5));
  EXPECT_CALL(broker.mock, UnregisterSubscriber(_, _)).Times(0);
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, "", 5), -5) << capture.dump();
  EXPECT_TRUE(
      capture.contains("VyxDataSubscriber: Registration after the notification subscription refused (-5): "
                       "A Broker has no free port left"))
      << capture.dump();
  EXPECT_NE(subscriber->get_RegistrationFailure().find("follows the notification subscription (-5)"), std::string::npos)
      << subscriber->get_RegistrationFailure();
  EXPECT_FALSE(capture.contains("VyxDataSubscriber: Subscriber registered"));
  // Unregistering a subscriber that holds no registration returns 1, unlike the publisher's -1,
  // and does not call the broker.
  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
}

// A client whose heartbeat the test can see running.
template <class Client>
class ObservedHeartbeat : public Client {
 public:
  using Client::Client;
  // The this-> is required: the member belongs to a base class that depends on the template
  // parameter and is not looked up otherwise.
  bool HeartbeatActive() const { return this->heartbeat_active; }
};

struct LostRegistrationCase {
  const char* name;
  bool publisher;
  bool refused;  // the broker refuses the re-registration; else its calls fail
};
void PrintTo(const LostRegistrationCase& c, std::ostream* out) { *out << c.name; }

class LostRegistration : public WithRing, public ::testing::WithParamInterface<LostRegistrationCase> {};

// The broker answers the heartbeat that it has dropped the client, and the client cannot
// register again: as after a lost connection, its heartbeat stops, with a log line, rather
// than go on with every answer unheard.
TEST_P(LostRegistration, EndsTheHeartbeatWithALogLine) {
  const LostRegistrationCase& c = GetParam();
  ON_CALL(broker.mock, UpdateHeartbeat(_)).WillByDefault([](const std::string& identifier) {
    // Each heartbeat is answered with the text by which the client learns that the broker no
    // longer knows it, and that makes it try to register again.
    throw tavo::quib::QuibException(UnknownClientReply(identifier));
  });
  // Every re-registration is refused, or its call fails.
  const auto again = [&c](const auto&...) -> int32_t {
    // The generic lambda accepts any arguments, so the same action serves RegisterPublisher and
    // RegisterSubscriber.
    if (c.refused) return -1;
    throw std::runtime_error("no service");
  };
  std::unique_ptr<ObservedHeartbeat<VyxDataPublisher>> publisher;
  std::unique_ptr<ObservedHeartbeat<VyxDataSubscriber>> subscriber;
  if (c.publisher) {
    // One accepted call completes the publisher's registration; every later one is an attempt to
    // renew it.
    EXPECT_CALL(broker.mock, RegisterPublisher(stream, _, _, _, _, _, _)).WillOnce(Return(1)).WillRepeatedly(again);
    publisher = std::make_unique<ObservedHeartbeat<VyxDataPublisher>>(&logger);
    publisher->SetBufferSize(16, 2);
    ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, false), 1) << capture.dump();
  } else {
    // The subscriber needs two accepted calls, because it registers a second time after
    // subscribing to the notifications.
    EXPECT_CALL(broker.mock, RegisterSubscriber(_, stream, _, _, _))
        .WillOnce(Return(1))
        .WillOnce(Return(1))
        .WillRepeatedly(again);
    // Built directly and not by the factory, whose clients do not show their heartbeat.
    subscriber = std::make_unique<ObservedHeartbeat<VyxDataSubscriber>>(&logger);
    ASSERT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, "", 5), 1) << capture.dump();
  }
  const std::string name = c.publisher ? "VyxDataPublisher" : "VyxDataSubscriber";
  // The line comes only after a heartbeat went out, was answered and the renewal was given up,
  // hence the generous time.
  ASSERT_TRUE(capture.waitFor(name + ": Registration not renewed, heartbeat stopped", std::chrono::seconds(30)))
      << capture.dump();
  EXPECT_FALSE(c.publisher ? publisher->HeartbeatActive() : subscriber->HeartbeatActive());
  // The comparison with !c.publisher demands this line from the subscriber and forbids it for the
  // publisher.
  EXPECT_EQ(capture.contains("VyxDataSubscriber: Reregistration failed. Please check the publisher"), !c.publisher);
}

INSTANTIATE_TEST_SUITE_P(Table, LostRegistration,
                         ::testing::Values(LostRegistrationCase{"PublisherRefused", true, true},
                                           LostRegistrationCase{"PublisherFailing", true, false},
                                           LostRegistrationCase{"SubscriberRefused", false, true}),
                         [](const ::testing::TestParamInfo<LostRegistrationCase>& param_info) {
                           return param_info.param.name;
                         });

// Subscriber against the fake broker.
class SubscriberRegistration : public TransferLib {
 protected:
  FakeBroker broker;
};

TEST_F(SubscriberRegistration, UuidIsARandomVersion4Uuid) {
  const std::string uuid = NewUuid();
  ASSERT_EQ(uuid.size(), 36u);
  for (size_t i = 0; i < uuid.size(); ++i) {
    // The hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12 hexadecimal digits.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(uuid[i], '-');
    } else {
      EXPECT_TRUE((uuid[i] >= '0' && uuid[i] <= '9') || (uuid[i] >= 'a' && uuid[i] <= 'f'));
    }
  }
  // The first digit of the third group is the version.
  EXPECT_EQ(uuid[14], '4');
  // The first digit of the fourth group carries the variant in its two top bits, 1 and 0, which
  // leaves the values 8, 9, a and b.
  EXPECT_NE(std::string("89ab").find(uuid[19]), std::string::npos);
  EXPECT_NE(NewUuid(), uuid);
}

// The answer is what the broker would return from RegisterSubscriber, and the result is what the
// program gets. They differ only in the first case, where the missing publisher ends the
// registration with -1 before the answer 1 could count.
struct RefusalCase {
  const char* name;
  bool publisher_exists;
  int answer;
  int result;
  const char* message;
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class SubscriberRefusal : public SubscriberRegistration, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SubscriberRefusal, ReportsTheBrokersAnswer) {
  const RefusalCase& c = GetParam();
  ON_CALL(broker.mock, CheckRemotePublisherExists(_, "cam1")).WillByDefault(Return(c.publisher_exists));
  ON_CALL(broker.mock, RegisterSubscriber(_, "cam1", _, _, _)).WillByDefault(Return(c.answer));
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), "cam1", "rux.rr://otherhost:5002", 10), c.result);
  EXPECT_TRUE(capture.contains(c.message)) << capture.dump();
  if (c.answer != 1) {  // the program's short reason carries the broker's
    // substr(19) cuts off "VyxDataSubscriber: ", which is 19 characters long. The reason given to
    // the program must contain the rest of the logged message.
    EXPECT_NE(subscriber->get_RegistrationFailure().find(std::string(c.message).substr(19)), std::string::npos)
        << subscriber->get_RegistrationFailure();
  }
  EXPECT_TRUE(
      capture.contains("VyxDataSubscriber: Remote Broker URI: "
                       "rux.rr://otherhost:5002/broker/Broker1"));
  // A refused subscriber must not send heartbeats for a registration it does not have.
  EXPECT_FALSE(capture.contains("HeartbeatThread started"));
  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
}

// The broker's answers from -2 to -5 reach the program unchanged, each with a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, SubscriberRefusal,
    ::testing::Values(RefusalCase{"NoRemotePublisher", false, 1, -1,
                                  "VyxDataSubscriber: No remote Publisher for this data stream exists"},
                      RefusalCase{"PublishedLocally", true, -3, -3,
                                  "VyxDataSubscriber: Data stream identifier already in use! The local Broker has a "
                                  "Publisher of its own for cam1 and takes no stream of that name from a remote "
                                  "Broker"},
                      RefusalCase{"NoSpace", true, -2, -2, "VyxDataSubscriber: Not enough memory available!"},
                      RefusalCase{"RemoteBrokerLimit", true, -4, -4,
                                  "VyxDataSubscriber: The local Broker receives from as many remote Brokers as it "
                                  "may. Subscriber refused"},
                      RefusalCase{"NoFreePort", true, -5, -5,
                                  "VyxDataSubscriber: A Broker has no free port left in its range for the stream's "
                                  "topics. Subscriber refused"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param_info) { return param_info.param.name; });

// A name outside the rule is refused before the broker is asked, with a message naming the rule
// (not that no publisher exists).
TEST_F(SubscriberRegistration, InvalidStreamNameIsRefusedNamingTheRule) {
  EXPECT_CALL(broker.mock, CheckPublisherExists(_)).Times(0);
  EXPECT_CALL(broker.mock, RegisterSubscriber(_, _, _, _, _)).Times(0);
  // The same three names as for the publisher: a space, a slash and one character too many.
  for (const std::string& name : std::vector<std::string>{"cam one", "../cam", std::string(201, 'c')}) {
    capture.clear();
    auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
    EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), name, "", 10), -1) << name;
    EXPECT_TRUE(capture.contains(
        "VyxDataSubscriber: Invalid data stream identifier (letters, digits and ._- up to 200 characters)!"))
        << capture.dump();
    EXPECT_FALSE(capture.contains("No local Publisher")) << name;
  }
}

TEST_F(SubscriberRegistration, WithoutRingItDoesNotRegisterAgain) {
  // A full registration makes this call twice. Here no ring can be opened after the first one, so
  // the second is never made.
  EXPECT_CALL(broker.mock, RegisterSubscriber(_, "cam2", "", 10000, 10)).Times(1);
  // The broker accepted the subscriber although the program got -1, so its registration has to be
  // given back. The explicit call at the end does this, and the destructor must not repeat it.
  EXPECT_CALL(broker.mock, UnregisterSubscriber("cam2", _)).Times(1);
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), "cam2", "", 10), -1);
  EXPECT_TRUE(capture.contains("VyxDataSubscriber: VyxMemoryAccessor not initialized"));
  // Without a ring there is nothing to be told about: the handler is not connected, and reading
  // gives a null pointer.
  EXPECT_FALSE(subscriber->connect([] {}).connected());
  EXPECT_EQ(subscriber->ReadData(), nullptr);

  broker.Stop();
  ASSERT_TRUE(capture.waitFor("VyxDataSubscriber: Broker connection aborted"));
  broker.Start();
  ASSERT_TRUE(capture.waitFor("VyxDataSubscriber: Broker connection back, no registration to renew"));
  // The broker's return must not lead to a new registration, as the first one never became usable.
  EXPECT_FALSE(capture.contains("Reregister at Broker"));
  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
}

TEST_F(SubscriberRegistration, OneNotificationThreadAtMost) {
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  subscriber->StartNotificationSubscription();
  // The second start must not leave two threads running; a single stop afterwards has to be
  // enough.
  subscriber->StartNotificationSubscription();
  subscriber->StopNotificationSubscription();
  EXPECT_FALSE(capture.contains("NotificationSubscription already stopped"));
  subscriber->StopNotificationSubscription();
  EXPECT_TRUE(capture.contains("VyxDataSubscriber: NotificationSubscription already stopped"));
  // The text counted here is written in two words and so does not match the
  // "NotificationSubscription already stopped" line.
  EXPECT_EQ(capture.count("Notification subscription stopped"), 2);
}

// A registration cancelled from another thread while it waits for the broker, or before it
// starts, ends at once as cancelled; uncancelled, each wait below lasts two minutes.
struct CancelCase {
  const char* name;
  bool broker_runs;   // false: nothing listens at the broker's port (the connection is waited for)
  bool cancel_first;  // cancelled before the registration starts; else while the broker's answer
                      // to a call (or the connection) is waited for
};
void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class CancelledRegistration : public SubscriberRegistration, public ::testing::WithParamInterface<CancelCase> {
 protected:
  // The broker's time-out of 3600 s is needed beside the reply time of 120 s. With a time-out of
  // 120 s or less the library would lower the reply time to stay below it.
  CancelledRegistration() {
    WriteConfig("[datatransferlib]\nreply_time=120\n");
    ON_CALL(broker.mock, get_heartbeat_timeout()).WillByDefault(Return(3600));
  }
};

TEST_P(CancelledRegistration, EndsAtOnceAsCancelled) {
  const CancelCase& c = GetParam();
  Gate gate;  // the broker's answer to the publisher check
  std::atomic<bool> asked{false};
  // The action keeps its own copy of the future and marks the call as arrived before it waits, so
  // the test can tell that the registration has got this far.
  ON_CALL(broker.mock, CheckPublisherExists("cam1")).WillByDefault([&, opened = gate.opened](const std::string&) {
    asked = true;
    opened.wait();
    return true;
  });
  // A registration that was cancelled beforehand must not even ask for the publisher.
  if (c.cancel_first) EXPECT_CALL(broker.mock, CheckPublisherExists(_)).Times(0);
  const std::string uri = c.broker_runs ? broker.Uri() : "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  if (c.cancel_first) subscriber->CancelRegistration();
  std::atomic<pid_t> registering{0};
  std::atomic<bool> returned{false};
  // The registration blocks, so it runs on a thread of its own while the test cancels it from this
  // one.
  auto registration = std::async(std::launch::async, [&] {
    registering = CurrentThreadId();
    const int result = subscriber->RegisterSubscriber(uri, "cam1", "", 10);
    returned = true;
    return result;
  });
  if (!c.cancel_first) {
    // Two things must hold before the cancellation: the registration has reached the step under
    // test, and its thread sleeps. Cancelling earlier would test the case of a cancellation before
    // the wait. With no broker listening, the log line stands in for the call that never arrives.
    ASSERT_TRUE(WaitUntil([&] {
      return (c.broker_runs ? asked.load() : capture.contains("VyxDataSubscriber: Remote Broker URI")) &&
             ThreadSleeps(registering);
    })) << capture.dump();
    subscriber->CancelRegistration();
  }
  // The limit of 60 s is half the reply time, so a registration that merely ran into its time-out
  // would not pass.
  EXPECT_TRUE(WaitUntil([&] { return returned.load(); }, std::chrono::seconds(60))) << "the wait goes on";
  // Lets the held broker call finish, now that the result no longer depends on it.
  gate.Open();
  EXPECT_EQ(registration.get(), -1);
  EXPECT_EQ(subscriber->get_RegistrationFailure(), "cancelled");
  EXPECT_FALSE(capture.contains("HeartbeatThread started"));
  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
  // A later registration ends at once as well.
  EXPECT_EQ(subscriber->RegisterSubscriber(uri, "cam1", "", 10), -1);
  // The cancellation stays in force for this subscriber object, so a program that wants to
  // register after all needs a new one.
  EXPECT_EQ(subscriber->get_RegistrationFailure(), "cancelled");
}

INSTANTIATE_TEST_SUITE_P(Table, CancelledRegistration,
                         ::testing::Values(CancelCase{"NoBrokerListens", false, false},
                                           CancelCase{"UnansweredCall", true, false},
                                           CancelCase{"BeforeTheStart", true, true}),
                         [](const ::testing::TestParamInfo<CancelCase>& param_info) { return param_info.param.name; });

// Statistics client against the fake broker.
class StatisticsClient : public TransferLib {
 protected:
  FakeBroker broker;
};

// ctime_r gives local time with a line end behind it and needs room for at least 26 characters.
// The text is copied into the returned string before the buffer goes out of scope.
std::string CTime(time_t seconds) {
  char text[64];
  return ctime_r(&seconds, text);
}

TEST_F(StatisticsClient, FillsTheRecordFromTheSevenTexts) {
  // The last three digits are milliseconds, which the text form drops: 1700000000123 becomes the
  // time text of 1700000000.
  const uint64_t ms = 1700000000123ULL;
  ON_CALL(broker.mock, get_statistics("cam1"))
      .WillByDefault(Return(std::vector<std::string>{std::to_string(ms), "2", "50", "512", "40", "4", ""}));
  // The seven texts are taken by position: time of the last sample, subscribers, samples, bytes,
  // latency, capacity and originating broker.
  VyxStatisticsClient client(&logger, broker.Uri());
  const VyxStatistics s = client.GetStatistics("cam1");
  EXPECT_EQ(MillisecondsSinceEpoch(s.last_received), ms);
  EXPECT_EQ(s.last_received_str, CTime(1700000000));
  EXPECT_EQ(s.last_received_str.back(), '\n');
  EXPECT_EQ(s.num_subscribers, 2);
  EXPECT_EQ(s.total_samples, 50u);
  EXPECT_EQ(s.total_bytes, 512u);
  EXPECT_EQ(s.total_latency, 40u);
  EXPECT_EQ(s.queue_capacity, 4);
  EXPECT_EQ(s.originating_broker, "");
  EXPECT_FALSE(capture.contains("EXCEPTION"));
}

TEST_F(StatisticsClient, ShortAnswerFillsWhatItHas) {
  // Three of the seven texts, one of them with a letter behind its digit: "3x" counts as 3. The
  // fields without a text stay at zero, and the short answer is logged as an exception while the
  // values already read are kept.
  ON_CALL(broker.mock, get_statistics("cam1")).WillByDefault(Return(std::vector<std::string>{"5000", "3x", "7"}));
  VyxStatisticsClient client(&logger, broker.Uri());
  const VyxStatistics s = client.GetStatistics("cam1");
  EXPECT_EQ(MillisecondsSinceEpoch(s.last_received), 5000u);
  EXPECT_EQ(s.last_received_str, CTime(5));
  EXPECT_EQ(s.num_subscribers, 3);
  EXPECT_EQ(s.total_samples, 7u);
  EXPECT_EQ(s.total_bytes, 0u);
  EXPECT_EQ(s.queue_capacity, 0);
  EXPECT_TRUE(capture.contains("thrown in VyxStatisticsClient: get_statistics()"));
}

TEST_F(StatisticsClient, WaitsThreeSecondsWhateverTheConfiguredReplyTime) {
  // If the configured 10 s applied, the answer after 4.5 s would arrive in time and total_samples
  // would be 1.
  WriteConfig("[datatransferlib]\nreply_time=10\n");
  ON_CALL(broker.mock, get_statistics("slow")).WillByDefault([](const std::string&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4500));  // beyond 3 s, within 6 s
    return std::vector<std::string>{"1", "1", "1", "1", "1", "1", ""};
  });
  VyxStatisticsClient client(&logger, broker.Uri());
  EXPECT_EQ(client.GetStatistics("slow").total_samples, 0u);
  EXPECT_TRUE(capture.contains("thrown in VyxStatisticsClient: get_statistics()"));
}

TEST_F(StatisticsClient, ListsComeFromTheBrokerOrAreEmpty) {
  ON_CALL(broker.mock, GetRegisteredStreams()).WillByDefault(Return(std::vector<std::string>{"a", "b"}));
  ON_CALL(broker.mock, GetConnectedBrokers()).WillByDefault(Throw(std::runtime_error("no brokers")));
  VyxStatisticsClient client(&logger, broker.Uri());
  EXPECT_EQ(client.GetRegisteredStreams(), (std::vector<std::string>{"a", "b"}));
  // An empty list can mean that there are no brokers or that the call failed; only the log line
  // tells the two apart.
  EXPECT_TRUE(client.GetConnectedBrokers().empty());
  EXPECT_TRUE(capture.contains("thrown in VyxStatisticsClient: GetConnectedBrokers()"));
}

TEST_F(TransferLib, StatisticsClientWithoutBrokerGivesTheZeroedRecord) {
  // The constructor already tries to connect, and a failure there leaves a client that can still
  // be called.
  VyxStatisticsClient client(&logger, "rux.rr://127.0.0.1:" + std::to_string(FreePort()));
  EXPECT_TRUE(capture.contains("VyxStatisticsClient: Broker connection failed"));
  const VyxStatistics s = client.GetStatistics("cam1");
  // A caller sees zeros and an empty time text, and no exception reaches it.
  EXPECT_EQ(s.total_samples, 0u);
  EXPECT_EQ(s.last_received_str, "");
  EXPECT_TRUE(capture.contains("thrown in VyxStatisticsClient: get_statistics()"));
}

// Gaps in the publisher's count of the samples read: each one reported once with the number of
// samples missed, one report per interval at most (the gaps meanwhile summed up in the next).
TEST(MissedSamples, EachGapIsReportedOnceAndReportsAreSpaced) {
  // The times are passed in as offsets from a fixed start, so the 25 s of the table pass without
  // any waiting.
  const VyxMissedSamples::Clock::time_point start;
  VyxMissedSamples missed(std::chrono::seconds(10));
  // From 6 to 9 the samples 7 and 8 are missing, which is reported at once. The gaps 9 to 12 and
  // 12 to 20 miss 2 and 7 within the next 10 s and are held back. The read of 21 has no gap itself
  // but comes 10 s after the last report, so it brings the sum of 9. An index that goes back, 21
  // to 3, starts a new count and is no gap.
  const struct {
    int64_t writer_index;
    int at_s;
    std::string report;
  } reads[] = {
      {5, 0, ""},  // the first one read
      {6, 0, ""},
      {9, 1, "2 sample(s) missed before writer index 9"},
      {12, 2, ""},  // within the interval: summed up
      {20, 3, ""},
      {21, 11, "9 sample(s) missed in 2 gaps, the last one before writer index 20"},
      {3, 12, ""},  // a ring counted anew
      {4, 12, ""},
      {4, 12, ""},  // the same sample again
      {7, 25, "2 sample(s) missed before writer index 7"},
      {10, 26, ""},
  };
  // The rows build on each other, as each read is compared with the index of the one before; they
  // cannot be reordered or run singly.
  for (const auto& read : reads) {
    EXPECT_EQ(missed.Follow(read.writer_index, start + std::chrono::seconds(read.at_s)), read.report)
        << read.writer_index << " at " << read.at_s << " s";
  }
  // The gap from 7 to 10 came only 1 s after the last report and was held back. TakeUnreported
  // hands it out and clears it, so the second call has nothing left.
  EXPECT_EQ(missed.TakeUnreported(), "2 sample(s) missed before writer index 10");
  EXPECT_EQ(missed.TakeUnreported(), "");
}

}  // namespace
}  // namespace test
}  // namespace vyx
