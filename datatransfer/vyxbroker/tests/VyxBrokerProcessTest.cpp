// vyxBroker as a process: command line, the 23 operations of its service, shutdown by signal, heap policy.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "vyx/SanitizedBuild.h"
#include "vyx/VyxBrokerHeap.h"

#include "vyx/brokertest/BrokerTestSupport.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/SharedMemory.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

using namespace std::chrono_literals;

BrokerIni FreeRange() {
  BrokerIni ini;
  // Eight ports with both ends included: a range that starts at 5000 ends at 5007.
  ini.min_port = FreePortRange(8);
  ini.max_port = ini.min_port + 7;
  return ini;
}

// The texts appear in the output in this order.
void ExpectInOrder(const std::string& output, const std::vector<std::string>& texts) {
  size_t at = 0;
  for (const auto& text : texts) {
    // The search starts behind the previous match, so a text that occurs only earlier in the
    // output counts as missing. The assertion leaves just this helper: the calling test goes on
    // after a failure.
    const size_t found = output.find(text, at);
    ASSERT_NE(found, std::string::npos) << "'" << text << "' missing after position " << at << " in:\n" << output;
    at = found + text.size();
  }
}

// One start of the broker that is expected to end by itself, with its exit status and a piece of
// its output.
struct CommandLineCase {
  const char* name;
  std::vector<std::string> args;  // "<uri>" stands for rux.rr://127.0.0.1:<free port>
  int status;
  const char* text;  // in standard output or error
};

// GoogleTest calls this to print the parameter; without it a failure would show the struct's raw
// bytes.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, ExitStatusAndMessage) {
  const CommandLineCase& c = GetParam();
  const std::string uri = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  std::vector<std::string> args;
  // Three kinds of argument: "<uri>" alone becomes the URI; "<uri>/other" becomes the URI followed
  // by "/other", since the placeholder is five characters long; anything else is passed as it
  // stands.
  for (const auto& arg : c.args)
    args.push_back(arg == "<uri>" ? uri : arg.find("<uri>") == 0 ? uri + arg.substr(5) : arg);
  TempDir dir;
  // The file has no reply_time, which is the key the missing_key row expects the message to name.
  const std::string missing_key = dir.write("broken.ini", "[databroker]\nshm_timeout=2\nwaiting_time=1000\n");
  BrokerIni huge_wait;
  // Far above the maximum of 30000 ms that the above_maximum row expects in the message.
  huge_wait.waiting_time = 100000000;
  const std::string above_maximum = dir.write("huge.ini", huge_wait.Text());
  // The file placeholders can be replaced only here, as the paths exist once the temporary folder
  // has been written.
  for (auto& arg : args) {
    if (arg == "<broken.ini>") arg = missing_key;
    if (arg == "<huge.ini>") arg = above_maximum;
  }
  TestBroker broker(FreeRange(), args);
  // The result is not checked: each row ends the process instead of serving, and the exit status
  // below is what counts.
  broker.Start();
  EXPECT_EQ(broker.process().wait(20s), c.status);
  // Both streams are joined, so a row needs not say which of them carries its text.
  const std::string all = broker.process().output() + broker.process().errors();
  EXPECT_NE(all.find(c.text), std::string::npos) << all;
  // The segments of a broker are named after the port of its URI.
  for (const auto& arg : args) {
    if (arg.rfind("rux.rr://", 0) != 0) continue;
    const size_t begin = arg.rfind(':') + 1;
    const std::string port = arg.substr(begin, arg.find_first_not_of("0123456789", begin) - begin);
    EXPECT_TRUE(SegmentsWithPrefix("vyx-" + port + "_").empty()) << port;
  }
}

