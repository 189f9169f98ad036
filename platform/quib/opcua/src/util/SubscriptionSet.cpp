/*
 * Keeps the subscriptions of one connection in step with the server and turns Publish answers into
 * change callbacks. An entry goes from add or onSessionActivated through create, which makes the
 * subscription, to monitor, which adds its items. Once it is settled as active, topUpPublish keeps
 * Publish requests waiting at the server and onPublished handles their answers. Answers arrive
 * asynchronously, so handlers that need the set hold it weakly and do nothing once it is gone.
 * mutex_ guards the entries' session state, the acknowledgements and the Publish counters, and is
 * released before a request is submitted or a callback runs.
 */
#include "util/SubscriptionSet.h"

#include "util/ResponseCheck.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/SaturatingDeadline.h>
#include <quib/util/RateLimitedLog.h>

#include <boost/throw_exception.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavo {
namespace quib {
namespace util {

namespace ua = opcua::ua;
using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

namespace {

// Bounds the create, monitor and delete calls. Publish computes its own time, because the server
// holds that request until it has something to report.
constexpr std::int64_t SERVICE_TIME_MS = 10000;
// Aim for how long a subscription without changes may stay silent; keepAliveCount turns it into a
// number of publishing intervals.
constexpr double KEEP_ALIVE_PERIOD_MS = 10000;

// Leaves out the request header and encodes the remaining fields; the encoding id of the request
// type is handed to submit separately.
template <class Request>
Bytes bodyOf(const Request& request) {
  Bytes body;
  ua::Encoder encoder(body);
  ua::encodeFieldsAfterHeader(encoder, request);
  return body;
}

// The text of a failure, empty for none.
std::string failureText(const boost::exception_ptr& error) {
  if (!error) {
    return std::string();
  }
  try {
    boost::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  // Must not be empty, because the callers take an empty text for success.
  return "unknown failure";
}

std::string nodeList(const std::vector<ua::NodeId>& nodes) {
  std::string list;
  for (const ua::NodeId& node : nodes) {
    list += (list.empty() ? "" : ",") + node.toString();
  }
  return list;
}

// Compares the start of the message, so "BadTimeout" also matches a text that continues after the
// name. The error must not be null, since a null exception_ptr cannot be rethrown. Something
// thrown that is not a std::exception matches no name.
bool failedWith(const boost::exception_ptr& error, const std::string& name) {
  try {
    boost::rethrow_exception(error);
  } catch (const std::exception& e) {
    return std::string(e.what()).compare(0, name.size(), name) == 0;
  } catch (...) {
  }
  return false;
}

// The session ended before the answer: the next session makes the subscription again.
bool connectionLost(const boost::exception_ptr& error) { return error && failedWith(error, "BadConnectionClosed"); }

}  // namespace

// Rounds up and never returns less than 1: an interval of 1000 ms gives 10, 3000 ms gives 4 and
// 60000 ms gives 1. Intervals below 1 ms count as 1 ms, which avoids a division by zero and caps
// the result at 10000.
std::uint32_t SubscriptionSet::keepAliveCount(double intervalMs) const {
  return static_cast<std::uint32_t>(std::max(1.0, std::ceil(KEEP_ALIVE_PERIOD_MS / std::max(intervalMs, 1.0))));
}

void SubscriptionSet::add(const std::shared_ptr<Entry>& entry) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The entry is listed before the connection is checked. A session activated in between then
    // finds it in entries_, so it cannot be missed by both paths.
    entries_.push_back(entry);
  }
  auto client = client_.lock();
  if (!client || !client->isConnected()) {
    return;  // made once the session is active
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // This call and onSessionActivated can both reach the entry; the flag, changed under the lock,
    // lets the first one create it and stops a second subscription for the same entry.
    if (std::exchange(entry->requested, true)) {
      return;  // the session's activation made it
    }
  }
  create(entry);
}

// Either this call sees the id and deletes the subscription, or the answer to create arrives
// later, sees the removed flag and deletes it there. Both sides work under mutex_, so one of them
// has the id.
void SubscriptionSet::remove(const std::shared_ptr<Entry>& entry) {
  std::uint32_t serverId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entry->removed = true;
    serverId = entry->serverId;
    entries_.erase(std::remove(entries_.begin(), entries_.end(), entry), entries_.end());
  }
  if (serverId != 0) {
    deleteOnServer(serverId);
  }
}

