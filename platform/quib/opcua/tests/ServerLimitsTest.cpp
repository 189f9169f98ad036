// The connection against node-opcua peers configured the way plants run them: a session limit,
// short security-token lifetimes, no security None (or none listed), no anonymous users, and
// answers that ignore the client's message limits.
#include "OpcUaPeer.h"
#include "QuibLogLines.h"
#include "Refusal.h"
#include "ua/Services.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/OpcUaClient.h>

#include <vyx/testsupport/WaitUntil.h>

#include <gtest/gtest.h>

#include <atomic>

namespace tavo {
namespace quib {
namespace opcua {
namespace {

using namespace std::chrono_literals;
using test::refusalOf;
using util::OpcUaClient;

// A method of the peer without arguments, called with the given reply time.
ua::CallResponse callWithoutArguments(OpcUaClient& client, const std::string& object, const std::string& method,
                                      std::int64_t replyTimeMs) {
  const ua::CallMethodRequest request{
      ua::NodeId::stringId(1, object), ua::NodeId::stringId(1, object + "." + method), {}};
  return client.callMethodsAsync(&request, 1, std::chrono::steady_clock::now() + 5s, replyTimeMs).get();
}

// The server refuses the session for our security or our identity. Once an attempt learns it,
// what waits for the session fails with it by name, also a request submitted before with a
// submit deadline far away, and so does every request after, at once.
TEST(OpcUaServerLimits, RefusedSessionFailsWhatWaitsForItByName) {
  struct Case {
    const char* name;
    test::OpcUaPeerSettings settings;
    std::string refusal;
  };
  // The server refuses the session itself, or lists only endpoints that the client cannot use.
  Case cases[] = {{"SignAndEncrypt only", {}, "BadSecurityModeRejected"},
                  {"lists only Sign endpoints", {}, "BadSecurityModeRejected: no endpoint of security None"},
                  {"lists only SignAndEncrypt endpoints", {}, "BadSecurityModeRejected: no endpoint of security None"},
                  {"no anonymous users", {}, "BadIdentityTokenInvalid: no anonymous endpoint of security None"}};
  cases[0].settings.signAndEncryptOnly = true;
  cases[1].settings.listedSecurity = "Sign";
  cases[2].settings.listedSecurity = "SignAndEncrypt";
  cases[3].settings.anonymousRefused = true;
  const ua::CallMethodRequest request{
      ua::NodeId::stringId(1, "Broker"), ua::NodeId::stringId(1, "Broker.get_heartbeat_interval"), {}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::OpcUaPeer peer(c.settings);
    auto client = OpcUaClient::create(peer.endpoint());
    auto early = client->callMethodsAsync(&request, 1, std::chrono::steady_clock::now() + 1h, 5000);
    auto connected = client->asyncConnect();
    EXPECT_EQ(refusalOf(connected).rfind(c.refusal, 0), 0u) << refusalOf(connected);
    EXPECT_EQ(refusalOf(early).rfind(c.refusal, 0), 0u) << refusalOf(early);
    auto later = client->callMethodsAsync(&request, 1, std::chrono::steady_clock::now() + 1h, 5000);
    EXPECT_EQ(refusalOf(later).rfind(c.refusal, 0), 0u) << refusalOf(later);
    auto reconnect = client->asyncConnect();
    EXPECT_EQ(refusalOf(reconnect), refusalOf(connected));
    EXPECT_FALSE(client->isConnected());
  }
}

// The peer's "Sized" remote control, answering a String of `bytes` bytes.
future<ua::CallResponse> callForAnswerOf(OpcUaClient& client, std::size_t bytes, std::int64_t replyTimeMs) {
  const std::string widget = "w", command = "answer", length = std::to_string(bytes);
  const ua::String texts[] = {ua::viewOf(widget), ua::viewOf(command), ua::viewOf(length)};
  const ua::CallMethodRequest request{
      ua::NodeId::stringId(1, "Sized"),
      ua::NodeId::stringId(1, "Sized.HandleRemoteCommand"),
      {ua::Variant::scalarOf(ua::types::String, &texts[0]), ua::Variant::scalarOf(ua::types::String, &texts[1]),
       ua::Variant::arrayOf(ua::types::String, &texts[2], 1)}};
  return client.callMethodsAsync(&request, 1, std::chrono::steady_clock::now() + 20s, replyTimeMs);
}

// A server that does not honour the client's MaxMessageSize and MaxChunkCount: the answer past
// either fails its request as soon as it crosses the limit, by the limit's name (its reply time
// is an hour away); the rest of that answer is dropped quietly and the same connection serves
// the next request.
TEST(OpcUaServerLimits, AnswerOverTheClientsLimitsFailsItsRequestNamingTheLimit) {
  struct Case {
    const char* name;
    util::OpcUaClientSettings settings;
    std::size_t answerBytes;
    std::string refusal;
  };
  // The peer sends chunks of 8 KiB: 4096 of them hold about 32 MiB.
  Case cases[] = {
      {"more than 4096 chunks", {}, 34000000, "BadResponseTooLarge: response over the client's limit of 4096 chunks"},
      {"more than 64 MiB (no chunk limit)",
       {},
       68000000,
       "BadResponseTooLarge: response over the client's limit of 67108864 bytes"},
      {"more chunks than a lower limit",
       {},
       200000,
       "BadResponseTooLarge: response over the client's limit of 3 chunks"},
      {"more bytes than a lower limit",
       {},
       200000,
       "BadResponseTooLarge: response over the client's limit of 100000 bytes"},
  };
  cases[1].settings.maxChunkCount = 0;
  cases[2].settings.maxChunkCount = 3;
  cases[3].settings.maxMessageSize = 100000;
  test::OpcUaPeerSettings ignoringLimits;
  ignoringLimits.messageLimitsIgnored = true;
  test::OpcUaPeer peer(ignoringLimits);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::QuibLogLines log;
    // The peer answers nothing else while it builds tens of MB (seconds on a loaded machine).
    util::OpcUaClientSettings settings = c.settings;
    settings.keepAliveAnswer = 60s;
    auto client = OpcUaClient::create(peer.endpoint(), settings);
    std::atomic<int> losses{0};
    const rr::ListenerRegistration registration = client->addConnectionCallback([&](bool up) { losses += up ? 0 : 1; });
    auto oversized = callForAnswerOf(*client, c.answerBytes, 3600 * 1000);
    EXPECT_EQ(refusalOf(oversized), c.refusal) << log.dump();
    const ua::CallResponse next = callForAnswerOf(*client, 5, 60000).get();
    ASSERT_EQ(next.results.size(), 1u);
    EXPECT_EQ(next.results[0].statusCode, ua::STATUS_GOOD);
    EXPECT_EQ(losses.load(), 0);
    EXPECT_EQ(log.count("unknown request"), 0) << log.dump();
  }
}

TEST(OpcUaServerLimits, DestroyedClientsCloseTheirSessions) {
  test::OpcUaPeer peer({/*maxSessions*/ 5});
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    auto client = OpcUaClient::create(peer.endpoint());
    ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
    EXPECT_EQ(callWithoutArguments(*client, "Broker", "get_heartbeat_interval", 5000).results.at(0).statusCode,
              ua::STATUS_GOOD);
  }
}

// Connected to a peer whose security tokens live 2 s (renewed every 1.5 s); counts losses.
class ShortTokenLifetime : public ::testing::Test {
 protected:
  void connect(util::OpcUaClientSettings settings = {}) {
    client = OpcUaClient::create(peer.endpoint(), settings);
    registration = client->addConnectionCallback([this](bool up) { losses += up ? 0 : 1; });
    ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  }

  test::OpcUaPeer peer{{0, 0, /*tokenLifetimeMs*/ 2000}};
  std::shared_ptr<OpcUaClient> client;
  std::atomic<int> losses{0};
  rr::ListenerRegistration registration;
};

TEST_F(ShortTokenLifetime, IdleSessionIsKeptAliveAcrossRenewals) {
  util::OpcUaClientSettings settings;
  settings.requestedSessionTimeoutMs = 10000;  // the server closes a session idle for longer
  connect(settings);
  // Keep-alive reads (every third of the session time-out) past one and a half session
  // time-outs, across several token renewals: the server kept the session.
  const std::string serverTime = ua::NodeId::numericId(0, ua::SERVER_CURRENT_TIME).toString();
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return peer.reads(serverTime) >= 5 || losses > 0; }, 60s));
  EXPECT_EQ(losses.load(), 0);
  EXPECT_EQ(callWithoutArguments(*client, "Broker", "get_heartbeat_interval", 5000).results.at(0).statusCode,
            ua::STATUS_GOOD);
}

}  // namespace
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
