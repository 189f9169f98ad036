// Publishers and subscribers of the data-transfer value types over "opc.ps://" topics of the
// node-opcua peer, obtained through loadQuibForUri like every caller of the framework: each
// value type round trips in both read modes (1 MiB blobs included), the most-recent-value
// subscriber keeps the newest sample per key, and the failures keep their texts.
#include <OpcUaPeer.h>
#include <QuibLogLines.h>
#include <ScriptedUaServer.h>

#include <quib/QuibException.h>
#include <quib/opcua/OpcUaQuib.h>
#include <quib/opcua/OpcUaUriHelper.h>
#include <quib/opcua/util/OpcUaClient.h>
#include <vyx/testsupport/Loopback.h>
#include <vyx/testsupport/WaitUntil.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>

#include "OpcUaValueTestSupport.h"
#include "vyx/testsupport/FailureText.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace {

using namespace std::chrono_literals;
using test::quibFor;
using test::text;

// "opc.ps://127.0.0.1:<port>#ns=1;s=<topic>.0,...": the peer's nodes of a topic.
std::string topicUri(int port, const std::string& topic, std::size_t nodes) {
  std::string uri = "opc.ps://127.0.0.1:" + std::to_string(port) + "#";
  for (std::size_t k = 0; k < nodes; ++k) {
    uri += std::string(k == 0 ? "" : ",") + "ns=1;s=" + topic + "." + std::to_string(k);
  }
  return uri;
}

quib::QuibProperties readMode(bool polling) {
  return {{"opc.ps.usePollSubscriber", polling ? "true" : "false"}, {"opc.ps.pollingPeriodMs", "50"}};
}

double now() { return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count(); }

// Bytes of every value, zeros included.
std::string noise(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random() & 0xFF);
  }
  return bytes;
}

// What a subscription received so far.
template <class T>
struct Received {
  std::mutex mutex;
  std::vector<std::string> texts;
  std::vector<double> timestamps;
  std::vector<quib::ps::InstanceEvent> events;

  typename quib::ps::Subscriber<T>::Listener listener() {
    return [this](quib::ps::Subscriber<T>&, const quib::ps::DataEvent<T>& event) {
      std::lock_guard<std::mutex> lock(mutex);
      texts.push_back(text(*event.getData()));
      timestamps.push_back(event.getSourceTimestamp());
      events.push_back(event.getInstanceEvent());
    };
  }
  // The index of the first sample with this text, or -1.
  int find(const std::string& wanted) {
    std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (texts[i] == wanted) return static_cast<int>(i);
    }
    return -1;
  }
  std::size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return texts.size();
  }
};

using ::vyx::test::FailureOf;

class OpcUaPubSub : public ::testing::Test {
 protected:
  // Publishes `fill`ed values on the topic and waits for a subscriber of each read mode to
  // deliver an equal one, as the first (CREATED) sample of its key, with the publish time.
  template <class T>
  void roundTrip(const std::string& topic, std::size_t nodes, const std::function<void(T&, int)>& fill) {
    const std::string uri = topicUri(peer.port(), topic, nodes);
    auto publisher = quibFor(uri)->getPublisher<T>(network::uri(uri), {}, {});
    for (bool polling : {true, false}) {
      SCOPED_TRACE(polling ? "polling" : "monitoring");
      Received<T> received;
      auto subscriber = quibFor(uri)->getSubscriber<T>(network::uri(uri), {}, readMode(polling));
      auto subscription = subscriber->subscribeAsync({}, received.listener());
      auto value = publisher->createDataEntity();
      fill(*value, ++round);
      const double timestamp = now();
      publisher->createInstancePublisher(value)->publish(timestamp, value, 10000);
      ASSERT_TRUE(::vyx::test::WaitUntil([&] { return received.find(text(*value)) >= 0; }, 20s));
      const int i = received.find(text(*value));
      std::lock_guard<std::mutex> lock(received.mutex);
      EXPECT_EQ(received.events[i], quib::ps::CREATED);
      EXPECT_NEAR(received.timestamps[i], timestamp, 1e-6);
    }
  }

  quib::opcua::test::OpcUaPeer& peer = quib::opcua::test::sharedPeer();
  int round = 0;
};

