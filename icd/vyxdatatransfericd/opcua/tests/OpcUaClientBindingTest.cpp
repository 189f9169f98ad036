// The OPC UA clients of the broker service and of the remote-control service, obtained through
// loadQuibForUri with "opc.rr://" URIs (nothing here names the OPC UA middleware), against the
// node-opcua peer.
#include <OpcUaPeer.h>

#include <quib/QuibException.h>
#include <quib/LoadQuib.h>

#include "vyx/icd/datatransfer/DataBrokerRegistrationAsync.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/remotecontrol/VyxremotecontrolicdTypeTraits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/FailureText.h"

namespace tavo {
namespace quib {
namespace {

using namespace std::chrono_literals;
using vyx::datatransfer::DataBrokerRegistrationAsync;
using vyx::datatransfer::DataBrokerRegistrationSync;
using vyx::remotecontrol::RemoteControlRegistrationSync;

// A client exactly as the system's callers get theirs: the framework picks the middleware by
// the URI's scheme.
template <class I>
std::unique_ptr<I> frameworkClient(const std::string& uri, const rr::qos::QoSList& qos = {},
                                   const QuibProperties& properties = {}) {
  // The whole URI goes to both calls, because the client also needs the fragment with its node
  // IDs. No connection is asked for here, so the construction test can call this directly and see
  // only the refusals of the URI and the properties.
  return loadQuibForUri(uri, {})->getClient<I>(network::uri(uri), qos, properties);
}

// brokerUri takes a prefix of this list, and the numbers expected in the first test follow its
// order, so an entry moved or added here has to be matched there and in the default count of 23.
const char* const OPERATIONS[] = {"UpdateHeartbeat",
                                  "RegisterPublisher",
                                  "UnregisterPublisher",
                                  "PublishData",
                                  "RegisterSubscriber",
                                  "RegisterRemoteSubscriber",
                                  "UnregisterSubscriber",
                                  "get_max_data_sample_size",
                                  "get_number_of_samples",
                                  "get_publishing_uri",
                                  "get_notification_port",
                                  "get_statistics",
                                  "get_heartbeat_interval",
                                  "get_heartbeat_timeout",
                                  "get_compute_checksum",
                                  "get_shm_id",
                                  "CheckPubRegistrationPermitted",
                                  "CheckPublisherExists",
                                  "CheckRemotePublisherExists",
                                  "UpdateStatistics",
                                  "GetMaxPossibleBufferSize",
                                  "GetRegisteredStreams",
                                  "GetConnectedBrokers"};

// The fragment is a list of (object, method) pairs. With port 5000, object "Broker" and 2
// operations it is
// "ns=1;s=Broker,ns=1;s=Broker.UpdateHeartbeat,ns=1;s=Broker,ns=1;s=Broker.RegisterPublisher". The
// count must not exceed the 23 entries of OPERATIONS, since the loop indexes the array unchecked.
std::string brokerUri(int port, const std::string& object, std::size_t operations = 23) {
  std::string uri = "opc.rr://127.0.0.1:" + std::to_string(port) + "#";
  for (std::size_t i = 0; i < operations; ++i) {
    // The object ID is repeated for each operation because every method needs its own pair. The
    // std::string around the separator is required: two C string literals cannot be joined with +.
    uri += std::string(i == 0 ? "" : ",") + "ns=1;s=" + object + ",ns=1;s=" + object + "." + OPERATIONS[i];
  }
  return uri;
}

// Connecting up front keeps the connection time out of what a test measures or limits afterwards,
// such as a reply time or a zero submit time-out.
template <class I>
std::unique_ptr<I> client(const std::string& uri, const rr::qos::QoSList& qos = {},
                          const QuibProperties& properties = {}) {
  auto c = frameworkClient<I>(uri, qos, properties);
  // A future that holds an exception is ready too, so this shows that the attempt ended within 30
  // s, not that it succeeded. The check has to be an EXPECT, as gtest's ASSERT macros cannot be
  // used in a function that returns a value.
  EXPECT_EQ(c->asyncConnect().wait_for(boost::chrono::seconds(30)), boost::future_status::ready);
  return c;
}

using ::vyx::test::FailureOf;

class OpcUaClientBinding : public ::testing::Test {
 protected:
  // A reference to a peer the fixture does not own. Tests search its call log for their own lines
  // instead of comparing the whole log.
  opcua::test::OpcUaPeer& peer = opcua::test::sharedPeer();
};

// Each operation is checked from both ends: the value the client returns, and the line the peer
// logged with the arguments as they arrived. The second check is the only evidence for operations
// without a result.
TEST_F(OpcUaClientBinding, EveryBrokerOperationCallsItsMethodPair) {
  auto broker = client<DataBrokerRegistrationSync>(brokerUri(peer.port(), "Broker"));
  struct Case {
    // The call as the peer writes it in its log, arguments included.
    std::string echo;
    std::function<std::string(DataBrokerRegistrationSync&)> call;
    // The returned value as text, or empty for an operation that returns nothing.
    std::string result;
  };
  // The brackets keep element borders visible: {"ab"} gives "[ab]" while {"a", "b"} gives
  // "[a][b]".
  auto text = [](const std::vector<std::string>& list) {
    std::string all;
    for (const auto& s : list) all += "[" + s + "]";
    return all;
  };
  // Most numeric results are the operation's zero-based place in OPERATIONS: RegisterSubscriber
  // gives 4, get_notification_port 10, GetMaxPossibleBufferSize 20. A call that reached a
  // neighbour's method would therefore return the wrong number. get_compute_checksum and the three
  // Check operations give 1 instead, so for them the logged name is what tells them apart.
  const std::vector<Case> cases = {
      {"UpdateHeartbeat(\"\")",
       [](auto& b) {
         b.UpdateHeartbeat("");
         return std::string();
       },
       ""},
      {"RegisterPublisher(\"s\",1,-2,3,4,true,\"\")",
       [](auto& b) { return std::to_string(b.RegisterPublisher("s", 1, -2, 3, 4, true, "")); }, "1"},
      {"UnregisterPublisher(\"s\")", [](auto& b) { return std::to_string(b.UnregisterPublisher("s")); }, "2"},
      {"PublishData(\"s\")",
       [](auto& b) {
         b.PublishData("s");
         return std::string();
       },
       ""},
      {"RegisterSubscriber(\"u\",\"s\",\"r\",5,6)",
       [](auto& b) { return std::to_string(b.RegisterSubscriber("u", "s", "r", 5, 6)); }, "4"},
      {"RegisterRemoteSubscriber(\"r\",\"u\",\"s\",7,8)",
       [](auto& b) { return std::to_string(b.RegisterRemoteSubscriber("r", "u", "s", 7, 8)); }, "5"},
      {"UnregisterSubscriber(\"s\",\"u\")", [](auto& b) { return std::to_string(b.UnregisterSubscriber("s", "u")); },
       "6"},
      {"get_max_data_sample_size(\"s\")", [](auto& b) { return std::to_string(b.get_max_data_sample_size("s")); }, "7"},
      {"get_number_of_samples(\"s\")", [](auto& b) { return std::to_string(b.get_number_of_samples("s")); }, "8"},
      {"get_publishing_uri(\"s\")", [](auto& b) { return b.get_publishing_uri("s"); }, "get_publishing_uri(\"s\")"},
      {"get_notification_port(\"s\")", [](auto& b) { return std::to_string(b.get_notification_port("s")); }, "10"},
      {"get_statistics(\"s\")", [text](auto& b) { return text(b.get_statistics("s")); }, "[get_statistics(\"s\")][x]"},
      {"get_heartbeat_interval()", [](auto& b) { return std::to_string(b.get_heartbeat_interval()); }, "12"},
      {"get_heartbeat_timeout()", [](auto& b) { return std::to_string(b.get_heartbeat_timeout()); }, "13"},
      {"get_compute_checksum(\"s\")", [](auto& b) { return std::to_string(b.get_compute_checksum("s")); }, "1"},
      {"get_shm_id(\"\")", [](auto& b) { return b.get_shm_id(""); }, "get_shm_id(\"\")"},
      {"CheckPubRegistrationPermitted(\"s\")",
       [](auto& b) { return std::to_string(b.CheckPubRegistrationPermitted("s")); }, "1"},
      {"CheckPublisherExists(\"s\")", [](auto& b) { return std::to_string(b.CheckPublisherExists("s")); }, "1"},
      {"CheckRemotePublisherExists(\"r\",\"s\")",
       [](auto& b) { return std::to_string(b.CheckRemotePublisherExists("r", "s")); }, "1"},
      {"UpdateStatistics(\"s\",-1,[4294967295,4294967295])",
       [](auto& b) {
         // The 64-bit value reaches the peer as two 32-bit numbers, hence [4294967295,4294967295]
         // in the echo. With all bits set, a loss in either half would show, and the -1 shows that
         // the sign survives.
         b.UpdateStatistics("s", -1, 0xFFFFFFFFFFFFFFFFull);
         return std::string();
       },
       ""},
      {"GetMaxPossibleBufferSize(2147483647)",
       [](auto& b) { return std::to_string(b.GetMaxPossibleBufferSize(2147483647)); }, "20"},
      {"GetRegisteredStreams()", [text](auto& b) { return text(b.GetRegisteredStreams()); },
       "[GetRegisteredStreams()][x]"},
      {"GetConnectedBrokers()", [text](auto& b) { return text(b.GetConnectedBrokers()); },
       "[GetConnectedBrokers()][x]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echo);
    EXPECT_EQ(c.call(*broker), c.result);
    // The closing newline makes the match run to the end of the logged line, so extra text after
    // the call would not pass.
    EXPECT_NE(peer.calls().find("CALL " + c.echo + "\n"), std::string::npos) << peer.calls();
  }
}

// The interface has one method, so a single pair is enough. The peer returns the call as text,
// which makes the result itself show what arrived: an empty list stays "[]", and an empty string
// inside a list stays an element of its own.
TEST_F(OpcUaClientBinding, RemoteCommandWithAnEmptyArgumentList) {
  const std::string uri =
      "opc.rr://127.0.0.1:" + std::to_string(peer.port()) + "#ns=1;s=Viewer,ns=1;s=Viewer.HandleRemoteCommand";
  auto viewer = client<RemoteControlRegistrationSync>(uri);
  EXPECT_EQ(viewer->HandleRemoteCommand("w", "", {}), "HandleRemoteCommand(\"w\",\"\",[])");
  EXPECT_EQ(viewer->HandleRemoteCommand("w", "zoom", {"1", ""}), "HandleRemoteCommand(\"w\",\"zoom\",[\"1\",\"\"])");
}

// The replies of "BadBroker" do not fit the interface. A wrong type, an array in place of a scalar
// and a missing value each fail with the operation's name and both types, while a bad status from
// the server is passed on by its name. All calls share one client, so each failure must also leave
// it usable for the next.
TEST_F(OpcUaClientBinding, MisbehavingServerGivesTheCheckedFailures) {
  auto broker = client<DataBrokerRegistrationSync>(brokerUri(peer.port(), "BadBroker"));
  const std::string prefix = "field DataBrokerRegistration::";
  EXPECT_EQ(FailureOf([&] { broker->RegisterPublisher("s", 0, 0, 0, 0, false, ""); }),
            prefix + "RegisterPublisher (return value): expected data type Int32, received String");
  EXPECT_EQ(FailureOf([&] { broker->get_number_of_samples("s"); }),
            prefix + "get_number_of_samples (return value): expected data type Int32, received Int32[]");
  EXPECT_EQ(FailureOf([&] { broker->get_max_data_sample_size("s"); }),
            prefix + "get_max_data_sample_size (return value): expected data type Int32, received (empty)");
  EXPECT_EQ(FailureOf([&] { broker->get_shm_id("s"); }), "RPC call failed: BadInvalidArgument");
  EXPECT_TRUE(broker->get_statistics("s").empty());  // a scalar String where a list is expected
  EXPECT_NO_THROW(broker->UpdateHeartbeat("id"));    // no result: outputs are not read
}

TEST_F(OpcUaClientBinding, ReplyTimeEndsTheWaitAndTheClientStaysUsable) {
  auto broker = client<DataBrokerRegistrationSync>(brokerUri(peer.port(), "BadBroker"), {rr::qos::ReplyTime(3000)});
  // The clock starts after client() has waited for the connection, so only the call itself is
  // timed.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FailureOf([&] { broker->get_heartbeat_timeout(); }), "timeout when waiting for data");
  const auto took = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the wait lasted the full reply time and did not end on some earlier
  // error; the upper one leaves 500 ms for scheduling.
  EXPECT_GE(took, 3000ms);
  EXPECT_LT(took, 3500ms);
  // A second call on the same client shows that the unanswered one does not block it.
  EXPECT_NO_THROW(broker->PublishData("s"));
}

TEST_F(OpcUaClientBinding, ZeroSubmitTimeOutStillSendsOnALiveConnection) {
  // The submit time-out of 0 leaves no time to wait for a connection, so the test depends on
  // client() having connected first. The 5 s reply time limits the wait for the answer separately.
  auto broker = client<DataBrokerRegistrationSync>(brokerUri(peer.port(), "Broker"), {rr::qos::ReplyTime(5000)},
                                                   {{"opc.asyncCallSubmitTimeoutMs", "0"}});
  EXPECT_EQ(broker->get_publishing_uri("zero"), "get_publishing_uri(\"zero\")");
}

TEST_F(OpcUaClientBinding, ClientConstructionChecksUriAndProperties) {
  const int port = peer.port();
  struct Case {
    std::string uri;
    QuibProperties properties;
    std::string failure;
  };
  std::string odd = brokerUri(port, "Broker");
  // Dropping the text from the last comma on removes the final method ID and leaves 45 of the 46
  // node IDs, an odd number. The 22-operation case below has 44, which passes the pairing check
  // and so reaches the comparison with the interface.
  odd = odd.substr(0, odd.rfind(','));
  const std::vector<Case> cases = {
      {odd, {}, "even number of node IDs expected in URI fragment, n pairs of (objectId, methodId)"},
      {brokerUri(port, "Broker", 22), {}, "interface has 23 methods, but 22 methods specified in URI"},
      {"opc.ps://127.0.0.1:" + std::to_string(port) + "#i=1,i=2",
       {},
       "URI is not request/response URI. Uri:opc.ps://127.0.0.1:" + std::to_string(port) + "#i=1,i=2"},
      {brokerUri(port, "Broker"),
       {{"opc.asyncCallSubmitTimeoutMs", "soon"}},
       "invalid value for QUIB property \"opc.asyncCallSubmitTimeoutMs\": soon"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FailureOf([&] { frameworkClient<DataBrokerRegistrationAsync>(c.uri, {}, c.properties); }), c.failure);
  }
  // Four IDs make two pairs, one too many for an interface with a single method: the expected
  // count comes from the interface, not from a fixed number.
  const std::string four = "opc.rr://127.0.0.1:" + std::to_string(port) + "#i=1,i=2,i=3,i=4";
  EXPECT_EQ(FailureOf([&] { frameworkClient<RemoteControlRegistrationSync>(four); }),
            "interface has 1 methods, but 2 methods specified in URI");
}

// The symbols a shared library defines for others, one per line.
std::string exportedSymbols(const std::string& library) {
  ::vyx::test::ChildProcess nm(QUIB_OPCUA_NM, {"-D", "--defined-only", "--format=just-symbols", library});
  // nm's -D option lists the dynamic symbols, the ones other modules can bind to, and
  // --defined-only leaves out those the library merely imports.
  EXPECT_EQ(nm.wait(), 0) << nm.errors();
  return nm.output();
}

// A plain TEST, since the libraries are only inspected and no peer is needed.
TEST(OpcUaPlugIns, ExportTheirEntryPointsAlone) {
  struct Case {
    std::string library;
    std::vector<std::string> entryPoints;
  };
  std::vector<std::string> dataTransfer = {"Client_tavo_vyx_datatransfer_DataBrokerRegistrationAsync",
                                           "Client_tavo_vyx_datatransfer_DataBrokerRegistrationSync"};
  // Three types times four roles add 12 names to the two clients, so 14 entry points are expected
  // of the data-transfer library.
  for (const char* type : {"NotificationSample", "Sample", "DataPacket"}) {
    for (const char* role : {"Publisher", "Subscriber", "MrvSubscriber", "DataEntity"}) {
      dataTransfer.push_back(std::string(role) + "_tavo_vyx_datatransfer_" + type);
    }
  }
  const std::vector<Case> cases = {
      {DATATRANSFER_OPCUA_PLUGIN, dataTransfer},
      {REMOTECONTROL_OPCUA_PLUGIN,
       {"Client_tavo_vyx_remotecontrol_RemoteControlRegistrationAsync",
        "Client_tavo_vyx_remotecontrol_RemoteControlRegistrationSync"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    std::vector<std::string> expected;
    for (const std::string& entry : c.entryPoints) {
      expected.push_back("generated_opcua_" + entry);
    }
    // Both lists are sorted because the order in which nm prints is of no interest. Comparing them
    // whole catches a missing entry point as well as an extra one.
    std::sort(expected.begin(), expected.end());
    std::istringstream lines(exportedSymbols(c.library));
    std::vector<std::string> exported;
    for (std::string line; std::getline(lines, line);) {
      exported.push_back(line);
    }
    std::sort(exported.begin(), exported.end());
    // Checked first, so that a library exporting far too much fails with a count instead of a
    // printout of every name. Being an ASSERT, it also ends the test before any remaining library
    // is looked at.
    ASSERT_LT(exported.size(), 100u) << "exports " << exported.size() << " symbols";
    EXPECT_EQ(exported, expected);
  }
}

TEST_F(OpcUaClientBinding, ClosedClientFailsEveryCall) {
  auto broker = client<DataBrokerRegistrationSync>(brokerUri(peer.port(), "Broker"));
  // A successful call first, so that the failures below can only come from closing.
  EXPECT_EQ(broker->get_heartbeat_interval(), 12);
  broker->close();
  // Closing a second time must do no harm.
  broker->close();
  EXPECT_EQ(FailureOf([&] { broker->get_heartbeat_interval(); }), "client closed");
  // The lambda covers both asyncConnect() and get(), so the failure may be thrown at once or
  // arrive through the future. A closed client cannot be connected again.
  EXPECT_EQ(FailureOf([&] { broker->asyncConnect().get(); }), "client closed");
}

}  // namespace
}  // namespace quib
}  // namespace tavo
