// The connection (util::OpcUaClient) against the node-opcua peer: session set-up, Call, Read
// and Write, time-outs, loss and reconnection, concurrent callers, oversized requests.
#include "OpcUaPeer.h"
#include "PeerNodes.h"
#include "ua/Services.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/OpcUaClient.h>

#include <vyx/testsupport/Loopback.h>
#include <vyx/testsupport/WaitUntil.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tavo {
namespace quib {
namespace opcua {
namespace {

using namespace std::chrono_literals;
using util::OpcUaClient;

// A point on the steady clock, so setting the wall clock during a test does not move it. It counts
// from the moment in() is evaluated, not from when the request is sent.
util::SteadyDeadline in(std::chrono::milliseconds ms) { return std::chrono::steady_clock::now() + ms; }

// One method call with its String arguments in three layers: the text itself, views into that
// text, and variants built from the addresses of those views. The object has to stay in place
// while a request made from it is being handed to the client, because a copy's views would still
// point into the first object's texts.
struct MethodCall {
  std::string object;
  std::string method;
  std::vector<std::string> texts;
  std::vector<ua::String> views;
  std::vector<ua::Variant> arguments;

  MethodCall(std::string o, std::string m, std::vector<std::string> args)
      : object(std::move(o)), method(std::move(m)), texts(std::move(args)) {
    for (const std::string& t : texts) {
      views.push_back(ua::viewOf(t));
    }
    // This starts only once views is complete: appending to views while variants are being made
    // could move elements whose addresses were already taken.
    for (const ua::String& v : views) {
      arguments.push_back(ua::Variant::scalarOf(ua::types::String, &v));
    }
  }
  // The method's node id is the object's id, a dot and the method name, both in namespace 1:
  // "Broker" and "get_shm_id" give ns=1;s=Broker.get_shm_id.
  ua::CallMethodRequest request() const {
    return {ua::NodeId::stringId(1, object), ua::NodeId::stringId(1, object + "." + method), arguments};
  }
};

// The request dies on return, and a MethodCall passed as a temporary dies at the end of the
// caller's statement, often before the answer arrives. The tests therefore rely on the client
// having finished with the arguments when callMethodsAsync returns.
future<ua::CallResponse> call(OpcUaClient& client, const MethodCall& m, std::int64_t replyTimeMs = 0) {
  const ua::CallMethodRequest request = m.request();
  return client.callMethodsAsync(&request, 1, in(5s), replyTimeMs);
}

// Waits for the call and returns the text of an exception of type E. An exception of another type
// passes through and fails the test, and a call that succeeds gives "no failure", which matches
// none of the expected texts.
template <class E>
std::string failureOf(future<ua::CallResponse>& f) {
  try {
    f.get();
  } catch (const E& e) {
    return e.what();
  }
  return "no failure";
}

class OpcUaConnection : public ::testing::Test {
 protected:
  // The peer outlives each case and its output keeps growing, so a case that counts reads has to
  // take the count beforehand and compare against it.
  test::OpcUaPeer& peer = test::sharedPeer();
};

TEST_F(OpcUaConnection, CallsReadsAndWritesThroughTheSession) {
  auto client = OpcUaClient::create(peer.endpoint());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  // A ready future may also hold a failure, so the connection state is checked separately.
  EXPECT_TRUE(client->isConnected());

  auto interval = call(*client, MethodCall("Broker", "get_heartbeat_interval", {})).get();
  ASSERT_EQ(interval.results.size(), 1u);
  EXPECT_EQ(interval.results[0].statusCode, ua::STATUS_GOOD);
  ASSERT_EQ(interval.results[0].outputArguments.size(), 1u);
  EXPECT_EQ(interval.results[0].outputArguments[0].scalar<std::int32_t>(), 12);

  auto shm = call(*client, MethodCall("Broker", "get_shm_id", {""})).get();
  // The peer answers with an echo of the call, the method name and its quoted argument, which
  // shows what arrived at the server.
  EXPECT_EQ(ua::toStdString(shm.results[0].outputArguments[0].scalar<ua::String>()), "get_shm_id(\"\")");
  EXPECT_NE(peer.calls().find("CALL get_shm_id(\"\")"), std::string::npos);  // empty, not null

  EXPECT_EQ(test::writeNotification(*client, "stream-1", 3), (std::vector<ua::StatusCode>{0, 0}));

  std::vector<ua::ReadValueId> nodes(2);
  nodes[0].nodeId = test::notificationNodes()[0];
  nodes[1].nodeId = test::notificationNodes()[1];
  // Two separate limits: up to 5 s to get the request submitted, then 5000 ms for the reply.
  auto read = client->readAsync(nodes.data(), nodes.size(), in(5s), 5000).get();
  ASSERT_EQ(read.results.size(), 2u);
  EXPECT_EQ(ua::toStdString(read.results[0].value.scalar<ua::String>()), "stream-1");
  EXPECT_EQ(read.results[1].value.scalar<std::int32_t>(), 3);
  EXPECT_TRUE(read.results[0].hasServerTimestamp);
}

TEST_F(OpcUaConnection, KeepAliveHoldsAnIdleSessionOpen) {
  util::OpcUaClientSettings settings;
  settings.keepAliveMaxIdle = 100ms;
  auto client = OpcUaClient::create(peer.endpoint(), settings);
  std::atomic<int> losses{0};
  // Added before connecting, so that a loss during session set-up would be counted too.
  auto registration = client->addConnectionCallback([&](bool up) { losses += up ? 0 : 1; });
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  // The keep-alive reads of the server's clock reach the peer while the session idles.
  const std::string serverTime = ua::NodeId::numericId(0, ua::SERVER_CURRENT_TIME).toString();
  const int before = peer.reads(serverTime);
  // With a read due after 100 ms of idling, ten more take about a second; the 30 s only allow for
  // a slow machine.
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return peer.reads(serverTime) >= before + 10; }, 30s));
  EXPECT_EQ(losses.load(), 0);
  EXPECT_EQ(call(*client, MethodCall("Broker", "get_heartbeat_timeout", {})).get().results.size(), 1u);
}