TEST_F(OpcUaPubSub, EachValueTypeRoundTripsInBothReadModes) {
  roundTrip<NotificationSample>("Notif", 2, [](NotificationSample& n, int r) {
    n.setData_stream_identifier("notified " + std::to_string(r));
    n.setNotification_type(SHM_DEL);
  });
  roundTrip<Sample>("Sample", 8, [](Sample& s, int r) { test::fill(s, 1000 + r, noise(1 << 20, r), ""); });
  roundTrip<DataPacket>("Packet", 13, [](DataPacket& p, int r) {
    test::fill(p, "packet " + std::to_string(r), r, noise(1 << 20, r), noise(1 << 20, r + 100));
  });
}

TEST_F(OpcUaPubSub, MostRecentValueSubscriberKeepsTheNewestSamplePerKey) {
  const std::string uri = topicUri(peer.port(), "Packet", 13);
  auto quib = quibFor(uri);
  auto publisher = quib->getPublisher<DataPacket>(network::uri(uri), {}, {});
  auto mrv = quib->getMrvSubscriber<DataPacket>(network::uri(uri), {}, readMode(false));
  auto instance = publisher->createInstancePublisher(publisher->createDataEntity());
  auto publish = [&](const std::string& stream, int writer) {
    auto value = publisher->createDataEntity();
    test::fill(*value, stream, writer, "m", noise(1000, writer));
    instance->publish(now(), value, 10000);
    return text(*value);
  };
  auto newest = [&](const std::string& stream) {
    auto key = mrv->createDataEntity();
    key->setData_stream_identifier(stream);
    auto value = mrv->getMostRecentValue(*key);
    return value ? text(*value) : "none";
  };
  EXPECT_EQ(newest("mrv a"), "none");
  const std::string a1 = publish("mrv a", 1);
  ASSERT_TRUE(::vyx::test::WaitUntil([&] { return newest("mrv a") == a1; }, 20s));
  const std::string b2 = publish("mrv b", 2);
  ASSERT_TRUE(::vyx::test::WaitUntil([&] { return newest("mrv b") == b2; }, 20s));
  EXPECT_EQ(newest("mrv a"), a1);
  const std::string a3 = publish("mrv a", 3);
  ASSERT_TRUE(::vyx::test::WaitUntil([&] { return newest("mrv a") == a3; }, 20s));

  // A key of another middleware's implementation finds the same instance.
  auto ruxKey = quibFor("rux.ps://127.0.0.1:1/topic")->createDataEntity<DataPacket>();
  ruxKey->setData_stream_identifier("mrv b");
  ASSERT_NE(mrv->getMostRecentValue(*ruxKey), nullptr);
  EXPECT_EQ(text(*mrv->getMostRecentValue(*ruxKey)), b2);
}

TEST_F(OpcUaPubSub, SampleNeedsANewerTimeAndValuesOfTheTopicsTypes) {
  const std::string uri = topicUri(peer.port(), "Packet", 13);
  auto publisher = quibFor(uri)->getPublisher<DataPacket>(network::uri(uri), {}, {});
  Received<DataPacket> received;
  auto subscriber = quibFor(uri)->getSubscriber<DataPacket>(network::uri(uri), {}, readMode(true));
  auto subscription = subscriber->subscribeAsync({}, received.listener());
  auto value = publisher->createDataEntity();
  auto instance = publisher->createInstancePublisher(value);
  const double t = now();
  auto publish = [&](int writer, double timestamp) {
    test::fill(*value, "timed", writer, "", "");
    instance->publish(timestamp, value, 10000);
    return text(*value);
  };
  const std::string first = publish(1, t);
  ASSERT_TRUE(::vyx::test::WaitUntil([&] { return received.find(first) >= 0; }, 20s));
  const std::string sameTime = publish(2, t);
  // The subscriber reads the topic while the peer holds the equal time (its reads are handed
  // over in order, so the later sample comes after whatever these reads formed).
  const std::string node0 = "ns=1;s=Packet.0";
  const int readsBefore = peer.reads(node0);
  ASSERT_TRUE(::vyx::test::WaitUntil([&] { return peer.reads(node0) >= readsBefore + 2; }, 20s));
  const std::string later = publish(3, t + 0.001);
  ASSERT_TRUE(::vyx::test::WaitUntil([&] { return received.find(later) >= 0; }, 20s));
  EXPECT_LT(received.find(sameTime), 0);
  EXPECT_EQ(received.find(later), received.find(first) + 1);
  {
    std::lock_guard<std::mutex> lock(received.mutex);
    EXPECT_EQ(received.events.back(), quib::ps::UPDATED);
  }

  // "BadSample" node 0 is an Int64: the peer refuses an Int32 there, and what it holds
  // rebuilds no Sample.
  const std::string bad = topicUri(peer.port(), "BadSample", 8);
  auto badPublisher = quibFor(bad)->getPublisher<Sample>(network::uri(bad), {}, {});
  auto sample = badPublisher->createDataEntity();
  EXPECT_EQ(FailureOf([&] { badPublisher->createInstancePublisher(sample)->publish(now(), sample, 10000); }),
            "write of ns=1;s=BadSample.0 failed: BadTypeMismatch");
  quib::opcua::test::QuibLogLines log;
  Received<Sample> none;
  auto badSubscriber = quibFor(bad)->getSubscriber<Sample>(network::uri(bad), {}, readMode(true));
  auto badSubscription = badSubscriber->subscribeAsync({}, none.listener());
  EXPECT_TRUE(log.waitFor("sample of " + bad + " dropped: ")) << log.dump();
  EXPECT_EQ(none.count(), 0u);
}