// The first field becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores. Status 2 belongs to mistakes in the options, even beside -h,
// and status 1 to a URI or a configuration file that is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLine,
    ::testing::Values(
        CommandLineCase{"help", {"-h"}, 0, "vyxBroker"}, CommandLineCase{"no_uri", {"-d"}, 2, "Error"},
        CommandLineCase{"help_and_unknown_option", {"-h", "--no-such-option"}, 2, "Error: "},
        CommandLineCase{"other_path", {"<uri>/other"}, 1, "Invalid URI!"},
        CommandLineCase{"path_with_slash", {"<uri>/broker/"}, 1, "Invalid URI!"},
        CommandLineCase{"no_port", {"rux.rr://127.0.0.1"}, 1, "Invalid URI!"},
        CommandLineCase{"port_0",
                        {"rux.rr://127.0.0.1:0"},
                        1,
                        "VyxBroker: EXCEPTION: no port in 1..65535 in URI rux.rr://127.0.0.1:0/broker"},
        CommandLineCase{"port_65536",
                        {"rux.rr://127.0.0.1:65536"},
                        1,
                        "VyxBroker: EXCEPTION: no port in 1..65535 in URI rux.rr://127.0.0.1:65536/broker"},
        CommandLineCase{"port_99999",
                        {"rux.rr://127.0.0.1:99999/broker"},
                        1,
                        "VyxBroker: EXCEPTION: no port in 1..65535 in URI rux.rr://127.0.0.1:99999/broker"},
        CommandLineCase{"unknown_scheme", {"abc.rr://127.0.0.1:1"}, 1, "VyxBroker: EXCEPTION: "},
        CommandLineCase{"missing_key", {"<uri>", "-o", "<broken.ini>"}, 1, "broken.ini: reply_time is missing"},
        CommandLineCase{"above_maximum",
                        {"<uri>", "-o", "<huge.ini>"},
                        1,
                        "huge.ini: waiting_time = 100000000 is above its maximum of 30000 ms"}),
    [](const ::testing::TestParamInfo<CommandLineCase>& param_info) { return param_info.param.name; });

// One faulty configuration file and the error it must cause. The texts are std::string because
// rows build them by concatenation.
struct ConfigurationMistake {
  const char* name;
  std::string text;     // of the file; empty: no file
  bool named;           // by -o; else the configuration folder's databroker.ini
  std::string message;  // after the file's path
};

void PrintTo(const ConfigurationMistake& c, std::ostream* os) { *os << c.name; }

class ConfigurationMistakes : public ::testing::TestWithParam<ConfigurationMistake> {};

// The mistakes made in the broker's configuration file stop it at start, with exit status 1
// and an error that names the file and the line, or the key and the value: the broker never
// runs on settings other than the file's. A missing file in the configuration folder gives the
// defaults (with a warning); a missing file that -o names is a mistake.
TEST_P(ConfigurationMistakes, StopTheBrokerNamingTheFileTheKeyAndTheValue) {
  const ConfigurationMistake& c = GetParam();
  TempDir dir;
  const std::string named = dir.file("vyx.ini");
  // With an empty text nothing is written, but the path is still passed with -o: that is the
  // missing_named_file row.
  if (c.named && !c.text.empty()) dir.write("vyx.ini", c.text);
  const std::string uri = "rux.rr://127.0.0.1:" + std::to_string(FreePort());
  TestBroker broker(FreeRange(), c.named ? std::vector<std::string>{uri, "-o", named} : std::vector<std::string>{uri});
  const std::string folder_file = broker.ConfigFolder() + "/databroker.ini";
  // This must stand between the construction of the broker, which supplies the folder, and its
  // start. It replaces whatever databroker.ini held, the port range included. The temporary stream
  // closes at the end of the statement, so the text is on disk before the broker reads it.
  if (!c.named) std::ofstream(folder_file, std::ios::trunc) << c.text;
  broker.Start();
  EXPECT_EQ(broker.process().wait(20s), 1);
  const std::string output = broker.process().output() + broker.process().errors();
  // The path comes directly before the message, so the check also proves which of the two files
  // was blamed.
  const std::string error = "VyxBroker: EXCEPTION: " + (c.named ? named : folder_file) + c.message;
  EXPECT_NE(output.find(error), std::string::npos) << error << "\n" << output;
  // The broker must refuse the file before it gets as far as serving.
  EXPECT_EQ(output.find("Server ready"), std::string::npos) << output;
}

// The keys of a valid file but reply_time.
const std::string OTHER_KEYS =
    "shm_timeout=10\nwaiting_time=1000\nheartbeat_interval=1\nheartbeat_timeout=10\nmin_port=5100\nmax_port=5500\n";

std::string WithReplyTime(const std::string& value) { return "[databroker]\nreply_time=" + value + "\n" + OTHER_KEYS; }

// The value is quoted exactly as it stands in the file, so "10 ; comment" appears whole: a
// semicolon after a value does not begin a comment.
std::string NotAWholeNumber(const std::string& value) {
  return ": reply_time = \"" + value + "\" is not a whole number";
}

