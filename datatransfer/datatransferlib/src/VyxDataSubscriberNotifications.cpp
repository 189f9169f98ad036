// Subscriber: the broker's notifications and the re-registration after a lost connection.
#include <chrono>
#include <memory>
#include <thread>

#include <quib/Quib.hpp>

#include "vyx/PeriodicThread.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"

namespace vyx {

namespace datatransfer = tavo::vyx::datatransfer;
namespace ps = tavo::quib::ps;

namespace {
// The notifying broker runs on this host and binds its topics to the address it serves on (or
// to every interface): the host of its URI, an IPv6 address in brackets; 127.0.0.1 for none.
std::string NotificationHost(const std::string& broker_uri) {
  std::string host;
  try {
    host = network::uri(broker_uri).host();
  } catch (const std::exception&) {
    // checked before registration; the default below
  }
  // A host that could not be parsed is still empty here, and "*" names every interface, which is
  // no address to connect to.
  if (host.empty() || host == "*") return "127.0.0.1";
  // The caller appends ":" and the port, so the colons of an IPv6 address need the brackets to
  // stay apart from it: ::1 becomes [::1].
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}
}  // namespace

// Prepares the endpoint and the filter that StartNotificationSubscription later hands to the
// notification thread, so it has to run before that. What loadQuibForUri throws reaches the
// caller, while a failure in creating the endpoint or the filter is only logged.
void VyxDataSubscriber::InitializeNotificationSubscriber(std::string stream_identifier, int32_t notification_port) {
  // Always ZeroMQ, at the broker's address.
  const std::string uri_text =
      "rux.ps://" + NotificationHost(broker_uri) + ":" + std::to_string(notification_port) + "/" + stream_identifier;
  Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: notification_uri: " + uri_text);
  const network::uri uri(uri_text);
  auto factory = tavo::quib::loadQuibForUri(uri, {});
  // The endpoint is replaced only while no notification thread uses it.
  EndNotificationThread();
  try {
    // Taken only after EndNotificationThread has returned, because that method locks the same
    // non-recursive mutex.
    std::lock_guard<std::mutex> lock(notification_mutex);
    notification_subscriber = factory->getQuib(uri)->getSubscriber<NotificationSample>(uri, ps::qos::QoS::DEFAULT, {});
    vyx_key_notification = notification_subscriber->createDataEntity();
    // The entity gets the stream identifier before it becomes the filter's instance, which narrows
    // the events to this one stream.
    vyx_key_notification->setData_stream_identifier(stream_identifier);
    filter.setInstance(vyx_key_notification);
    filter.setInstanceState(ps::ALIVE);
    filter.setInstanceEvents({ps::CREATED, ps::UPDATED});
    Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: NotificationSubscriber initialized");
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataSubscriber: InitializeNotificationSubscriber()");
  }
}

// Stops the thread directly instead of through EndNotificationThread, which would lock
// notification_mutex a second time and deadlock.
void VyxDataSubscriber::StartNotificationSubscription() {
  std::lock_guard<std::mutex> lock(notification_mutex);
  // At most one notification thread: a running one ends first.
  notification_thread->Stop();
  // The subscription lives on the notification thread, from its start to its end.
  auto subscription = std::make_shared<std::unique_ptr<ps::Subscription>>();
  PeriodicThread::Loop loop;
  loop.interval = [] { return std::chrono::milliseconds(THREAD_PAUSE_MS); };
  // There is no periodic work: notifications arrive through the callback given to subscribeAsync,
  // and the thread only keeps the subscription alive until it is stopped.
  loop.tick = [] {};
  // The filter is copied and the endpoint captured as a plain pointer, so the thread reads neither
  // member later. The pointer stays valid because InitializeNotificationSubscriber ends this
  // thread before it replaces the endpoint.
  loop.on_start = [this, subscription, endpoint = notification_subscriber.get(), subscription_filter = filter] {
    *subscription = Subscribe(endpoint, subscription_filter);
  };
  loop.on_end = [this, subscription] { EndSubscription(std::move(*subscription)); };
  notification_thread->Start(std::move(loop));
}

// May be called repeatedly; without a running thread it leaves just a debug message.
void VyxDataSubscriber::StopNotificationSubscription() {
  if (!EndNotificationThread()) {
    Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: NotificationSubscription already stopped");
  }
}

bool VyxDataSubscriber::EndNotificationThread() {
  std::lock_guard<std::mutex> lock(notification_mutex);
  // Read before Stop and under the same lock, so the result tells whether this call found a
  // running thread.
  const bool ran = notification_thread->Running();
  notification_thread->Stop();
  return ran;
}

// Returns null for a missing endpoint or a failed subscription. The thread then runs on without
// notifications, and EndSubscription copes with the null pointer. The callback holds this object's
// address, so the subscription has to end before the object does.
std::unique_ptr<ps::Subscription> VyxDataSubscriber::Subscribe(
    ps::Subscriber<NotificationSample>* endpoint, const ps::DataEventFilter<NotificationSample>& subscription_filter) {
  Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: Notification subscription started...");
  if (endpoint == nullptr) return nullptr;
  try {
    return endpoint->subscribeAsync(
        subscription_filter, [this](ps::Subscriber<NotificationSample>&, const ps::DataEvent<NotificationSample>& e) {
          NotificationEvent(e);
        });
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataSubscriber: Subscribe()");
  }
  return nullptr;
}

// Runs as the loop's on_end. It first polls until NotificationEvent has cleared event_active, then
// releases the subscription.
void VyxDataSubscriber::EndSubscription(std::unique_ptr<ps::Subscription> subscription) {
  const std::chrono::milliseconds pause(THREAD_PAUSE_MS);
  while (event_active) std::this_thread::sleep_for(pause);
  Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: Notification subscription stopped");
  subscription.reset();  // waits for a notification still being handled
}

// event_active is set for the whole handling, and EndSubscription waits for it without a time
// limit, so a return added in between has to clear it first. An event without valid data changes
// nothing else.
void VyxDataSubscriber::NotificationEvent(const ps::DataEvent<NotificationSample>& event) {
  event_active = true;
  if (event.hasValidData()) {
    switch (static_cast<int32_t>(event.getData()->getNotification_type())) {
      case datatransfer::NEW_DATA:
        Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: NEW_DATA notification received");
        memory_accessor->NewData();
        break;
      case datatransfer::PUB_REG:
        Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: PUB_REG notification received");
        // The publisher counts as back only if its shared memory could be opened; otherwise no
        // stream event is reported.
        if (ReopenShm()) ReportStreamEvent(StreamEvent::PUBLISHER_BACK);
        break;
      case datatransfer::PUB_UNREG:
        Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: PUB_UNREG notification received");
        // Only the flag is set and the memory stays open, unlike on SHM_DEL. ReopenShm clears the
        // flag when the publisher returns.
        memory_accessor->set_pub_unreg(true);
        ReportStreamEvent(StreamEvent::PUBLISHER_LEFT);
        break;
      case datatransfer::SHM_DEL: {
        Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: SHM_DEL notification received");
        // Reading stops first, so the range of unread samples is taken once the reader has been
        // told to stop, and before the memory is closed.
        memory_accessor->StopReading();
        const VyxMemoryAccessor::WrittenRange unread = memory_accessor->get_written_unread();
        // The range is half open: begin 5 and end 8 mean 3 unread samples, with writer indices 5
        // to 7. Equal bounds mean that nothing was left.
        if (unread.end > unread.begin) {
          Log(VyxLogger::VYX_WARN, "VyxDataSubscriber: Shared memory deleted before " +
                                       std::to_string(unread.end - unread.begin) +
                                       " written sample(s) were read (writer indices " + std::to_string(unread.begin) +
                                       " to " + std::to_string(unread.end - 1) + ")");
        }
        memory_accessor->CloseSharedMemory();
        ReportStreamEvent(StreamEvent::PUBLISHER_LEFT);
        break;
      }
      default:
        Log(VyxLogger::VYX_WARN, "VyxDataSubscriber: unknown NotificationType received");
        break;
    }
  }
  event_active = false;
}

// Any answer but 1 from OpenSharedMemory ends the attempt before the flag or the reading state is
// touched. StartReading comes last, so reading resumes only on populated pages and a reset
// accessor.
bool VyxDataSubscriber::ReopenShm() {
  if (memory_accessor->OpenSharedMemory() != 1) return false;
  memory_accessor->PopulatePages();
  memory_accessor->set_pub_unreg(false);
  memory_accessor->Reset();
  memory_accessor->StartReading();
  return true;
}

// Runs as a task on connection_thread. It leaves the registered flag alone, so HoldsRegistration
// can still be true at the reconnection and lead to Reregister.
void VyxDataSubscriber::OnConnectionLost() {
  Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: Broker connection aborted");
  StopHeartbeat();
  StopNotificationSubscription();
  ReportStreamEvent(StreamEvent::BROKER_LOST);
}

bool VyxDataSubscriber::HoldsRegistration() const { return registered && memory_accessor; }

// RenewRegistration calls this with registration_mutex held. Each attempt runs the whole sequence
// again under the same subscriber_uuid, and an exception counts as a failed attempt. ABANDONED is
// not logged as an error, since a later reconnection starts over.
VyxDataTransferLib::RetryEnd VyxDataSubscriber::Reregister() {
  Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: Reregister at Broker...");
  const RetryEnd end = RetryWhileConnected(NUM_RETRIES, [this] {
    try {
      const int32_t answer =
          client->RegisterSubscriber(subscriber_uuid, data_stream_identifier, remote_broker_uri, latency, deadline);
      if (answer != 1) {
        Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: Error reregistering Subscriber, try again...");
        return false;
      }
      heartbeat_interval = client->get_heartbeat_interval();
      // Also clears registration_lost, so that a later drop by the broker is acted on again. If a
      // following step fails, the next attempt replaces this heartbeat.
      StartHeartbeat(heartbeat_interval, subscriber_uuid);
      // The ring is reopened (reading from its newest sample) before notifications flow
      // again: a NEW_DATA of a sample written before that point would make the reader count
      // one sample more than was written and run ahead of the writer.
      memory_accessor->Reattach();
      if (FollowNotifications() != 1) return false;
      Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: proceeding");
      ReportStreamEvent(StreamEvent::BROKER_BACK);
      return true;
    } catch (const std::exception& e) {
      LogException(e.what(), "VyxDataSubscriber: Reregister()");
    }
    return false;
  });
  if (end == RetryEnd::EXHAUSTED) {
    Log(VyxLogger::VYX_ERROR,
        "VyxDataSubscriber: Reregistration failed. Please check the publisher and restart the "
        "subscriber.");
  }
  return end;
}

}  // namespace vyx