TEST_F(OpcUaPubSub, PublisherTakesOnlyItsOwnFormAndTimesOut) {
  const std::string uri = topicUri(peer.port(), "Notif", 2);
  auto publisher = quibFor(uri)->getPublisher<NotificationSample>(network::uri(uri), {}, {});
  auto rux = quibFor("rux.ps://127.0.0.1:1/topic")->createDataEntity<NotificationSample>();
  rux->setData_stream_identifier("from rux");
  auto instance = publisher->createInstancePublisher(rux);
  try {
    instance->publish(now(), rux, 10000);
    ADD_FAILURE() << "published another middleware's value";
  } catch (const quib::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "data type for instance or value is incorrect. Not a OpcUa supported type");
  }
  auto copy = publisher->createDataEntity();
  *copy = *rux;  // field by field through the interface
  EXPECT_NO_THROW(instance->publish(now(), copy, 10000));

  // A server that never answers a Write.
  quib::opcua::test::ScriptedUaServer silent;
  silent.script(quib::opcua::ua::WriteRequest::ENCODING_ID,
                [](const quib::opcua::test::ScriptedUaServer::Request&) { return std::vector<std::uint8_t>{}; });
  const std::string silentUri = topicUri(silent.port(), "Notif", 2);
  auto stalled = quibFor(silentUri)->getPublisher<NotificationSample>(network::uri(silentUri), {}, {});
  auto stalledInstance = stalled->createInstancePublisher(copy);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(FailureOf([&] { stalledInstance->publish(now(), copy, 1500); }), "timeout when publishing");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 1500ms);
  EXPECT_LT(took, 2500ms);
  const auto requests = silent.requests();
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const auto& r) {
    return r.typeId == quib::opcua::ua::WriteRequest::ENCODING_ID;
  }));  // sent, never answered
  const auto unwaited = std::chrono::steady_clock::now();
  EXPECT_NO_THROW(stalledInstance->publish(now(), copy, 0));  // checked when it ends, logged
  EXPECT_LT(std::chrono::steady_clock::now() - unwaited, 500ms);
}

TEST_F(OpcUaPubSub, PublishWithoutWaitingReachesTheServer) {
  const std::string uri = topicUri(peer.port(), "Notif", 2);
  // The first publish waits for the session as long as a call would (here long enough for a
  // busy machine).
  auto publisher = quibFor(uri)->getPublisher<NotificationSample>(network::uri(uri), {},
                                                                  {{"opc.asyncCallSubmitTimeoutMs", "20000"}});
  auto instance = publisher->createInstancePublisher(publisher->createDataEntity());
  auto reader = quib::util::OpcUaClient::create(peer.endpoint());
  auto readBack = [&] {
    std::vector<quib::opcua::ua::ReadValueId> nodes(2);
    nodes[0].nodeId = quib::opcua::ua::NodeId::stringId(1, "Notif.0");
    nodes[1].nodeId = quib::opcua::ua::NodeId::stringId(1, "Notif.1");
    const auto read =
        reader->readAsync(nodes.data(), nodes.size(), std::chrono::steady_clock::now() + 5s, 5000).get().results;
    return quib::opcua::ua::toStdString(read.at(0).value.scalar<quib::opcua::ua::String>()) + "/" +
           std::to_string(read.at(1).value.scalar<std::int32_t>());
  };
  for (const std::string stream : {"unwaited at once", "unwaited on a live connection"}) {
    SCOPED_TRACE(stream);
    auto value = publisher->createDataEntity();
    value->setData_stream_identifier(stream);
    value->setNotification_type(PUB_UNREG);
    instance->publish(now(), value, 0);
    EXPECT_TRUE(::vyx::test::WaitUntil([&] { return readBack() == stream + "/2"; }, 10s)) << readBack();
  }
}