void SubscriptionSet::onSessionActivated() {
  std::vector<std::shared_ptr<Entry>> all;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Requests and acknowledgements of the previous session mean nothing to the new one. The
    // target returns to 2 even if the last server session had lowered it to 1.
    outstanding_ = 0;
    target_ = 2;
    acknowledgements_.clear();
    for (const auto& e : entries_) {
      e->serverId = 0;
      // Set for all entries before the lock is released, so that an add running at the same time
      // leaves the creation to this call.
      e->requested = true;
      e->settled = false;
      e->refusal.reset();
      e->active = false;
    }
    // The copy lets create run without the lock and keeps an entry alive if it is removed
    // meanwhile.
    all = entries_;
  }
  for (const auto& e : all) {
    create(e);
  }
}

// Returns normally when the deadline passes without a refusal, so a return does not prove that the
// subscription exists; isActive tells that. It throws as well when just some of the nodes were
// refused and the others are being monitored.
void SubscriptionSet::awaitCreation(const std::shared_ptr<Entry>& entry,
                                    std::chrono::steady_clock::time_point deadline) {
  std::unique_lock<std::mutex> lock(mutex_);
  settled_.wait_until(lock, deadline, [&] { return entry->settled; });
  if (entry->refusal) {
    boost::throw_exception(QuibException(*entry->refusal));
  }
}

void SubscriptionSet::refuse(const std::shared_ptr<Entry>& entry, const std::string& what) {
  util::writeLog(log::Severity::Error, "OPC UA " + what);
  std::lock_guard<std::mutex> lock(mutex_);
  // Later refusals are logged but not kept, so with several bad nodes awaitCreation reports the
  // first.
  if (!entry->refusal) {
    entry->refusal = what;
  }
}

void SubscriptionSet::settle(const std::shared_ptr<Entry>& entry, bool active) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    entry->settled = true;
    entry->active = active;
  }
  // One condition variable serves the waiters of all entries, so all are woken and each checks its
  // own entry.
  settled_.notify_all();
}

// First of two steps: the answer supplies the server's id, which monitor needs. The entry is not
// settled as active here, since it has no items yet.
void SubscriptionSet::create(const std::shared_ptr<Entry>& entry) {
  auto client = client_.lock();
  if (!client) {
    return;
  }
  ua::CreateSubscriptionRequest request;
  request.requestedPublishingInterval = entry->intervalMs;
  request.requestedMaxKeepAliveCount = keepAliveCount(entry->intervalMs);
  // The protocol asks for a lifetime of at least three keep-alive counts. At 1000 ms that is 10
  // and 30 intervals, so the server drops the subscription after about 30 s without a Publish
  // request.
  request.requestedLifetimeCount = 3 * request.requestedMaxKeepAliveCount;
  // Zero means no limit on the notifications in one answer.
  request.maxNotificationsPerPublish = 0;
  request.publishingEnabled = true;
  std::weak_ptr<SubscriptionSet> weak = shared_from_this();
  client->submit(ua::CreateSubscriptionRequest::ENCODING_ID, bodyOf(request), deadlineAfter(SERVICE_TIME_MS),
                 SERVICE_TIME_MS, [weak, entry](SharedBytes bytes, boost::exception_ptr error) {
                   auto self = weak.lock();
                   if (!self) {
                     return;
                   }
                   ua::CreateSubscriptionResponse response;
                   std::string refused = failureText(error);
                   if (!error) {
                     try {
                       response = decodeResponse<ua::CreateSubscriptionResponse>(bytes);
                       if (ua::isBad(response.responseHeader.serviceResult)) {
                         refused = ua::statusCodeName(response.responseHeader.serviceResult);
                       }
                     } catch (const std::exception& e) {
                       refused = e.what();
                     }
                   }
                   if (!refused.empty()) {
                     // After a lost connection the entry stays unsettled, so awaitCreation goes on
                     // waiting and can still succeed with the next session.
                     if (!connectionLost(error)) {  // else made again with the next session
                       self->refuse(entry, "subscription of " + nodeList(entry->nodes) + " refused: " + refused);
                       self->settle(entry, false);
                     }
                     return;
                   }
                   bool removed;
                   {
                     std::lock_guard<std::mutex> lock(self->mutex_);
                     // Read in the same locked block that stores the id, so that a remove comes
                     // either before it, and is seen here, or after it, and finds the id.
                     removed = entry->removed;
                     entry->serverId = response.subscriptionId;
                     entry->revisedIntervalMs = response.revisedPublishingInterval;
                     entry->revisedKeepAliveCount = response.revisedMaxKeepAliveCount;
                   }
                   if (removed) {
                     self->deleteOnServer(response.subscriptionId);
                   } else {
                     self->monitor(entry);
                   }
                 });
}

