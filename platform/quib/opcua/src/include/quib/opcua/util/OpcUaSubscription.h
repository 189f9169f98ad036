#ifndef QUIB_OPCUA_UTIL_OPCUA_SUBSCRIPTION_H
#define QUIB_OPCUA_UTIL_OPCUA_SUBSCRIPTION_H

#include <quib/opcua/ua/Types.h>
#include <quib/opcua/util/OpcUaClient.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

class SubscriptionSet;

// An OPC UA subscription monitoring the Value of `nodes` (one item per node, sampling and
// publishing at `intervalMs`, a notification for every new value or timestamp). `onChange`
// runs on the connection's completion thread after each data change of any node. Created at
// once when the session is active, and again after every reconnection; deleted on the server
// by the destructor.
class OpcUaSubscription {
 public:
  OpcUaSubscription(const std::shared_ptr<OpcUaClient>& client, std::vector<opcua::ua::NodeId> nodes, double intervalMs,
                    std::function<void()> onChange);
  ~OpcUaSubscription();
  OpcUaSubscription(const OpcUaSubscription&) = delete;
  OpcUaSubscription& operator=(const OpcUaSubscription&) = delete;

  // True once the server holds the subscription with its items (tests).
  bool isActive() const;
  // Waits until the server answered the subscription's creation or the deadline passed; throws
  // QuibException with what it refused ("subscription of <nodes> refused: <status>",
  // "monitoring of <node> refused: <status>"). Refusals are also logged; after a refusal the
  // subscription is tried again with the next session.
  void awaitCreation(std::chrono::steady_clock::time_point deadline) const;

  struct Entry;

 private:
  std::shared_ptr<SubscriptionSet> set_;
  std::shared_ptr<Entry> entry_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