TEST_F(OpcUaPubSub, SubscriberCreationFailsWithWhatTheServerRefuses) {
  quib::opcua::test::QuibLogLines log;
  // Monitoring; creation waits for the session as long as a call would (here long enough for a
  // busy machine).
  quib::QuibProperties monitoring = readMode(false);
  monitoring["opc.asyncCallSubmitTimeoutMs"] = "20000";
  quib::opcua::test::OpcUaPeer oneSubscriptionPerSession({0, /*maxSubscriptionsPerSession*/ 1});
  const std::string limited = topicUri(oneSubscriptionPerSession.port(), "Notif", 2);
  auto first = quibFor(limited)->getSubscriber<NotificationSample>(network::uri(limited), {}, monitoring);
  const std::string missing = "opc.ps://127.0.0.1:" + std::to_string(peer.port()) + "#ns=1;s=Notif.0,ns=1;s=Notif.9";
  struct Case {
    std::string uri;
    std::string refusal;
  };
  const std::vector<Case> cases = {
      {limited, "subscription of ns=1;s=Notif.0,ns=1;s=Notif.1 refused: BadTooManySubscriptions"},
      {missing, "monitoring of ns=1;s=Notif.9 refused: BadNodeIdUnknown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(
        FailureOf([&] { quibFor(c.uri)->getSubscriber<NotificationSample>(network::uri(c.uri), {}, monitoring); }),
        c.refusal);
    EXPECT_EQ(log.count(c.refusal), 1) << log.dump();
  }
  // Polling keeps no subscription: the node that cannot be read is logged.
  auto polling = quibFor(missing)->getSubscriber<NotificationSample>(network::uri(missing), {}, readMode(true));
  EXPECT_TRUE(log.waitFor("read of " + missing + ": ns=1;s=Notif.9 is BadNodeIdUnknown")) << log.dump();
}

// Servers that refuse the session (no security None; no anonymous users): once the refusal is
// known, a publish fails with it by name instead of waiting its time-out, and a subscriber of
// either read mode is not created.
TEST_F(OpcUaPubSub, RefusedSessionFailsPublishesAndSubscriberCreation) {
  struct Case {
    const char* name;
    quib::opcua::test::OpcUaPeerSettings settings;
    std::string refusal;
  };
  Case cases[] = {{"SignAndEncrypt only", {}, "BadSecurityModeRejected"},
                  {"no anonymous users", {}, "BadIdentityTokenInvalid: no anonymous endpoint of security None"}};
  cases[0].settings.signAndEncryptOnly = true;
  cases[1].settings.anonymousRefused = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    quib::opcua::test::OpcUaPeer refusing(c.settings);
    const std::string uri = topicUri(refusing.port(), "Notif", 2);
    auto publisher = quibFor(uri)->getPublisher<NotificationSample>(network::uri(uri), {}, {});
    auto value = publisher->createDataEntity();
    auto instance = publisher->createInstancePublisher(value);
    for (int attempt = 0; attempt < 2; ++attempt) {  // before the refusal is known, and after
      EXPECT_EQ(FailureOf([&] { instance->publish(now(), value, 30000); }), c.refusal);
    }
    for (bool polling : {true, false}) {
      SCOPED_TRACE(polling ? "polling" : "monitoring");
      quib::opcua::test::QuibLogLines log;
      const std::string refused = "subscriber of " + uri + " refused: " + c.refusal;
      try {
        quibFor(uri)->getSubscriber<NotificationSample>(network::uri(uri), {}, readMode(polling));
        ADD_FAILURE() << "subscriber created";
      } catch (const quib::RefusedException& e) {
        EXPECT_EQ(e.what(), refused);
      }
      EXPECT_EQ(log.count(refused), 1) << log.dump();
    }
  }
}