TEST_F(OpcUaConnection, ReplyTimerFailsASlowCallAndTheNextCallWorks) {
  auto client = OpcUaClient::create(peer.endpoint());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  const auto start = std::chrono::steady_clock::now();
  auto slow = call(*client, MethodCall("BadBroker", "get_heartbeat_timeout", {}), 1000);
  EXPECT_EQ(failureOf<TimeoutException>(slow), "BadTimeout: no response within 1000 ms");
  const auto took = std::chrono::steady_clock::now() - start;
  // The client waits longer than the 1000 ms asked for: the failure may come no earlier than 1150
  // ms, although its text names the requested time.
  EXPECT_GE(took, 1150ms);
  EXPECT_LT(took, 3000ms);
  EXPECT_EQ(call(*client, MethodCall("Broker", "get_heartbeat_interval", {})).get().results[0].statusCode, 0u);
}

TEST_F(OpcUaConnection, NoServerFailsTheCallAtItsSubmitDeadline) {
  auto client = OpcUaClient::create("opc.tcp://127.0.0.1:" + std::to_string(vyx::test::FreePort()));
  const MethodCall m("Broker", "get_heartbeat_interval", {});
  const ua::CallMethodRequest request = m.request();
  const auto start = std::chrono::steady_clock::now();
  // Nothing has called asyncConnect, so the call itself waits for a session until its submit
  // deadline passes.
  auto f = client->callMethodsAsync(&request, 1, in(1000ms), 0);
  const std::string failure = failureOf<TimeoutException>(f);
  const std::string prefix = "BadTimeout: not connected to " + client->endpoint() + " within ";
  EXPECT_EQ(failure.substr(0, prefix.size()), prefix);
  // stoi stops at the blank, so "999 ms" gives 999. A little of the 1000 ms has gone by when the
  // client works out the wait, hence a range instead of an exact number.
  const int ms = std::stoi(failure.substr(prefix.size()));  // the wait as it stood at submission
  EXPECT_GT(ms, 900);
  EXPECT_LE(ms, 1000);
  EXPECT_EQ(failure.substr(failure.size() - 3), " ms");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 990ms);
  EXPECT_LT(took, 2000ms);
}