// Line numbers in the messages count from 1 and depend on the text of the row, so they change with
// it. Most rows spoil a single thing in an otherwise valid file, which ties the message to that
// mistake. The row with 20 s against 5 s has two values that are valid alone and wrong only
// together.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigurationMistakes,
    ::testing::Values(
        ConfigurationMistake{"malformed_line", "[databroker]\nreply_time=6\nwaiting_time 3000\n" + OTHER_KEYS, true,
                             " line 3 (waiting_time 3000): '=' character not found in line"},
        ConfigurationMistake{"repeated_key", WithReplyTime("6") + "reply_time=7\n", true,
                             " line 9 (reply_time=7): duplicate key name"},
        ConfigurationMistake{"missing_named_file", "", true, ": No such file or directory"},
        ConfigurationMistake{"word", WithReplyTime("abc"), true, NotAWholeNumber("abc")},
        ConfigurationMistake{"comment_after_value", WithReplyTime("10 ; comment"), true,
                             NotAWholeNumber("10 ; comment")},
        ConfigurationMistake{"hexadecimal", WithReplyTime("0x10"), true, NotAWholeNumber("0x10")},
        ConfigurationMistake{"fraction", WithReplyTime("10.5"), true, NotAWholeNumber("10.5")},
        ConfigurationMistake{"beyond_32_bits", WithReplyTime("99999999999999999999"), true,
                             NotAWholeNumber("99999999999999999999")},
        ConfigurationMistake{"heartbeat_interval_over_its_timeout",
                             "[databroker]\nreply_time=2\nshm_timeout=10\nwaiting_time=1000\nheartbeat_interval=20\n"
                             "heartbeat_timeout=5\n",
                             true,
                             ": heartbeat_interval = 20 s is not below heartbeat_timeout = 5 s: clients would be "
                             "dropped between two of their heartbeats"},
        ConfigurationMistake{"setting_above_the_first_section", "reply_time=6\n" + WithReplyTime("6"), true,
                             " line 1: reply_time = 6 stands above the first section, where it is not read: write it "
                             "under [databroker]"},
        ConfigurationMistake{"malformed_folder_file", "[databroker\nreply_time=6\n", false,
                             " line 1 ([databroker): unmatched '['"},
        ConfigurationMistake{"folder_port_not_a_number",
                             "[databroker]\nreply_time=6\nshm_timeout=10\nwaiting_time=1000\nheartbeat_interval=1\n"
                             "heartbeat_timeout=10\nmin_port=abc\nmax_port=5500\n",
                             false, ": min_port = \"abc\" is not a whole number"}),
    [](const ::testing::TestParamInfo<ConfigurationMistake>& param_info) { return param_info.param.name; });

// Gives each test a running broker of its own, with its own ports and a unique stream name, so
// tests share no registrations or segments.
class BrokerProcessTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(broker.Start()) << broker.process().output(); }
  void TearDown() override {
    // The process is stopped before its errors are read, because a sanitizer may report only when
    // the process exits. Tests that have already ended the broker pass through here as well.
    broker.process().stop();
    EXPECT_FALSE(broker.SanitizerReported()) << broker.process().errors();
  }

  // Declared before the broker that is built from it, and kept because a test compares the
  // notification port with this range.
  BrokerIni ini = FreeRange();
  TestBroker broker{ini};
  int port = broker.port();
  std::string stream = UniqueName("cam");
};

TEST_F(BrokerProcessTest, BrokerPathIsAppendedToTheUri) {
  EXPECT_TRUE(broker.process().waitForOutput("Server URI: " + broker.BrokerUri()));
  ASSERT_TRUE(Connect(broker) != nullptr);
  // A second broker runs beside the fixture's, so it needs its own port and its own range. Its URI
  // already ends in /broker and must be accepted too.
  TestBroker explicit_path(FreeRange(), {"rux.rr://127.0.0.1:" + std::to_string(FreePort()) + "/broker"});
  EXPECT_TRUE(explicit_path.Start());
}