// A subscriber on a connection that has been closed (the process's connection to the server,
// which every user of it shares) is not created, in either read mode: the failure is logged
// and thrown with its reason.
TEST_F(OpcUaPubSub, ClosedConnectionFailsSubscriberCreationWithItsReason) {
  // Nothing listens there: the connection is this test's alone.
  const std::string uri = topicUri(::vyx::test::FreePort(), "Notif", 2);
  const auto opcua = std::dynamic_pointer_cast<quib::OpcUaQuib>(quibFor(uri));
  ASSERT_NE(opcua, nullptr);
  const auto connection = opcua->getClient(quib::util::OpcUaUriHelper::endpointOf(network::uri(uri)), {});
  connection->close();
  for (bool polling : {true, false}) {
    SCOPED_TRACE(polling ? "polling" : "monitoring");
    quib::opcua::test::QuibLogLines log;
    const std::string failed = "subscriber of " + uri + " failed: BadConnectionClosed: connection closed";
    EXPECT_EQ(
        FailureOf([&] { quibFor(uri)->getSubscriber<NotificationSample>(network::uri(uri), {}, readMode(polling)); }),
        failed);
    EXPECT_EQ(log.count(failed), 1) << log.dump();
  }
}

// A node nobody wrote holds no data (here: the peer's null strings): neither at subscription nor
// after the server restarts do such nodes form a sample; an empty string someone wrote does.
TEST_F(OpcUaPubSub, NodesNobodyWroteFormNoSample) {
  const std::string node0 = "ns=1;s=Notif.0";
  for (bool polling : {true, false}) {
    SCOPED_TRACE(polling ? "polling" : "monitoring");
    quib::opcua::test::OpcUaPeer unwritten;
    const std::string uri = topicUri(unwritten.port(), "Notif", 2);
    auto publisher = quibFor(uri)->getPublisher<NotificationSample>(network::uri(uri), {},
                                                                    {{"opc.asyncCallSubmitTimeoutMs", "30000"}});
    Received<NotificationSample> received;
    auto subscriber = quibFor(uri)->getSubscriber<NotificationSample>(network::uri(uri), {}, readMode(polling));
    auto subscription = subscriber->subscribeAsync({}, received.listener());
    std::vector<std::string> published;
    auto publishAfterARead = [&](const std::string& stream) {
      // The subscriber read the nodes as the server holds them before the publish.
      ASSERT_TRUE(::vyx::test::WaitUntil([&] { return unwritten.reads(node0) > 0; }, 30s));
      auto value = publisher->createDataEntity();
      value->setData_stream_identifier(stream);
      value->setNotification_type(PUB_REG);
      publisher->createInstancePublisher(value)->publish(now(), value, 30000);
      published.push_back(text(*value));
      ASSERT_TRUE(::vyx::test::WaitUntil([&] { return received.find(published.back()) >= 0; }, 30s));
    };
    publishAfterARead("");
    unwritten.restart();  // its nodes are unwritten again
    publishAfterARead("after the restart");
    std::lock_guard<std::mutex> lock(received.mutex);
    EXPECT_EQ(received.texts, published);
  }
}

TEST_F(OpcUaPubSub, EntryPointsRefuseTopicsThatDoNotFitTheType) {
  const int port = peer.port();
  const std::string rr = "opc.rr://127.0.0.1:" + std::to_string(port) + "#i=1,i=2";
  const std::string twelve = topicUri(port, "Packet", 12);
  const std::string three = topicUri(port, "Notif", 3);
  const std::string notif = topicUri(port, "Notif", 2);
  struct Case {
    std::string name;
    std::function<void()> create;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {"publisher of a request/reply URI", [&] { quibFor(rr)->getPublisher<DataPacket>(network::uri(rr), {}, {}); },
       "URI is not publish/subscribe URI uri:" + rr},
      {"subscriber of 12 packet nodes",
       [&] { quibFor(twelve)->getSubscriber<DataPacket>(network::uri(twelve), {}, {}); },
       "number of OPC-UA nodes in the URI (12) does not match the number of fields in the data type (13) Uri:" +
           twelve},
      {"most-recent-value subscriber of 3 notification nodes",
       [&] { quibFor(three)->getMrvSubscriber<NotificationSample>(network::uri(three), {}, {}); },
       "number of OPC-UA nodes in the URI (3) does not match the number of fields in the data type (2) Uri:" + three},
      {"unparsable polling period",
       [&] {
         quibFor(notif)->getSubscriber<NotificationSample>(network::uri(notif), {},
                                                           {{"opc.ps.pollingPeriodMs", "often"}});
       },
       "invalid value for QUIB property \"opc.ps.pollingPeriodMs\": often"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureOf(c.create), c.failure);
  }
}

}  // namespace
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
