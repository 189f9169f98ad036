// Subscriptions with monitored items and the Publish loop against the node-opcua peer and the
// scripted server.
#include "OpcUaPeer.h"
#include "PeerNodes.h"
#include "QuibLogLines.h"
#include "ScriptedUaServer.h"
#include "ua/Services.h"

#include <quib/opcua/util/OpcUaClient.h>
#include <quib/opcua/util/OpcUaSubscription.h>

#include <vyx/testsupport/WaitUntil.h>

#include <gtest/gtest.h>

#include <atomic>

namespace tavo {
namespace quib {
namespace opcua {
namespace {

using namespace std::chrono_literals;

// Both writes must return status 0, which is Good. ASSERT_EQ returns from this helper alone, so
// after a refused write the calling test still goes on to its wait for a change.
void writeNotification(util::OpcUaClient& client, const std::string& stream, std::int32_t type) {
  ASSERT_EQ(test::writeNotification(client, stream, type), (std::vector<ua::StatusCode>{0, 0}));
}

TEST(OpcUaSubscriptions, DataChangesNotifyUntilTheSubscriptionEndsAndSurviveAReconnection) {
  test::OpcUaPeer& peer = test::sharedPeer();
  auto client = util::OpcUaClient::create(peer.endpoint());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(30)), boost::future_status::ready);
  // Declared before the subscription whose callback refers to it, so it is destroyed later than
  // the callback; atomic because the test thread polls it while notifications may be counted.
  std::atomic<int> changes{0};
  auto subscription =
      std::make_unique<util::OpcUaSubscription>(client, test::notificationNodes(), 50.0, [&] { ++changes; });
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return subscription->isActive(); }, 10s));
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return changes > 0; }, 10s));  // the initial values

  int before = changes;
  writeNotification(*client, "first", 1);
  EXPECT_TRUE(vyx::test::WaitUntil([&] { return changes > before; }, 10s));

  peer.restart();
  // The same subscription object has to become active again by itself; the test neither rebuilds
  // it nor reconnects the client.
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return client->isConnected() && subscription->isActive(); }, 60s));
  before = changes;
  writeNotification(*client, "after restart", 2);
  EXPECT_TRUE(vyx::test::WaitUntil([&] { return changes > before; }, 10s));

  // A second subscription of the nodes sees the change that the ended one must not.
  std::atomic<int> witnessed{0};
  util::OpcUaSubscription witness(client, test::notificationNodes(), 50.0, [&] { ++witnessed; });
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return witness.isActive() && witnessed > 0; }, 10s));
  // The baseline is read after the subscription is destroyed, so a notification that arrives
  // during the teardown is not mistaken for one that came too late.
  subscription.reset();
  before = changes;
  const int witnessedBefore = witnessed;
  writeNotification(*client, "unsubscribed", 3);
  // The witness seeing the write proves that it was published; without this wait the unchanged
  // count could merely mean that the check ran too early.
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return witnessed > witnessedBefore; }, 10s));
  EXPECT_EQ(changes.load(), before);
}

// A scripted server that holds subscriptions: CreateSubscription revises the publishing
// interval to 5 s and the keep-alive count to 10, items are created, Publish is answered by
// `publish` (no answer when it returns nothing).
struct SubscribingServer {
  test::ScriptedUaServer server;
  std::atomic<std::uint32_t> subscriptions{0};