void SubscriptionSet::monitor(const std::shared_ptr<Entry>& entry) {
  auto client = client_.lock();
  if (!client) {
    return;
  }
  ua::CreateMonitoredItemsRequest request;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    request.subscriptionId = entry->serverId;
  }
  for (std::size_t i = 0; i < entry->nodes.size(); ++i) {
    ua::MonitoredItemCreateRequest item;
    item.itemToMonitor.nodeId = entry->nodes[i];
    // The handle is the node's position in the entry. onPublished does not look at it, because
    // onChange is told that something changed, not which node.
    item.requestedParameters.clientHandle = static_cast<std::uint32_t>(i);
    item.requestedParameters.samplingInterval = entry->intervalMs;
    item.requestedParameters.filter = ua::toExtensionObject(ua::DataChangeFilter{});
    request.itemsToCreate.push_back(item);
  }
  std::weak_ptr<SubscriptionSet> weak = shared_from_this();
  client->submit(ua::CreateMonitoredItemsRequest::ENCODING_ID, bodyOf(request), deadlineAfter(SERVICE_TIME_MS),
                 SERVICE_TIME_MS, [weak, entry](SharedBytes bytes, boost::exception_ptr error) {
                   auto self = weak.lock();
                   if (!self || connectionLost(error)) {
                     return;
                   }
                   std::string refused = failureText(error);
                   ua::CreateMonitoredItemsResponse response;
                   if (!error) {
                     try {
                       response = decodeResponse<ua::CreateMonitoredItemsResponse>(bytes);
                       if (ua::isBad(response.responseHeader.serviceResult)) {
                         refused = ua::statusCodeName(response.responseHeader.serviceResult);
                       } else if (response.results.size() != entry->nodes.size()) {
                         refused = std::to_string(response.results.size()) + " results for " +
                                   std::to_string(entry->nodes.size()) + " items";
                       }
                     } catch (const std::exception& e) {
                       refused = e.what();
                     }
                   }
                   if (!refused.empty()) {
                     self->refuse(entry, "monitoring of " + nodeList(entry->nodes) + " refused: " + refused);
                     self->settle(entry, false);
                     return;
                   }
                   // One good item is enough to keep the subscription. With three nodes and one
                   // bad status, the refusal is recorded and the entry still becomes active.
                   bool anyItem = false;
                   for (std::size_t i = 0; i < response.results.size(); ++i) {
                     const ua::StatusCode status = response.results[i].statusCode;
                     if (ua::isBad(status)) {
                       self->refuse(entry, "monitoring of " + entry->nodes[i].toString() +
                                               " refused: " + ua::statusCodeName(status));
                     } else {
                       anyItem = true;
                     }
                   }
                   // Comes before topUpPublish, which sends nothing while no entry is active.
                   self->settle(entry, anyItem);
                   self->topUpPublish();
                 });
}

