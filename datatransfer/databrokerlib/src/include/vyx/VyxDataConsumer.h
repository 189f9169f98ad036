#ifndef VYX_DATA_CONSUMER_H
#define VYX_DATA_CONSUMER_H

#include <boost/signals2/signal.hpp>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <string>

#include "quib/QuibProperties.h"
#include "quib/ps/DataEventFilter.h"
#include "quib/ps/Subscriber.h"
#include "vyx/VyxProducerConsumerBase.h"
#include "vyx/VyxPublisher.h"
#include "vyx/VyxStatistics.h"
#include "vyx/icd/datatransfer/DataPacket.h"
#include "vyx/icd/datatransfer/NotificationSample.h"
#include "vyx/icd/datatransfer/NotificationType.h"

namespace vyx {

class VyxMemoryAccessor;

// LOCAL: a subscriber program on this host (notification topic); REMOTE: a subscribing broker
// (data topic).
enum SubscriberType { LOCAL = 0, REMOTE = 1 };

// A stream's notification topic and subscriber list; for a stream received from another
// broker also the subscriber of that broker's data topic, which writes every received sample
// into the local segment. The service shares it between its threads: subscriber list,
// statistics, segment accessor and notifications lock their own state, the publishing URI is
// changed and read under the stream's lifecycle lock, the rest is set before it is shared.
// Received samples arrive on a framework thread.
class VyxDataConsumer : public VyxProducerConsumerBase {
 public:
  using signal_n = boost::signals2::signal<void(tavo::vyx::datatransfer::NotificationType, const std::string)>;
  using DataPacketSubscriber = tavo::quib::ps::Subscriber<tavo::vyx::datatransfer::DataPacket>;
  using DataPacketEvent = tavo::quib::ps::DataEvent<tavo::vyx::datatransfer::DataPacket>;

  // Notification topic only. Throws when no topic can be opened.
  VyxDataConsumer(const std::string& data_stream_identifier, int32_t latency, int32_t deadline, VyxLogger* vyx_logger);
  // Subscriber of `subscription_uri` (with the middleware's `subscription_properties`) first,
  // then the notification topic.
  VyxDataConsumer(const std::string& data_stream_identifier, const std::string& subscription_uri, int32_t latency,
                  int32_t deadline, VyxLogger* vyx_logger,
                  const tavo::quib::QuibProperties& subscription_properties = {});
  ~VyxDataConsumer() override;

  // Receives from the remote broker until StopSubscription: what reaches the subscriber from
  // now on is handled. Once per consumer.
  void StartSubscription();
  // Ends the subscription and waits until no received sample is being handled any more.
  // Not to be called from the handler of notification_signal. Idempotent.
  void StopSubscription();
  // Publishes the notification to the subscribers of this host.
  void Notify(NotificationType type) override;

  // A LOCAL subscriber's registration starts its join (again, for a known uuid).
  void AddUuid(const std::string& uuid, SubscriberType type);
  void RemoveUuid(const std::string& uuid);
  // A local subscriber joins from its registration until the registration that follows its
  // subscription to the notification topic. Recorded meanwhile: the subscriptions the topic
  // had at its registration (none when the middleware does not count them).
  struct Join {
    std::optional<std::size_t> subscriptions;
  };
  // The uuid's join, ended; none when it is not joining.
  std::optional<Join> TakeJoin(const std::string& uuid);
  int32_t get_number_of_subscribers() const;
  int32_t get_number_of_remote_subscribers() const;
  std::map<std::string, SubscriberType> get_subscribers() const;
  // Subscriptions that the notification topic has taken in so far; none when the middleware
  // does not count them.
  std::optional<std::size_t> get_notification_subscription_count() const;

  // Counters of the samples received from the remote broker.
  VyxStatistics get_statistics() const;
  void ResetStatistics();

  std::string get_remote_broker_uri() const { return remote_broker_uri; }
  int32_t get_notification_port() const { return notification_port; }
  std::string get_publishing_uri() const { return publishing_uri; }
  void set_remote_broker_uri(const std::string& uri) { remote_broker_uri = uri; }
  void set_number_of_samples(int32_t n) { number_of_samples = n; }
  // The local segment's accessor; null drops the received samples (no segment).
  void set_memory_accessor(std::shared_ptr<VyxMemoryAccessor> accessor);
  void set_notification_port(int32_t port) { notification_port = port; }
  void set_publishing_uri(const std::string& uri) { publishing_uri = uri; }

  // PUB_REG and PUB_UNREG notices received from the remote broker (no lock held).
  signal_n notification_signal;

  // Time-out of a notification (ms).
  static const int64_t NOTIFY_TIMEOUT = 3000;

 private:
  void CreateSubscriber(const std::string& subscription_uri, int32_t latency, int32_t deadline,
                        const tavo::quib::QuibProperties& properties);
  void CreateNotifier(int32_t latency, int32_t deadline);
  void ReceiveDataEvent(const DataPacketEvent& event);
  void WriteSample(const tavo::vyx::datatransfer::DataPacket& packet);
  void PublishNotification(tavo::vyx::datatransfer::NotificationType type);

  std::shared_ptr<VyxMemoryAccessor> memory_accessor;
  std::mutex accessor_mutex;
  std::string data_stream_identifier;
  int32_t number_of_samples = 0;
  int32_t notification_port = 0;
  std::string publishing_uri;
  VyxStatistics received;  // last_received and the three totals
  std::unique_ptr<DataPacketSubscriber> data_subscriber;
  tavo::quib::ps::DataEventFilter<tavo::vyx::datatransfer::DataPacket> filter;
  std::shared_ptr<tavo::vyx::datatransfer::DataPacket> vyx_key_sample;
  std::shared_ptr<tavo::vyx::datatransfer::DataPacket> vyx_data_packet;
  std::string remote_broker_uri;
  mutable std::mutex subscriber_mutex;
  mutable std::mutex statistics_mutex;
  std::map<std::string, SubscriberType> subscriber_map;
  std::map<std::string, Join> joining;  // under subscriber_mutex
  std::mutex subscription_mutex;        // guards subscription
  std::unique_ptr<tavo::quib::ps::Subscription> subscription;
  std::mutex notifier_mutex;  // vyx_notification_sample is shared by Notify and the receiver
  std::unique_ptr<VyxPublisher::NotificationPublisher> notifier;
  std::shared_ptr<tavo::vyx::datatransfer::NotificationSample> vyx_notification_sample;
};

}  // namespace vyx

#endif