  // The CreateSubscription answer captures this, so the object must stay where it was built; the
  // atomic member already rules out copying and moving.
  explicit SubscribingServer(test::ScriptedUaServer::Answer publish) {
    server.script(ua::CreateSubscriptionRequest::ENCODING_ID, [this](const test::ScriptedUaServer::Request& r) {
      ua::CreateSubscriptionResponse response;
      response.responseHeader.requestHandle = r.header.requestHandle;
      // Ids count up from 1, so the counter is both the number of subscriptions made and the id of
      // the newest.
      response.subscriptionId = ++subscriptions;
      response.revisedPublishingInterval = 5000;
      response.revisedMaxKeepAliveCount = 10;
      response.revisedLifetimeCount = 30;
      return test::ScriptedUaServer::message(response);
    });
    server.script(ua::CreateMonitoredItemsRequest::ENCODING_ID, [](const test::ScriptedUaServer::Request& r) {
      ua::CreateMonitoredItemsResponse response;
      response.responseHeader.requestHandle = r.header.requestHandle;
      response.results.resize(test::notificationNodes().size());
      return test::ScriptedUaServer::message(response);
    });
    server.script(ua::PublishRequest::ENCODING_ID, std::move(publish));
  }
  // Returns copies in the order of server.requests(); empty when no request of that type has been
  // recorded, so callers wait before they index the result.
  std::vector<test::ScriptedUaServer::Request> requestsOf(std::uint32_t typeId) const {
    std::vector<test::ScriptedUaServer::Request> of;
    for (const auto& r : server.requests()) {
      if (r.typeId == typeId) {
        of.push_back(r);
      }
    }
    return of;
  }
};

// Publish stays unanswered here, as only its timeout hint matters. From the revised values it is
// 11 x 5000 + 5000 = 60000 ms; the requested 50 ms would give 11 x 50 + 5000 = 5550 ms.
TEST(OpcUaSubscriptions, PublishWaitsForTheRevisedKeepAlive) {
  SubscribingServer scripted([](const test::ScriptedUaServer::Request&) { return std::vector<std::uint8_t>{}; });
  auto client = util::OpcUaClient::create(scripted.server.endpoint());
  util::OpcUaSubscription subscription(client, test::notificationNodes(), 50.0, [] {});
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return !scripted.requestsOf(ua::PublishRequest::ENCODING_ID).empty(); }));
  // (10 keep-alives + 1) x 5 s, and 5 s more, not what 50 ms would give.
  EXPECT_GE(scripted.requestsOf(ua::PublishRequest::ENCODING_ID)[0].header.timeoutHint, 60000u);
}

TEST(OpcUaSubscriptions, SubscriptionIsMadeAgainWhenTheServerHasLostIt) {
  struct Case {
    std::string name;
    // Compared with the running count of Publish requests: with 1 the first is faulted and the
    // second is left pending, with 1000 each of the first thousand is faulted.
    int lostPublishes;  // answered BadNoSubscription, the others not at all
    // Includes the first subscription, so 2 stands for one remake and 4 for three remakes before
    // the client stops.
    std::uint32_t subscriptionsMade;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"lost once", 1, 2, "answered Publish with BadNoSubscription: making 1 subscriptions again"},
      {"lost each time", 1000, 4, "keeps losing the subscriptions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::QuibLogLines log;
    std::atomic<int> publishes{0};
    SubscribingServer scripted([&](const test::ScriptedUaServer::Request& r) {
      return ++publishes <= c.lostPublishes
                 ? test::ScriptedUaServer::serviceFault(r.header.requestHandle, ua::status::BadNoSubscription)
                 : std::vector<std::uint8_t>{};
    });
    auto client = util::OpcUaClient::create(scripted.server.endpoint());
    util::OpcUaSubscription subscription(client, test::notificationNodes(), 50.0, [] {});
    ASSERT_TRUE(log.waitFor(c.logged)) << log.dump();
    ASSERT_TRUE(vyx::test::WaitUntil([&] { return scripted.subscriptions == c.subscriptionsMade; }));
    // Publish requests for the new subscription.
    EXPECT_TRUE(vyx::test::WaitUntil([&] { return publishes >= 3; }));
    // Checked again after more Publish requests, since the wait above passes the moment the count
    // is reached and would miss one subscription too many.
    EXPECT_EQ(scripted.subscriptions, c.subscriptionsMade);
  }
}

}  // namespace
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