TEST_F(BrokerProcessTest, ServesTheTwentyThreeOperations) {
  // The calls form one sequence on a single stream, and most depend on what earlier ones left in
  // the broker: the queries need the publisher, the counts need both subscribers, and the removals
  // come last. Moving a line can change the expected values of others.
  auto client = Connect(broker);
  ASSERT_TRUE(client);
  auto& c = *client;
  EXPECT_TRUE(c.CheckPubRegistrationPermitted(stream));                    // 17
  // The sample size 100, the four samples and the checksum flag given here are what the getters
  // below must return.
  EXPECT_EQ(c.RegisterPublisher(stream, 10000, 10, 100, 4, true, ""), 1);  // 2
  c.UpdateHeartbeat(stream);                                               // 1
  // The same question as before the registration now gets the opposite answer: a stream that has a
  // publisher is refused to another one.
  EXPECT_FALSE(c.CheckPubRegistrationPermitted(stream));
  EXPECT_TRUE(c.CheckPublisherExists(stream));                                    // 18
  // The broker's own URI stands in for a remote one, so a single process is enough.
  EXPECT_TRUE(c.CheckRemotePublisherExists(broker.ClientUri(), stream));          // 19
  EXPECT_EQ(c.get_max_data_sample_size(stream), 100);                             // 8
  EXPECT_EQ(c.get_number_of_samples(stream), 4);                                  // 9
  // Only the beginning is compared, as the port behind it is chosen at run time.
  EXPECT_EQ(c.get_publishing_uri(stream).rfind("rux.ps://*:", 0), 0u);            // 10
  EXPECT_TRUE(c.get_compute_checksum(stream));                                    // 15
  // The segment name is made of the broker's port and the stream: port 5000 and stream "cam" give
  // "vyx-5000_cam". The port keeps brokers on one host apart.
  EXPECT_EQ(c.get_shm_id(stream), "vyx-" + std::to_string(port) + "_" + stream);  // 16
  EXPECT_EQ(c.get_heartbeat_interval(), 1);                                       // 13
  EXPECT_EQ(c.get_heartbeat_timeout(), 10);                                       // 14
  EXPECT_GT(c.GetMaxPossibleBufferSize(100), 0);                                  // 21
  EXPECT_EQ(c.RegisterSubscriber("u1", stream, "", 10000, 10), 1);                // 5
  const int notification_port = c.get_notification_port(stream);                  // 11
  EXPECT_GE(notification_port, ini.min_port);
  EXPECT_LE(notification_port, ini.max_port);
  // No broker runs at this URI. The registration succeeds all the same, and the URI is then listed
  // as a connected broker.
  EXPECT_EQ(c.RegisterRemoteSubscriber("rux.rr://b:1/broker", "r1", stream, 10000, 10), 1);  // 6
  EXPECT_EQ(c.GetConnectedBrokers(), std::vector<std::string>{"rux.rr://b:1/broker"});       // 23
  c.UpdateStatistics(stream, 100, 0);                                                        // 20
  c.PublishData(stream);                                                                     // 4
  const auto statistics = c.get_statistics(stream);                                          // 12
  // The entries are texts, even the numbers. The last one is the URI of the broker where the
  // stream is published, here this broker itself.
  ASSERT_EQ(statistics.size(), 7u);
  EXPECT_EQ(statistics[1], "2");
  EXPECT_EQ(statistics[2], "1");
  EXPECT_EQ(statistics[6], broker.BrokerUri());
  EXPECT_EQ(c.GetRegisteredStreams(), std::vector<std::string>{stream});  // 22
  // The stream comes first here, whereas RegisterSubscriber takes the subscriber's identifier
  // first; both are strings, so the compiler does not notice a swap. With r1, the only subscriber
  // of the other broker, its entry among the connected brokers goes too.
  EXPECT_EQ(c.UnregisterSubscriber(stream, "r1"), 1);                     // 7
  EXPECT_TRUE(c.GetConnectedBrokers().empty());
  // The local subscriber u1 is still registered at this point; that does not prevent the
  // publisher's removal.
  EXPECT_EQ(c.UnregisterPublisher(stream), 1);  // 3
  EXPECT_FALSE(c.CheckPublisherExists(stream));
}

// Joins the running broker of the fixture with a signal number as the parameter.
class Shutdown : public BrokerProcessTest, public ::testing::WithParamInterface<int> {};

TEST_P(Shutdown, BySignalUnregistersEverybodyAndDeletesTheSegments) {
  auto client = Connect(broker);
  ASSERT_TRUE(client);
  TestPublisher publisher(*client, stream, 100, 4);
  ASSERT_EQ(publisher.Register(), 1);
  TestSubscriber subscriber(*client, UniqueName("uuid"), stream);
  ASSERT_EQ(subscriber.Register(), 1);
  // The name is asked for now because the broker can no longer answer after the signal. Checking
  // that the segment exists gives the later check of its absence a meaning.
  const std::string shm_id = client->get_shm_id(stream);
  ASSERT_TRUE(SegmentExists(shm_id));
  broker.process().signal(GetParam());
  EXPECT_EQ(broker.process().wait(30s), 0);
  // Read after the process has ended, so the output is complete. The order is part of the check:
  // subscribers leave before publishers, and the connection manager is deleted before the memory
  // manager.
  ExpectInOrder(broker.process().output(),
                {"Interrupt signal: " + std::to_string(GetParam()), "Unregister service", "UnregisterSubscribers",
                 "UnregisterPublishers", "Delete connection_manager", "Delete memory_manager", "Exit now"});
  EXPECT_FALSE(SegmentExists(shm_id));
}

