// Secure channel and session behaviour of the connection against the scripted server.
#include "HexBytes.h"
#include "PeerNodes.h"
#include "Refusal.h"
#include "ScriptedUaServer.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/OpcUaClient.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace tavo {
namespace quib {
namespace opcua {
namespace {

using namespace std::chrono_literals;
using test::ScriptedUaServer;
using util::OpcUaClient;

// Short back-offs let a lost client reconnect within the few seconds the tests wait for it.
util::OpcUaClientSettings quickSettings() {
  util::OpcUaClientSettings s;
  s.stepTimeout = 2000ms;
  s.firstBackoff = 50ms;
  s.maxBackoff = 200ms;
  return s;
}

ua::ReadResponse readServerTime(OpcUaClient& client) { return test::readServerTime(client).get(); }

// Records the connection changes in order, true for up and false for lost. The callback captures
// this and may run on another thread, hence the mutex. registration is declared last so that mutex
// and seen exist before the callback can run and are destroyed after the registration.
struct Transitions {
  std::mutex mutex;
  std::vector<bool> seen;
  rr::ListenerRegistration registration;
  explicit Transitions(OpcUaClient& client)
      : registration(client.addConnectionCallback([this](bool up) {
          std::lock_guard<std::mutex> lock(mutex);
          seen.push_back(up);
        })) {}
  std::vector<bool> get() {
    std::lock_guard<std::mutex> lock(mutex);
    return seen;
  }
};

// Tells how many sessions were attempted when given the CreateSession id, whatever other requests
// arrived in between.
int countOf(const std::vector<ScriptedUaServer::Request>& requests, std::uint32_t typeId) {
  return static_cast<int>(
      std::count_if(requests.begin(), requests.end(), [typeId](const auto& r) { return r.typeId == typeId; }));
}

TEST(UaSession, ChannelIsRenewedAtThreeQuartersOfItsLifetime) {
  ScriptedUaServer server;
  server.revisedLifetimeMs = 400;
  auto client = OpcUaClient::create(server.endpoint(), quickSettings());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
  const auto connected = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.waitFor([&] { return server.openRequestTypes().size() >= 2; }, 2000ms));
  const auto renewed = std::chrono::steady_clock::now() - connected;
  // Request type 1 is Renew; entry 0 is the Issue that opened the channel.
  EXPECT_EQ(server.openRequestTypes()[1], 1);
  // Three quarters of 400 ms is 300 ms, but the measurement starts after the channel was opened
  // and so may come out shorter. The upper bound is the lifetime itself: a renewal later than that
  // would come after the token had expired.
  EXPECT_GT(renewed, 150ms);
  EXPECT_LT(renewed, 400ms);
  // Once the client has the answer, its requests carry the renewed token.
  EXPECT_TRUE(server.waitFor(
      [&] {
        readServerTime(*client);
        // The channel goes on renewing about every 300 ms during this wait, so the token is
        // compared with the server's newest one and not with a fixed 2. A read that crosses a
        // renewal may still carry the older token; the next poll sends another.
        const std::uint32_t token = server.requests().back().tokenId;
        return token >= 2u && token == server.newestToken();
      },
      2000ms));
  EXPECT_TRUE(client->isConnected());
  EXPECT_EQ(server.connections(), 1);
}

TEST(UaSession, ChannelLossesReconnect) {
  struct Case {
    std::string name;
    // arrange runs before the client exists, so its settings cover the first connect; provoke runs
    // once the session is up.
    std::function<void(ScriptedUaServer&)> arrange;
    std::function<void(ScriptedUaServer&, OpcUaClient&)> provoke;
  };
  const std::vector<Case> cases = {
      {"unanswered renewal",
       [](ScriptedUaServer& s) {
         s.revisedLifetimeMs = 400;
         // With a token of 400 ms and no answer to its renewal, the channel is lost without a
         // request from the test, which is why this case provokes nothing.
         s.answerRenewals = false;
       },
       [](ScriptedUaServer&, OpcUaClient&) {}},
      {"sequence gap", [](ScriptedUaServer&) {},
       [](ScriptedUaServer& s, OpcUaClient& c) {
         // The gap costs the whole connection, so the read waiting on it fails as well.
         s.skipSequenceNumber();
         EXPECT_THROW(readServerTime(c), QuibException);
       }},
      {"session fault",
       [](ScriptedUaServer& s) {
         // Shared, because the script's lambda is const and may be copied. The first read gets the
         // fault and later ones a good answer, so the second session survives.
         auto first = std::make_shared<bool>(true);
         s.script(ua::ReadRequest::ENCODING_ID, [first](const ScriptedUaServer::Request& r) {
           ua::ReadResponse ok;
           ok.responseHeader.requestHandle = r.header.requestHandle;
           return std::exchange(*first, false)
                      ? ScriptedUaServer::serviceFault(r.header.requestHandle, ua::status::BadSessionIdInvalid)
                      : ScriptedUaServer::message(ok);
         });
       },
       [](ScriptedUaServer&, OpcUaClient& c) {
         try {
           readServerTime(c);
           ADD_FAILURE() << "read";
         } catch (const QuibException& e) {
           // The read fails with the fault's own status name, not with a general connection error,
           // although the session is dropped too.
           EXPECT_STREQ(e.what(), "BadSessionIdInvalid");
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUaServer server;
    c.arrange(server);
    auto client = OpcUaClient::create(server.endpoint(), quickSettings());
    Transitions transitions(*client);
    ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
    c.provoke(server, *client);
    // Up, lost and up again make three entries; waiting for fewer could compare the list before
    // the reconnect.
    ASSERT_TRUE(server.waitFor([&] { return transitions.get().size() >= 3; }, 3000ms));
    EXPECT_EQ(transitions.get(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(server.connections(), 2);
    // A reconnect creates a new session rather than reactivating the old one, so two connections
    // mean two CreateSession requests.
    EXPECT_EQ(countOf(server.requests(), ua::CreateSessionRequest::ENCODING_ID), 2);
  }
}

TEST(UaSession, ResponsesAreAcceptedWithTokensOfTheChannelThatStillHold) {
  struct Case {
    std::string name;
    // In the order the tokens are issued. With {4000, 400} the renewals come at about 3000 and
    // 3300 ms, while token 1 still has some 700 ms left. With {1000} they come at about 750 and
    // 1500 ms, when token 1 has ended.
    std::vector<std::uint32_t> tokenLifetimesMs;
    bool readBeforeRenewals;    // else once the channel has been renewed twice
    std::uint32_t answerToken;  // 0: the token the read was sent with
    bool accepted;
  };
  const std::vector<Case> cases = {
      // The first token holds 4 s; the next ones are renewed every 300 ms.
      {"a token two renewals old within its lifetime", {4000, 400}, false, 1, true},
      // node-opcua answers a long call with the token it was sent with, after its lifetime.
      {"the request's token after its lifetime", {1000}, true, 0, true},
      {"another request's token after its lifetime", {1000}, false, 1, false},
      {"a token the channel never had", {1000}, false, 99, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUaServer server;
    server.tokenLifetimesMs = c.tokenLifetimesMs;
    // An empty answer sends nothing, which leaves the read pending until the test replies with the
    // token of its choice.
    server.script(ua::ReadRequest::ENCODING_ID, [](const ScriptedUaServer::Request&) {
      return std::vector<std::uint8_t>{};  // answered below
    });
    auto client = OpcUaClient::create(server.endpoint(), quickSettings());
    Transitions transitions(*client);
    ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
    // One Issue and two Renew requests make three.
    auto renewedTwice = [&] { return server.openRequestTypes().size() >= 3; };
    if (!c.readBeforeRenewals) {
      ASSERT_TRUE(server.waitFor(renewedTwice, 10000ms));
    }
    auto read = test::readServerTime(*client);
    // CreateSession, ActivateSession and the read; channel opens are counted apart, in
    // openRequestTypes().
    ASSERT_TRUE(server.waitFor([&] { return server.requests().size() == 3; }, 5000ms));  // the read arrived
    // Already true if the read was sent after the renewals. Otherwise this holds the answer back
    // until the request's own token has run out.
    ASSERT_TRUE(server.waitFor(renewedTwice, 10000ms));
    const ScriptedUaServer::Request request = server.requests().back();
    ua::ReadResponse response;
    response.responseHeader.requestHandle = request.header.requestHandle;
    server.reply(request, ScriptedUaServer::message(response), c.answerToken ? c.answerToken : request.tokenId);
    if (c.accepted) {
      EXPECT_NO_THROW(read.get());
      const std::vector<bool> seen = transitions.get();
      EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
      EXPECT_EQ(server.connections(), 1);
    } else {
      EXPECT_THROW(read.get(), QuibException);
      // A refused token drops the connection instead of just the message, so the client comes back
      // on a second one.
      EXPECT_TRUE(server.waitFor([&] { return server.connections() == 2 && client->isConnected(); }, 5000ms));
    }
  }
}

TEST(UaSession, AnonymousPolicyIsTakenFromTheFirstSuitableEndpoint) {
  // Modes are 1 None, 2 Sign and 3 SignAndEncrypt; token types are 0 anonymous and 1 user name.
  // The default profile is UA-TCP, the transport this client can use.
  auto endpoint = [](std::int32_t mode, const std::string& policy, std::vector<std::pair<std::string, int>> tokens,
                     const std::string& profile = "http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary") {
    ua::EndpointDescription e;
    e.securityMode = static_cast<ua::MessageSecurityMode>(mode);
    e.securityPolicyUri = policy;
    e.serverCertificate = std::string(3000, '\x42');
    e.server.applicationName.text = std::string("scripted");
    for (const auto& [id, type] : tokens) {
      ua::UserTokenPolicy p;
      p.policyId = id;
      p.tokenType = static_cast<ua::UserTokenType>(type);
      e.userIdentityTokens.push_back(p);
    }
    e.transportProfileUri = profile;
    return e;
  };
  const std::string none = ua::SECURITY_POLICY_NONE;
  const std::string basic = "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256";
  struct Case {
    std::string name;
    std::vector<ua::EndpointDescription> endpoints;
    std::string policy;  // empty: no session, the refusal instead
    std::string refusal;
  };
  const std::string https = "http://opcfoundation.org/UA-Profile/Transport/https-uabinary";
  // Left open at the parenthesis: the cases append what the server listed, with a repeated mode
  // named once (Sign, SignAndEncrypt, Sign gives "Sign, SignAndEncrypt").
  const std::string noNone = "BadSecurityModeRejected: no endpoint of security None over UA-TCP (";
  const std::string noAnonymous = "BadIdentityTokenInvalid: no anonymous endpoint of security None";
  // An endpoint must have security None, UA-TCP and an anonymous policy at once. In the "a-2" case
  // the first endpoint lacks anonymous, the second is encrypted, and the third wins over the
  // equally suitable fourth. A None endpoint without anonymous changes the refusal from the
  // security mode to the identity token, even if a signed endpoint offers anonymous.
  const std::vector<Case> cases = {
      {"None with anonymous", {endpoint(1, none, {{"anonymous", 0}})}, "anonymous", ""},
      {"only Sign", {endpoint(2, basic, {{"anonymous", 0}})}, "", noNone + "its endpoints: Sign)"},
      {"only Sign and SignAndEncrypt",
       {endpoint(2, basic, {{"anonymous", 0}}), endpoint(3, basic, {{"anonymous", 0}}),
        endpoint(2, basic, {{"user", 1}})},
       "",
       noNone + "its endpoints: Sign, SignAndEncrypt)"},
      {"None only over another transport",
       {endpoint(1, none, {{"https", 0}}, https)},
       "",
       noNone + "its endpoints: None over another transport)"},
      {"no endpoints", {}, "", noNone + "it lists no endpoints)"},
      {"None without anonymous", {endpoint(1, none, {{"user", 1}}), endpoint(2, basic, {{"a", 0}})}, "", noAnonymous},
      {"anonymous on the second None endpoint",
       {endpoint(1, none, {{"user", 1}}), endpoint(3, basic, {{"a-signed", 0}}),
        endpoint(1, none, {{"u", 1}, {"a-2", 0}}), endpoint(1, none, {{"a-3", 0}})},
       "a-2",
       ""},
      {"other transport skipped",
       {endpoint(1, none, {{"https", 0}}, https), endpoint(1, none, {{"tcp", 0}})},
       "tcp",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUaServer server;
    server.endpoints = c.endpoints;
    auto client = OpcUaClient::create(server.endpoint(), quickSettings());
    if (c.policy.empty()) {
      // A second session attempt: the first one chose no policy, and named why.
      ASSERT_TRUE(server.waitFor([&] { return countOf(server.requests(), ua::CreateSessionRequest::ENCODING_ID) >= 2; },
                                 5000ms));
      auto connected = client->asyncConnect();
      EXPECT_EQ(test::refusalOf(connected), c.refusal);
      // The client gives up after the CreateSession answer, so no activation with a guessed policy
      // reaches the server.
      EXPECT_TRUE(server.activatedPolicyIds().empty());
      EXPECT_FALSE(client->isConnected());
    } else {
      ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
      // Exactly one activation, with no other policy tried before it.
      EXPECT_EQ(server.activatedPolicyIds(), std::vector<std::string>{c.policy});
    }
  }
}

TEST(UaSession, AuthenticationTokenIsSentByteExact) {
  for (const char* tokenHex : test::tokenForms()) {
    SCOPED_TRACE(tokenHex);
    ScriptedUaServer server;
    server.nextAuthenticationToken = [tokenHex] { return test::hexBytes(tokenHex); };
    auto client = OpcUaClient::create(server.endpoint(), quickSettings());
    ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
    readServerTime(*client);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);  // CreateSession, ActivateSession, Read
    // The token is opaque to the client. Decoding it to a node id and writing that in its shortest
    // form could change the bytes, so the hex text is compared for both requests that follow
    // CreateSession.
    EXPECT_EQ(test::hexText(requests[1].header.authenticationToken.encoded), tokenHex);
    EXPECT_EQ(test::hexText(requests[2].header.authenticationToken.encoded), tokenHex);
  }
}

TEST(UaSession, ServiceFaultFailsItsRequestWithTheStatusName) {
  ScriptedUaServer server;
  server.script(ua::ReadRequest::ENCODING_ID, [](const ScriptedUaServer::Request& r) {
    return ScriptedUaServer::serviceFault(r.header.requestHandle, ua::status::BadInvalidArgument);
  });
  server.script(ua::WriteRequest::ENCODING_ID, [](const ScriptedUaServer::Request& r) {
    ua::CallResponse wrongType;
    // The handle matches the write, so the answer reaches its request and the wrong type alone
    // makes it fail.
    wrongType.responseHeader.requestHandle = r.header.requestHandle;
    return ScriptedUaServer::message(wrongType);
  });
  auto client = OpcUaClient::create(server.endpoint(), quickSettings());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
  try {
    readServerTime(*client);
    ADD_FAILURE() << "read";
  } catch (const QuibException& e) {
    EXPECT_STREQ(e.what(), "BadInvalidArgument");
  }
  // Its content does not matter, since the script answers a write without looking at it.
  ua::WriteValue value;
  try {
    client->writeAsync(&value, 1, std::chrono::steady_clock::now() + 3s, 3000).get();
    ADD_FAILURE() << "written";
  } catch (const QuibException& e) {
    EXPECT_STREQ(e.what(), "BadUnknownResponse");
  }
  // Neither failure touches the session, unlike BadSessionIdInvalid in ChannelLossesReconnect.
  EXPECT_TRUE(client->isConnected());
  EXPECT_EQ(server.connections(), 1);
}

}  // namespace
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
