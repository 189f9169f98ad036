// Stream endpoints: socket tables, the port range of "databroker.ini", free ports, and a
// registration when the range has no free port left.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "vyx/VyxDataProducer.h"
#include "vyx/VyxPublisher.h"
#include "vyx/VyxUsedPorts.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/brokertest/ServiceFixture.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {
namespace {

// Checks how a producer's endpoint gets its port, from parsing socket tables up to a broker that
// has to refuse a registration. The table tests feed the parser fixed text and one live socket.
// The range tests first write a configuration folder and point the environment at it, then build
// producers, which read the range as they are made. Listeners held by the tests occupy chosen
// ports, so the expected port can be worked out from the first one of the range. The bind host is
// shared by the whole process, so tests that set it also put it back.
TEST(SocketTable, LocalPortOfEachLine) {
  const struct {
    const char* line;
    int port;
  } table[] = {
      {"  sl  local_address rem_address   st tx_queue rx_queue", -1},
      {"   0: 0100007F:13EC 00000000:0000 0A 00000000:00000000 00:00000000 00000000", 5100},
      {"   3: 00000000000000000000000001000000:13ED 00000000000000000000000000000000:0000 0A", 5101},
      {"  12: 0100007F:FFFF 0100007F:9C40 01", 65535},
      {"garbage", -1},
      {"   1: 0100007F:XYZ 00000000:0000 0A", -1},
  };
  for (const auto& row : table) EXPECT_EQ(LocalPortOfSocketLine(row.line), row.port) << row.line;
}

// Sockets in TIME_WAIT (06) do not count: a topic binds over them.
TEST(SocketTable, PortsOfAllTablesButTimeWait) {
  // The tables together hold ports 5100 to 5104. 5101 (13ED) and 5102 (13EE) are in state 06 and
  // drop out, with or without the columns after the state. A path that does not exist adds nothing
  // and does not fail the call.
  TempDir dir;
  const std::string tcp = dir.write("tcp",
                                    "  sl  local_address rem_address   st\n"
                                    "   0: 0100007F:13EC 00000000:0000 0A\n"
                                    "   1: 0100007F:13ED 0100007F:9C40 06\n"
                                    "   2: 0100007F:13EE 0100007F:9C41 06 00000000:00000000 03:00000F7A\n"
                                    "   3: 0100007F:13F0 0100007F:9C42 01 00000000:00000000\n");
  const std::string tcp6 = dir.write("tcp6", "  sl  local_address\n   0: 00000000000000000000000000000000:13EF 0A\n");
  EXPECT_EQ(ReadUsedPorts({tcp, tcp6, dir.file("missing")}), (std::set<int>{5100, 5103, 5104}));
}

// Without arguments ReadUsedPorts looks at the live tables of the system, so a socket opened here
// has to turn up. It is bound to the IPv6 loopback and put into listening state before the lookup.
TEST(SocketTable, ListeningSocketOfThisProcessIsSeen) {
  const int port = FreePort();
  const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  address.sin6_port = htons(static_cast<uint16_t>(port));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(::listen(fd, 1), 0);
  EXPECT_EQ(ReadUsedPorts().count(port), 1u);  // found in the IPv6 table
  ::close(fd);
}

// Loopback listeners that keep ports taken while they live.
class TakenPorts {
 public:
  // Tries count ports from first upwards. A port that cannot be bound or listened on is closed and
  // left out, so size() can be smaller than count; the tests assert on size() before they rely on
  // the ports being taken.
  TakenPorts(int first, int count) {
    for (int port = first; port < first + count; ++port) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port));
      if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(fd, 1) == 0) {
        fds.push_back(fd);
      } else {
        ::close(fd);
      }
    }
  }
  ~TakenPorts() {
    for (int fd : fds) ::close(fd);
  }
  size_t size() const { return fds.size(); }

 private:
  std::vector<int> fds;
};

// The port range is read from the configuration folder: the process's folder is set here for
// each test, before any endpoint is made.
class PortRangeTest : public ::testing::Test {
 protected:
  // Has to run before a producer is built, since the range in effect is the one found at
  // construction. The folder is kept in the fixture so that it stays there for the rest of the
  // test.
  void UseRange(int min_port, int max_port) {
    BrokerIni ini;
    ini.min_port = min_port;
    ini.max_port = max_port;
    config = std::make_unique<BrokerConfigFolder>(ini);
    config->Use();
  }
  // The variable belongs to the process, so leaving it set would make later tests read this test's
  // folder.
  void TearDown() override { ::unsetenv("VYX_TRANSFERCONFIG_PATH"); }

  CapturedLogger log;
  std::unique_ptr<BrokerConfigFolder> config;
};