// Both signals must lead to the same orderly end with status 0.
INSTANTIATE_TEST_SUITE_P(Signals, Shutdown, ::testing::Values(SIGINT, SIGTERM));

// A registration that pauses for the waiting time (here its longest) when the stop signal comes
// does not hold up the shutdown: the broker ends well within the pause, cleanly, and deletes the
// stream's segment.
TEST(ShutdownDuringRegistration, PauseEndsAtTheStopSignal) {
  // The fixture is not used, since its broker is already running by the time a test body could
  // change the waiting time.
  BrokerIni ini = FreeRange();
  ini.waiting_time = 30000;
  TestBroker broker(ini);
  ASSERT_TRUE(broker.Start()) << broker.Output();
  auto client = Connect(broker);
  ASSERT_TRUE(client);
  const std::string stream = UniqueName("cam");
  // The name can be had before the stream is registered. It is fetched now because the client is
  // soon busy in a call that blocks.
  const std::string shm_id = client->get_shm_id(stream);
  // The registration blocks during the pause, so it runs on its own thread while this one stops
  // the broker. The policy is given explicitly because the default may defer the call until the
  // wait. The lambda holds references to the client and the stream, which must outlive it.
  auto registration = std::async(std::launch::async, [&] {
    try {
      return client->RegisterPublisher(stream, 10000, 10, 100, 4, false, "");
    } catch (const std::exception&) {
      return 0;  // no answer: the broker ended first
    }
  });
  // This line shows that the registration has got as far as creating its publisher. Stopping
  // earlier could end the broker before the pause that is being tested.
  ASSERT_TRUE(broker.WaitForOutput("DataProducer: Data Publisher created")) << broker.Output();
  ASSERT_TRUE(SegmentExists(shm_id));
  // The limit is half of the 30 s pause, so a broker that sat the pause out would be killed and
  // would not return 0.
  EXPECT_EQ(broker.Stop(15s), 0) << broker.Output();  // SIGTERM, SIGKILL after 15 s
  EXPECT_NE(broker.Output().find("Exit now"), std::string::npos) << broker.Output();
  EXPECT_FALSE(SegmentExists(shm_id));
  registration.wait();
}

TEST_F(BrokerProcessTest, SecondSignalDoesNotHang) {
  broker.process().signal(SIGTERM);
  // Waiting for the first signal's line makes sure that the second arrives during the shutdown and
  // not together with the first.
  ASSERT_TRUE(broker.WaitForOutput("Interrupt signal: " + std::to_string(SIGTERM))) << broker.Output();
  broker.process().signal(SIGINT);  // while the shutdown goes on
  EXPECT_EQ(broker.process().wait(30s), 0);
  EXPECT_NE(broker.process().output().find("Exit now"), std::string::npos);
}