TEST_F(OpcUaConnection, StoppingThePeerFailsPendingCallsAndTheConnectionComesBack) {
  auto client = OpcUaClient::create(peer.endpoint());
  // The callback may run on another thread than the test, so both lock this mutex before touching
  // transitions.
  std::mutex mutex;
  std::vector<bool> transitions;
  auto registration = client->addConnectionCallback([&](bool up) {
    std::lock_guard<std::mutex> lock(mutex);
    transitions.push_back(up);
  });
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  auto pending = call(*client, MethodCall("BadBroker", "get_heartbeat_timeout", {}));
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return peer.calls().find("get_heartbeat_timeout") != std::string::npos; }));
  peer.stop();  // returns once the peer has exited, which may take a while on a busy machine
  const auto stopped = std::chrono::steady_clock::now();
  // node-opcua may close the session before the socket: either failure is immediate.
  const std::string failure = failureOf<QuibException>(pending);
  EXPECT_TRUE(failure == "BadConnectionClosed: connection to " + peer.endpoint() + " lost" ||
              failure == "BadSessionIdInvalid" || failure == "BadSessionClosed")
      << failure;
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, 2000ms);  // not the 5 s of the call

  peer.restart();
  // The peer is back on the same port, so the endpoint still holds, and the client has to
  // reconnect without another asyncConnect.
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return client->isConnected(); }, 30s));
  EXPECT_EQ(call(*client, MethodCall("Broker", "get_heartbeat_interval", {})).get().results[0].statusCode, 0u);
  // isConnected() may turn true before the callback has recorded it, so the third transition is
  // awaited before the exact comparison.
  ASSERT_TRUE(vyx::test::WaitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return transitions.size() >= 3;
  }));
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(transitions, (std::vector<bool>{true, false, true}));
}

// Each of the 8 x 20 = 160 calls sends an id of its own, such as "t3-17", and counts only if the
// echo carries that id, so an answer delivered to the wrong caller lowers the total.
TEST_F(OpcUaConnection, EightThreadsGetTheirOwnAnswers) {
  auto client = OpcUaClient::create(peer.endpoint());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  std::atomic<int> right{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while the threads run; the rest is shared
    // by reference and outlives them through the joins below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20; ++i) {
        const std::string id = "t" + std::to_string(t) + "-" + std::to_string(i);
        auto r = call(*client, MethodCall("Broker", "get_publishing_uri", {id})).get();
        if (ua::toStdString(r.results[0].outputArguments[0].scalar<ua::String>()) ==
            "get_publishing_uri(\"" + id + "\")") {
          ++right;
        }
      }
    });
  }
  for (auto& t : threads) {
    t.join();
  }
  EXPECT_EQ(right.load(), 160);
}

TEST_F(OpcUaConnection, RequestAboveTheServersMessageSizeFailsUnsentAndTheConnectionStays) {
  auto client = OpcUaClient::create(peer.endpoint());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  // node-opcua acknowledges a MaxMessageSize of 64 MiB.
  std::vector<std::uint8_t> blob((64u << 20) + 1, 0x5A);
  // The blob has 67108865 bytes, one more than 64 MiB, so the value alone is over the limit before
  // any header is added. The view only points at the blob, which must stay alive for the write.
  const ua::ByteString view{blob.size(), blob.data()};
  ua::WriteValue value;
  value.nodeId = ua::NodeId::stringId(1, "Sample.3");
  value.value.hasValue = true;
  value.value.value = ua::Variant::scalarOf(ua::types::ByteString, &view);
  auto f = client->writeAsync(&value, 1, in(5s), 5000);
  try {
    f.get();
    ADD_FAILURE() << "written";
  } catch (const QuibException& e) {
    EXPECT_STREQ(e.what(), "BadRequestTooLarge");
  }
  // The refusal concerns that one request: the same client must still be connected and serve the
  // next call.
  EXPECT_TRUE(client->isConnected());
  EXPECT_EQ(call(*client, MethodCall("Broker", "get_heartbeat_interval", {})).get().results[0].statusCode, 0u);
}

}  // namespace
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