// The rule is max_port - min_port >= 3. 5100 to 5103 differs by 3 and is kept; 5100 to 5102
// differs by 2, and 5200 to 5100 by -100, so both fall back to 5100 and 5500.
TEST_F(PortRangeTest, RangeNarrowerThanThreeIsReset) {
  const struct {
    int min_port, max_port, in_effect_min, in_effect_max;
  } table[] = {{5100, 5103, 5100, 5103}, {5100, 5102, 5100, 5500}, {5100, 5100, 5100, 5500}, {5200, 5100, 5100, 5500}};
  for (const auto& row : table) {
    // Drops the message of the previous row, which would otherwise satisfy or spoil the check of
    // this one.
    log.capture.clear();
    UseRange(row.min_port, row.max_port);
    VyxDataProducer placeholder(&log.logger);
    EXPECT_EQ(placeholder.get_min_port(), row.in_effect_min);
    EXPECT_EQ(placeholder.get_max_port(), row.in_effect_max);
    // The message is expected exactly when the maximum was changed. This works as no row that is
    // reset has 5500 as its own maximum.
    EXPECT_EQ(log.capture.contains("difference between min_port and max_port has to be at least "
                                   "3! Reset to default values (5100 | 5500)."),
              row.in_effect_max != row.max_port);
  }
}

TEST_F(PortRangeTest, MissingFileGivesTheDefaultRange) {
  TempDir empty;
  ::setenv("VYX_TRANSFERCONFIG_PATH", empty.path().c_str(), 1);
  VyxDataProducer placeholder(&log.logger);
  EXPECT_EQ(placeholder.get_min_port(), 5100);
  EXPECT_EQ(placeholder.get_max_port(), 5500);
  EXPECT_TRUE(
      log.capture.contains(empty.file("databroker.ini") + ": No such file or directory. Using default values!"));
}

// With the two lowest ports taken, the search gives first + 2. Passing that port as an exclusion
// moves the result on to first + 3, although nothing listens on first + 2.
TEST_F(PortRangeTest, FreePortSkipsTakenPorts) {
  const int first = FreePortRange(5);
  UseRange(first, first + 4);
  TakenPorts taken(first, 2);
  ASSERT_EQ(taken.size(), 2u);
  VyxDataProducer placeholder(&log.logger);
  EXPECT_EQ(placeholder.GetFreePort(), first + 2);
  EXPECT_EQ(placeholder.GetFreePort({first + 2}), first + 3);
}

TEST_F(PortRangeTest, ProducerTopicOnTheLowestFreePort) {
  // Four ports, first to first + 3, differ by 3: the narrowest range that is not reset to the
  // defaults.
  const int first = FreePortRange(4);
  UseRange(first, first + 3);
  const std::string stream = UniqueName("cam");
  // The empty URI is what makes the producer choose a port itself.
  VyxDataProducer producer(stream, 10000, 10, "", &log.logger);
  EXPECT_EQ(producer.get_publishing_uri(), "rux.ps://*:" + std::to_string(first) + "/" + stream);
  // The port is taken now: a second producer takes the next one.
  VyxDataProducer next(UniqueName("cam"), 10000, 10, "", &log.logger);
  EXPECT_EQ(next.get_publishing_uri().find("rux.ps://*:" + std::to_string(first + 1) + "/"), 0u);
  // A given URI is kept.
  const std::string given = "rux.ps://*:" + std::to_string(first + 2) + "/given";
  VyxDataProducer kept("given", 10000, 10, given, &log.logger);
  EXPECT_EQ(kept.get_publishing_uri(), given);
}

// Local IPv4 address (hex, as /proc/net/tcp gives it) of the listener on `port`; empty if none.
std::string ListenerAddress(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char suffix[8];
  // The table writes ports as four upper-case hex digits, so 5100 becomes ":13EC". That is five
  // characters and the terminator, which fits the buffer for any valid port.
  std::snprintf(suffix, sizeof(suffix), ":%04X", port);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    // 0A is the listening state; connections on the same local port are passed over. The size
    // check comes first because the subtraction would wrap around on a shorter field, as in the
    // heading.
    if (state == "0A" && local.size() > 5 && local.substr(local.size() - 5) == suffix) {
      return local.substr(0, local.size() - 5);
    }
  }
  return "";
}

TEST_F(PortRangeTest, TopicListensWhereTheBrokerServes) {
  const int first = FreePortRange(4);
  UseRange(first, first + 3);
  // Takes effect for topics opened afterwards, so it is set before the producer is made.
  VyxPublisher::set_bind_host("127.0.0.1");
  VyxDataProducer loopback(UniqueName("cam"), 10000, 10, "", &log.logger);
  EXPECT_EQ(loopback.get_publishing_uri().rfind("rux.ps://*:", 0), 0u);  // the URI handed out
  EXPECT_EQ(ListenerAddress(first), "0100007F");
  VyxPublisher::set_bind_host("");
  VyxDataProducer everywhere(UniqueName("cam"), 10000, 10, "", &log.logger);
  // The first producer is still alive and holds the lowest port, so this one listens on first + 1.
  EXPECT_EQ(ListenerAddress(first + 1), "00000000");
}

