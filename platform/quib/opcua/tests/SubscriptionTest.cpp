// Subscriptions with monitored items and the Publish loop against the node-opcua peer.
#include "OpcUaPeer.h"
#include "PeerNodes.h"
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

void writeNotification(util::OpcUaClient& client, const std::string& stream, std::int32_t type) {
  ASSERT_EQ(test::writeNotification(client, stream, type), (std::vector<ua::StatusCode>{0, 0}));
}

TEST(OpcUaSubscriptions, DataChangesNotifyUntilTheSubscriptionEndsAndSurviveAReconnection) {
  test::OpcUaPeer& peer = test::sharedPeer();
  auto client = util::OpcUaClient::create(peer.endpoint());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(30)), boost::future_status::ready);
  std::atomic<int> changes{0};
  auto subscription =
      std::make_unique<util::OpcUaSubscription>(client, test::notificationNodes(), 50.0, [&] { ++changes; });
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return subscription->isActive(); }, 10s));
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return changes > 0; }, 10s));  // the initial values

  int before = changes;
  writeNotification(*client, "first", 1);
  EXPECT_TRUE(vyx::test::WaitUntil([&] { return changes > before; }, 10s));

  peer.restart();
  ASSERT_TRUE(vyx::test::WaitUntil([&] { return client->isConnected() && subscription->isActive(); }, 60s));
  before = changes;
  writeNotification(*client, "after restart", 2);
  EXPECT_TRUE(vyx::test::WaitUntil([&] { return changes > before; }, 10s));

  subscription.reset();
  std::this_thread::sleep_for(300ms);
  before = changes;
  writeNotification(*client, "unsubscribed", 3);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(changes.load(), before);
}

}  // namespace
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