// The GLIBC_TUNABLES a running process was started with, as its environment block shows
// them (empty when none): glibc cuts the text in place after the first tunable it knows.
std::string TunablesOf(pid_t pid) {
  // The kernel shows the environment as "name=value" entries separated by zero bytes. The
  // stream-buffer iterators below copy every byte, zeros and white space included. A file that
  // cannot be opened gives an empty text, and so an empty result.
  std::ifstream file("/proc/" + std::to_string(pid) + "/environ", std::ios::binary);
  const std::string environment{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const std::string key = "GLIBC_TUNABLES=";
  for (size_t at = 0; at < environment.size();) {
    // If no zero byte follows, find returns npos and the minimum turns it into the text's length;
    // the next start then lies beyond the end and the loop finishes.
    const size_t end = std::min(environment.find('\0', at), environment.size());
    // Compared only at the start of an entry and with the equals sign, so neither a longer
    // variable name nor a value that contains the key can match.
    if (environment.compare(at, key.size(), key) == 0)
      return environment.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return "";
}

// One combination of the policy setting and the user's tunables, with the tunables the broker must
// end up with.
struct HeapPolicyCase {
  const char* name;
  const char* setting;  // nullptr: not set
  const char* given;    // the user's GLIBC_TUNABLES
  // The broker's GLIBC_TUNABLES start with this text ("" and an empty text: exactly "");
  // nullptr: the broker does not start.
  const char* runs_with;
};

void PrintTo(const HeapPolicyCase& c, std::ostream* os) { *os << c.name; }

class HeapPolicy : public ::testing::TestWithParam<HeapPolicyCase> {};

// On (unset, empty or "on"), the broker executes itself once more with the heap's tunables
// added to the user's, whose own values are kept; off, it runs as started. Either way it
// serves. An unknown setting stops it with the reason.
TEST_P(HeapPolicy, BrokerRunsWithTheTunablesOfItsSetting) {
  const HeapPolicyCase& c = GetParam();
#ifdef VYX_SANITIZED_BUILD
  // A second execution is expected where the resulting text differs from the given one:
  // "on_by_default" turns "" into two tunables and is skipped, "off" stays at "" and runs. Rows
  // with nullptr run too, and the null check must come first because a string cannot be built from
  // nullptr.
  const bool reexecutes = c.runs_with != nullptr && std::string(c.runs_with) != c.given;
  if (reexecutes) GTEST_SKIP() << "the sanitizer's allocator replaces malloc's: no second execution";
#endif
  BrokerIni ini = FreeRange();
  ini.env.push_back(std::string("GLIBC_TUNABLES=") + c.given);
  // Left out altogether for nullptr, which keeps "not set" apart from "set but empty"; the table
  // has a row for each.
  if (c.setting != nullptr) ini.env.push_back(std::string(VyxBrokerHeap::SETTING) + "=" + c.setting);
  TestBroker broker(ini);
  const bool started = broker.Start();
  if (c.runs_with == nullptr) {
    EXPECT_FALSE(started);
    EXPECT_EQ(broker.process().wait(20s), 1);
    // The setting is quoted in the message, so a row that expects a refused start must give one;
    // nullptr is not allowed there.
    const std::string reason =
        std::string("VYX_BROKER_HEAP_POLICY = \"") + c.setting + "\" is neither \"on\" nor \"off\"";
    EXPECT_NE(broker.process().errors().find(reason), std::string::npos) << broker.Output();
    return;
  }
  ASSERT_TRUE(started) << broker.Output();
  const std::string seen = TunablesOf(broker.process().pid());
  // The comparison runs backwards: the text seen must be a beginning of the expected one, because
  // glibc may have cut it. Seeing "glibc.malloc.hugetlb=1" fits the expected
  // "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1".
  EXPECT_EQ(std::string(c.runs_with).rfind(seen, 0), 0u) << seen;
  // An empty text is a beginning of any text and would pass the check above, so it is accepted
  // only where nothing is expected.
  EXPECT_EQ(seen.empty(), *c.runs_with == '\0') << seen;
  EXPECT_TRUE(Connect(broker) != nullptr);
}

// The order counts, since the text seen is compared from its beginning.
const char* const HEAP_TUNABLES = "glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1";
// One that glibc does not know: the text is not cut after it, so what follows shows.
const char* const USERS_TUNABLE = "x.users.tunable=3";

// In the row with the user's hugetlb=0 only arena_max is added, behind the value that is kept. The
// last two rows show that the setting must match exactly: neither the shortened "of" nor "OFF" in
// capitals is taken for "off".
INSTANTIATE_TEST_SUITE_P(
    Table, HeapPolicy,
    ::testing::Values(HeapPolicyCase{"on_by_default", nullptr, "", HEAP_TUNABLES},
                      HeapPolicyCase{"on_when_empty", "", "", HEAP_TUNABLES},
                      HeapPolicyCase{"on", "on", "", HEAP_TUNABLES},
                      HeapPolicyCase{"on_keeps_the_users_value", nullptr, "glibc.malloc.hugetlb=0",
                                     "glibc.malloc.hugetlb=0:glibc.malloc.arena_max=1"},
                      HeapPolicyCase{"on_adds_to_the_users_tunables", "on", USERS_TUNABLE,
                                     "x.users.tunable=3:glibc.malloc.hugetlb=1:glibc.malloc.arena_max=1"},
                      HeapPolicyCase{"off", "off", "", ""},
                      HeapPolicyCase{"off_keeps_the_users_tunables_alone", "off", USERS_TUNABLE, USERS_TUNABLE},
                      HeapPolicyCase{"unknown_setting", "of", "", nullptr},
                      HeapPolicyCase{"setting_in_capitals", "OFF", "", nullptr}),
    [](const ::testing::TestParamInfo<HeapPolicyCase>& param_info) { return param_info.param.name; });

}  // namespace
}  // namespace test
}  // namespace vyx
