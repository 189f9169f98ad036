#ifndef VYX_DATA_SUBSCRIBER_H
#define VYX_DATA_SUBSCRIBER_H

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include <quib/ps/DataEventFilter.h>
#include <quib/ps/Subscriber.h>

#include "vyx/VyxDataTransferLib.h"
#include "vyx/StreamEvent.h"
#include "vyx/VyxStatistics.h"
#include "vyx/icd/datatransfer/NotificationSample.h"

namespace vyx {

class VyxMemoryAccessor;
class VyxMissedSamples;
class VyxStatisticsClient;

// Subscribing side of the data-transfer library: registers at the broker of its host (through
// it at a remote broker), reads the stream's ring with a reader thread and follows the broker's
// notifications. Registers again by itself after a lost broker connection, and when the broker
// answers its heartbeat that it dropped the subscriber.
//
// Joining a stream: the notification subscription takes a moment to reach the broker, and what
// the broker announces meanwhile does not arrive. The subscriber registers a second time once
// it has subscribed, which the broker answers when the subscription is in place; then the
// samples written so far count as announced, and a publisher that has left meanwhile as gone.
//
// Calling order: SetQoS, RegisterSubscriber (go on only after 1), connect with a slot that
// calls ReadData, ... disconnect, UnregisterSubscriber, destruction. UnregisterSubscriber never
// from the slot (it waits for the reader thread, which runs the slot).
class VyxDataSubscriber : public VyxDataTransferLib {
 public:
  using slot_type = boost::signals2::signal<void()>::slot_type;
  using stream_event_slot_type = boost::signals2::signal<void(StreamEvent)>::slot_type;
  using NotificationSample = tavo::vyx::datatransfer::NotificationSample;

  explicit VyxDataSubscriber(VyxLogger* vyx_logger);
  explicit VyxDataSubscriber(const log4cplus::Logger& log4cplus_logger);
  // Stops the heartbeat, the notifications and the reader and closes the ring; does not
  // unregister at the broker.
  ~VyxDataSubscriber() override;

  // 1 when registered, reading and subscribed; -1, or the broker's negative answer, otherwise.
  // A remote_uri that reaches the broker at uri itself is refused before the broker is asked.
  int RegisterSubscriber(std::string uri, std::string dsi, std::string remote_uri, int32_t interval) override;
  // Why the last RegisterSubscriber failed, in a few words; empty after a success.
  const std::string& get_RegistrationFailure() const { return registration_failure; }
  // Ends a RegisterSubscriber that runs on another thread soon, and every later one at once: it
  // returns -1, its failure "cancelled". Closes the broker connection: for a subscriber that is
  // not registered yet, which is then unregistered and destroyed. Thread-safe.
  void CancelRegistration();
  // Connects a listener to the stream's events after the registration (publisher left or back,
  // broker connection lost or back); it runs on the notification or the connection thread.
  boost::signals2::connection connectStreamEvents(const stream_event_slot_type& listener);
  // Connects a slot to the data-available signal of the reader (runs on the reader thread,
  // once per queued sample). Before a successful registration: an empty connection.
  boost::signals2::connection connect(const slot_type& event_listener);
  // The oldest queued sample (owned by the caller), or null. Samples of the publisher that were
  // not read (dropped between brokers, or overwritten before they were read) are logged as
  // missed, by number: a warning per gap in the publisher's count, at most one in 10 s.
  DataSample* ReadData() override;
  // The oldest queued sample copied into `sample`, which is reused: a program that reads into
  // the same sample again takes no fresh pages (a copy into fresh pages of a large sample
  // costs several times the copy itself). True when `sample` holds it; false where ReadData
  // gives null, the contents of `sample` then unspecified.
  bool ReadDataInto(DataSample* sample);
  // The broker's statistics of the stream; the zeroed record while not connected or on error.
  VyxStatistics get_statistics();
  void StartNotificationSubscription();
  void StopNotificationSubscription();
  // Always 1.
  int UnregisterSubscriber() override;

 protected:
  void LoadDefaults();
  void ReadIni();
  void OnConnectionLost() override;
  bool HoldsRegistration() const override;
  RetryEnd Reregister() override;
  std::string Name() const override { return "VyxDataSubscriber"; }
  // Called when the subscriber, registered and reading, is about to subscribe to the stream's
  // notifications (at each registration); does nothing.
  virtual void BeforeNotificationSubscription() {}

  int32_t max_age_data_sample;

 private:
  // Defaults, then "datatransferlib.ini" (both constructors).
  void Configure();
  void Init();
  void PrintConfigValues();
  bool CheckPath();
  // Whether the stream's publisher is registered (at the remote broker for a remote stream).
  bool PublisherExists();
  int CheckPublisher();
  int CreateAccessor();
  // Subscribes to the stream's notifications, registers again (answered once the broker's
  // topic has the subscription) and catches up with what the broker announced before the
  // subscription was in place. The broker's answer: 1, or its refusal (logged).
  int32_t FollowNotifications();
  void InitializeNotificationSubscriber(std::string stream_identifier, int32_t notification_port);
  // On the notification thread: opens the subscription (null when it cannot), and at the
  // thread's end waits for a notification being handled and closes it.
  std::unique_ptr<tavo::quib::ps::Subscription> Subscribe(
      tavo::quib::ps::Subscriber<NotificationSample>* endpoint,
      const tavo::quib::ps::DataEventFilter<NotificationSample>& subscription_filter);
  void EndSubscription(std::unique_ptr<tavo::quib::ps::Subscription> subscription);
  void NotificationEvent(const tavo::quib::ps::DataEvent<NotificationSample>& event);
  // True when the ring is open and read again.
  bool ReopenShm();
  // Keeps the reason ("cancelled" after CancelRegistration) and returns result.
  int RegistrationFailed(int result, const std::string& reason);
  void ReportStreamEvent(StreamEvent event);
  void LogSubscriberParameter();
  // Logs the reason of the broker's refusal `result`; returns it (empty for none).
  std::string PrintErrorMessage(int result);
  // Ends the notification thread; false when none ran.
  bool EndNotificationThread();
  // Follows the publisher's count of the samples read, logging the missed ones.
  void FollowWriterIndex(int64_t writer_index);
  void LogUnreportedMissedSamples();
  // Stops every thread of the object that reaches the broker or the ring.
  void StopThreads();
  // The same but the connection handling: notifications, reader and heartbeat.
  void StopReadingThreads();

  std::string registration_failure;
  boost::signals2::signal<void(StreamEvent)> stream_event_signal;
  std::unique_ptr<VyxStatisticsClient> statistics_client;
  std::unique_ptr<VyxMemoryAccessor> memory_accessor;
  std::string shm_id;
  std::string data_stream_identifier;
  std::string subscriber_uuid;
  std::string broker_uri;
  std::string remote_broker_uri;
  int32_t reading_interval;
  std::atomic<bool> event_active;
  std::unique_ptr<tavo::quib::ps::Subscriber<NotificationSample>> notification_subscriber;
  std::shared_ptr<NotificationSample> vyx_key_notification;
  tavo::quib::ps::DataEventFilter<NotificationSample> filter;
  const int32_t NUM_RETRIES = 10;

  // The broker holds this subscriber's registration (answer 1, not yet unregistered).
  std::atomic<bool> registered;
  std::mutex notification_mutex;  // endpoint, filter and the notification thread
  std::unique_ptr<PeriodicThread> notification_thread;
  std::mutex statistics_mutex;  // statistics_client
  std::mutex missed_samples_mutex;
  std::unique_ptr<VyxMissedSamples> missed_samples;  // of the current registration
};

}  // namespace vyx

#endif