// A broker that serves on a loopback name keeps its any-host topics on the loopback.
TEST_F(PortRangeTest, LoopbackBrokerHostsKeepTopicsOnTheLoopback) {
  const int first = FreePortRange(4);
  UseRange(first, first + 3);
  for (const char* host : {"127.0.0.1", "localhost"}) {
    VyxPublisher::set_bind_host(host);
    VyxDataProducer producer(UniqueName("cam"), 10000, 10, "", &log.logger);
    const std::string uri = producer.get_publishing_uri();  // rux.ps://*:<port>/<stream>
    // Conversion stops at the slash, so "5100/cam" gives 5100. The port is taken from the URI
    // because each producer ends with its loop pass, and the next may or may not get the same
    // port.
    const int port = std::stoi(uri.substr(uri.rfind(':') + 1));
    EXPECT_GE(port, first);
    EXPECT_EQ(ListenerAddress(port), "0100007F") << host;
  }
  // Restores the any-host setting for the tests that follow in this process.
  VyxPublisher::set_bind_host("");
}

// A port found free may be taken before the topic binds it: the next free port is tried.
TEST_F(PortRangeTest, PortTakenAfterTheSearchGivesTheNextOne) {
  // The using declarations give the test public access to OpenOnFreePort and reuse the producer's
  // constructors.
  struct Opener : VyxDataProducer {
    using VyxDataProducer::VyxDataProducer;
    using VyxProducerConsumerBase::OpenOnFreePort;
  };
  const int first = FreePortRange(4);
  UseRange(first, first + 3);
  Opener opener(&log.logger);
  std::vector<int> tried;
  // The callback stands in for the bind. Refusing the first port makes the search go on, and the
  // port it accepts is the result.
  EXPECT_EQ(opener.OpenOnFreePort([&](int32_t port) {
    tried.push_back(port);
    return port != first;
  }),
            first + 1);
  EXPECT_EQ(tried, (std::vector<int>{first, first + 1}));
  // When every port is refused the search ends with an exception instead of starting over.
  EXPECT_THROW(opener.OpenOnFreePort([](int32_t) { return false; }), std::runtime_error);
}

// No free port in the range: the registration is refused with NO_FREE_PORT_ERROR, the broker
// names the range, and nothing is left behind.
TEST_F(PortRangeTest, RegistrationFailsWithoutFreePort) {
  const int first = FreePortRange(4);
  UseRange(first, first + 3);
  TakenPorts taken(first + 1, 3);  // the first one is for the publisher's data topic
  ASSERT_EQ(taken.size(), 3u);
  const std::string port = std::to_string(FreePort());
  VyxMemoryManager memory_manager(&log.logger, port);
  VyxConnectionManager service(&memory_manager, &log.logger, "rux.rr://127.0.0.1:1/broker", config->file());
  const std::string stream = UniqueName("cam");
  // Takes the one port left in the range, so the subscriber's notification topic below finds none.
  ASSERT_EQ(service.RegisterPublisher(stream, 10000, 10, 100, 2, false, ""), 1);
  const std::string no_free_port =
      "VyxProducerConsumerBase: No free port between " + std::to_string(first) + " and " + std::to_string(first + 3);
  EXPECT_EQ(service.RegisterSubscriber(UniqueName("uuid"), stream, "", 10000, 10), NO_FREE_PORT_ERROR);
  EXPECT_TRUE(log.capture.contains(no_free_port));
  EXPECT_EQ(service.get_notification_port(stream), -1);

  // The same text is expected again, so the earlier message must not count for the second refusal.
  log.capture.clear();
  const std::string refused = UniqueName("cam");
  EXPECT_EQ(service.RegisterPublisher(refused, 10000, 10, 100, 2, false, ""), NO_FREE_PORT_ERROR);
  EXPECT_TRUE(log.capture.contains(no_free_port));
  EXPECT_FALSE(service.CheckPublisherExists(refused));
  // Polled, so the segment may disappear a little after the refusal has been returned.
  EXPECT_TRUE(WaitUntil([&] { return !SegmentExists(service.get_shm_id(refused)); }));
  // The stream registered first is untouched by both refusals and can still be removed normally.
  EXPECT_EQ(service.UnregisterPublisher(stream), 1);
}

}  // namespace
}  // namespace test
}  // namespace vyx