// The answer is ignored: nothing here waits for the deletion, and the local entry has already
// dropped the id or been removed.
void SubscriptionSet::deleteOnServer(std::uint32_t serverId) {
  auto client = client_.lock();
  if (!client) {
    return;
  }
  ua::DeleteSubscriptionsRequest request;
  request.subscriptionIds = {serverId};
  client->submit(ua::DeleteSubscriptionsRequest::ENCODING_ID, bodyOf(request), deadlineAfter(SERVICE_TIME_MS),
                 SERVICE_TIME_MS, [](SharedBytes, boost::exception_ptr) {});
}

// Sends until target_ requests are out, or none if no entry is active. Starting from zero with a
// target of 2, the loop sends two and returns on its third pass.
void SubscriptionSet::topUpPublish() {
  while (true) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      const bool any = std::any_of(entries_.begin(), entries_.end(), [](const auto& e) { return e->active.load(); });
      if (!any || outstanding_ >= target_) {
        return;
      }
      // The place is taken before the lock is released, so two threads topping up together cannot
      // both fill the same one.
      ++outstanding_;
    }
    sendPublish();
  }
}

// The caller must have counted this request in outstanding_ already; onPublished takes it off
// again.
void SubscriptionSet::sendPublish() {
  auto client = client_.lock();
  if (!client) {
    return;
  }
  ua::PublishRequest request;
  double longest = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Swapping empties the list, so that a parallel Publish does not send the same
    // acknowledgements again.
    request.subscriptionAcknowledgements.swap(acknowledgements_);
    for (const auto& e : entries_) {
      // The server answers at the latest with a keep-alive after its revised count of intervals.
      const double interval = e->revisedIntervalMs > 0 ? e->revisedIntervalMs : e->intervalMs;
      const std::uint32_t count = e->revisedKeepAliveCount > 0 ? e->revisedKeepAliveCount : keepAliveCount(interval);
      // The slowest subscription sets the time, with one interval to spare. A count of 10 at 1000
      // ms gives 11000 ms, and the 5000 ms added below make it 16000 ms.
      longest = std::max(longest, (count + 1) * interval);
    }
  }
  const auto replyTime = static_cast<std::int64_t>(longest) + 5000;
  std::weak_ptr<SubscriptionSet> weak = shared_from_this();
  client->submit(ua::PublishRequest::ENCODING_ID, bodyOf(request), deadlineAfter(replyTime), replyTime,
                 [weak](SharedBytes bytes, boost::exception_ptr error) {
                   if (auto self = weak.lock()) {
                     self->onPublished(bytes, error);
                   }
                 });
}

