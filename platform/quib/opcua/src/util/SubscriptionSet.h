#ifndef QUIB_OPCUA_UTIL_SUBSCRIPTION_SET_H
#define QUIB_OPCUA_UTIL_SUBSCRIPTION_SET_H

#include <quib/opcua/util/OpcUaClient.h>
#include <quib/opcua/util/OpcUaSubscription.h>

#include "ua/Services.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>
#include <string>
#include <mutex>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

struct OpcUaSubscription::Entry {
  std::vector<opcua::ua::NodeId> nodes;
  double intervalMs = 1000;
  std::function<void()> onChange;
  // Guarded by the set's mutex; reset for each session.
  std::uint32_t serverId = 0;
  bool requested = false;              // its creation was submitted in this session
  bool settled = false;                // the server answered its creation
  std::optional<std::string> refusal;  // what the server refused, with the status name
  double revisedIntervalMs = 0;        // as the server revised them
  std::uint32_t revisedKeepAliveCount = 0;
  std::atomic<bool> active{false};  // exists on the server with at least one item
  bool removed = false;
};

// The subscriptions of one connection: creates them (again after each activation of a session)
// and keeps two Publish requests outstanding while one exists, acknowledging the notification
// messages received since the previous Publish.
class SubscriptionSet : public std::enable_shared_from_this<SubscriptionSet> {
 public:
  using Entry = OpcUaSubscription::Entry;

  explicit SubscriptionSet(std::weak_ptr<OpcUaClient> client) : client_(std::move(client)) {}

  void add(const std::shared_ptr<Entry>& entry);
  void remove(const std::shared_ptr<Entry>& entry);
  // After each session activation (connection thread): every subscription is made anew.
  void onSessionActivated();
  // Waits until the server answered the entry's creation or the deadline passed; throws
  // QuibException with what the server refused.
  void awaitCreation(const std::shared_ptr<Entry>& entry, std::chrono::steady_clock::time_point deadline);

 private:
  void create(const std::shared_ptr<Entry>& entry);
  void monitor(const std::shared_ptr<Entry>& entry);
  // Logs a refusal; the first one of an entry is what its creation reports.
  void refuse(const std::shared_ptr<Entry>& entry, const std::string& what);
  void settle(const std::shared_ptr<Entry>& entry, bool active);
  void deleteOnServer(std::uint32_t serverId);
  void topUpPublish();
  void sendPublish();
  // The server has none of the session's subscriptions: they are made again (a few times
  // without a Publish answered in between, then not before the next session).
  void recreateLost();
  void onPublished(const std::shared_ptr<const std::vector<std::uint8_t>>& response, boost::exception_ptr error);
  std::uint32_t keepAliveCount(double intervalMs) const;

  std::weak_ptr<OpcUaClient> client_;
  std::mutex mutex_;
  std::condition_variable settled_;
  std::vector<std::shared_ptr<Entry>> entries_;
  std::vector<opcua::ua::SubscriptionAcknowledgement> acknowledgements_;
  int outstanding_ = 0;
  int target_ = 2;
  int recreationsWithoutPublish_ = 0;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