void SubscriptionSet::onPublished(const SharedBytes& bytes, boost::exception_ptr error) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Done for failures too; otherwise topUpPublish would believe the request is still out and
    // send no replacement.
    --outstanding_;
    if (error && failedWith(error, "BadTooManyPublishRequests")) {
      // Stays at one request until the next session, so that the top-up below does not run into
      // the same limit again.
      target_ = 1;
    }
  }
  if (error) {
    // Other failures end the Publish cycle here, except for BadNoSubscription, which first needs
    // new subscriptions.
    if (failedWith(error, "BadTimeout") || failedWith(error, "BadTooManyPublishRequests")) {
      topUpPublish();
    } else if (failedWith(error, "BadNoSubscription")) {
      recreateLost();
    }
    return;  // a lost connection: the next session starts again
  }
  ua::PublishResponse response;
  try {
    response = decodeResponse<ua::PublishResponse>(bytes);
  } catch (const std::exception&) {
    topUpPublish();
    return;
  }
  // Collected under the lock and run after it, because onChange may add or remove a subscription
  // and mutex_ cannot be locked twice by one thread.
  std::vector<std::function<void()>> changed;
  std::vector<std::shared_ptr<Entry>> recreate;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    recreationsWithoutPublish_ = 0;
    // May find nothing, for example when the subscription was removed while the answer was on its
    // way. The message is then acknowledged without a callback.
    auto entry = std::find_if(entries_.begin(), entries_.end(),
                              [&](const auto& e) { return e->serverId == response.subscriptionId; });
    for (const ua::ExtensionObject& data : response.notificationMessage.notificationData) {
      // Caught per notification, so one that cannot be decoded does not hide the others in the
      // message.
      try {
        if (data.typeId == ua::NodeId::numericId(0, ua::DataChangeNotification::ENCODING_ID)) {
          const auto change = ua::fromExtensionObject<ua::DataChangeNotification>(data);
          if (entry != entries_.end() && !change.monitoredItems.empty()) {
            // One call per notification, however many items it holds.
            changed.push_back((*entry)->onChange);
          }
        } else if (data.typeId == ua::NodeId::numericId(0, ua::StatusChangeNotification::ENCODING_ID)) {
          const auto status = ua::fromExtensionObject<ua::StatusChangeNotification>(data);
          if (entry != entries_.end() && ua::isBad(status.status)) {
            (*entry)->serverId = 0;
            (*entry)->active = false;
            recreate.push_back(*entry);
          }
        }
      } catch (const ua::UaError&) {
      }
    }
    // A message without notifications is a keep-alive and takes no acknowledgement.
    if (!response.notificationMessage.notificationData.empty()) {
      acknowledgements_.push_back({response.subscriptionId, response.notificationMessage.sequenceNumber});
    }
    if (response.moreNotifications) {
      // Takes back the place freed above, so the request sent for the rest of the data is counted
      // before topUpPublish looks.
      ++outstanding_;
      changed.push_back([this] { sendPublish(); });
    }
  }
  for (const auto& run : changed) {
    run();
  }
  for (const auto& e : recreate) {
    create(e);
  }
  topUpPublish();
}

// When two Publish requests fail together, the first answer clears the ids and the second normally
// finds nothing lost, so it does not count as another attempt.
void SubscriptionSet::recreateLost() {
  constexpr int MAX_RECREATIONS_WITHOUT_PUBLISH = 3;
  std::vector<std::shared_ptr<Entry>> lost;
  std::vector<std::uint32_t> serverIds;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& e : entries_) {
      if (e->serverId != 0) {
        serverIds.push_back(e->serverId);
        e->serverId = 0;
        e->active = false;
        lost.push_back(e);
      }
    }
    if (lost.empty()) {
      return;  // the last subscription was deleted while Publish requests were out
    }
    // The fourth loss in a row without an answered Publish gives up. The entries are inactive by
    // then, so topUpPublish stays quiet as well.
    if (++recreationsWithoutPublish_ > MAX_RECREATIONS_WITHOUT_PUBLISH) {
      util::writeLog(log::Severity::Error,
                     "OPC UA server keeps losing the subscriptions: they are made again with the next session");
      return;
    }
  }
  util::writeLog(log::Severity::Warn, "OPC UA server answered Publish with BadNoSubscription: making " +
                                          std::to_string(lost.size()) + " subscriptions again");
  for (std::uint32_t id : serverIds) {
    deleteOnServer(id);  // in case the server still has them
  }
  for (const auto& e : lost) {
    create(e);
  }
}

OpcUaSubscription::OpcUaSubscription(const std::shared_ptr<OpcUaClient>& client, std::vector<opcua::ua::NodeId> nodes,
                                     double intervalMs, std::function<void()> onChange)
    : set_(client->subscriptionSet()), entry_(std::make_shared<Entry>()) {
  // The entry is filled before add makes it visible to other threads; nodes, interval and callback
  // are later read without the lock and must not change after that.
  entry_->nodes = std::move(nodes);
  entry_->intervalMs = intervalMs;
  entry_->onChange = std::move(onChange);
  set_->add(entry_);
}

OpcUaSubscription::~OpcUaSubscription() { set_->remove(entry_); }

void OpcUaSubscription::awaitCreation(std::chrono::steady_clock::time_point deadline) const {
  set_->awaitCreation(entry_, deadline);
}

bool OpcUaSubscription::isActive() const {
  return entry_->active;  // read without the set's lock: a test's poll
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
