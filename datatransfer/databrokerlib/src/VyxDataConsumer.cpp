/*
 * Receives the data packets of one stream over a QUIB subscription, stores their samples in shared
 * memory and publishes a notification for each sample stored. Packets arrive in ReceiveDataEvent,
 * which hands new data to WriteSample and registration changes to notification_signal. WriteSample
 * ends in PublishNotification, which Notify also uses for events raised by the owner. The
 * subscription runs only between StartSubscription and StopSubscription or destruction.
 * Subscription handle, accessor, statistics, subscriber lists and notification sample each have
 * their own mutex, so a slow write does not block the bookkeeping.
 */
#include "vyx/VyxDataConsumer.h"

#include <algorithm>
#include <chrono>

#include "quib/LoadQuib.h"
#include "vyx/CaughtException.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"

namespace vyx {

namespace {
const int64_t MS_PER_SECOND = 1000;

double SecondsSinceEpoch() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
}  // namespace

// Creates the notifier but no data subscriber, so StartSubscription returns without doing anything
// on an object built this way.
VyxDataConsumer::VyxDataConsumer(const std::string& stream, int32_t latency, int32_t deadline, VyxLogger* vyx_logger)
    : VyxProducerConsumerBase(vyx_logger), data_stream_identifier(stream) {
  CreateNotifier(latency, deadline);
}

VyxDataConsumer::VyxDataConsumer(const std::string& stream, const std::string& subscription_uri, int32_t latency,
                                 int32_t deadline, VyxLogger* vyx_logger,
                                 const tavo::quib::QuibProperties& subscription_properties)
    : VyxProducerConsumerBase(vyx_logger), data_stream_identifier(stream) {
  CreateSubscriber(subscription_uri, latency, deadline, subscription_properties);
  CreateNotifier(latency, deadline);
}

// The subscription callback captures this, so deliveries must have ended before the members are
// destroyed.
VyxDataConsumer::~VyxDataConsumer() { StopSubscription(); }

void VyxDataConsumer::CreateSubscriber(const std::string& subscription_uri, int32_t latency, int32_t deadline,
                                       const tavo::quib::QuibProperties& properties) {
  const network::uri uri(subscription_uri);
  auto factory = tavo::quib::loadQuibForUri(uri, tavo::quib::QuibProperties());
  // The deadline is scaled by 1000, so 5 becomes 5000. MS_PER_SECOND is an int64_t, which makes
  // the product 64 bits wide and keeps large deadlines from overflowing.
  data_subscriber = factory->getQuib(uri)->getSubscriber<tavo::vyx::datatransfer::DataPacket>(
      uri, {tavo::quib::ps::qos::Latency(latency), tavo::quib::ps::qos::Deadline(deadline * MS_PER_SECOND)},
      properties);
  vyx_key_sample = data_subscriber->createDataEntity();
  vyx_key_sample->setData_stream_identifier(data_stream_identifier);
  vyx_data_packet = data_subscriber->createDataEntity();
  // Lets through created and updated entities that are alive and match the key sample, in which
  // only the stream identifier was set.
  filter = tavo::quib::ps::DataEventFilter<tavo::vyx::datatransfer::DataPacket>(
      vyx_key_sample, tavo::quib::ps::ALIVE, {tavo::quib::ps::CREATED, tavo::quib::ps::UPDATED});
}

void VyxDataConsumer::CreateNotifier(int32_t latency, int32_t deadline) {
  // The lambda is tried with a candidate port and reports by its result whether the notifier could
  // be opened there. The notifier itself is stored as a side effect.
  notification_port = OpenOnFreePort([&](int32_t port) {
    notifier = VyxPublisher::CreateNotifier(data_stream_identifier, port, latency, deadline, logger);
    return notifier != nullptr;
  });
  // The clone already carries the notifier's key, so PublishNotification only has to set the type
  // before sending. It needs the notifier and must therefore come after the port search.
  vyx_notification_sample = std::shared_ptr<tavo::vyx::datatransfer::NotificationSample>(notifier->getKey()->clone());
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "VyxDataConsumer: Notifier created.");
}

// Rebuilds the URI from the stream and the port that CreateNotifier stored, so the answer refers
// to this object's own notification topic.
std::optional<std::size_t> VyxDataConsumer::get_notification_subscription_count() const {
  return VyxPublisher::SubscriptionCount(VyxPublisher::NotificationUri(data_stream_identifier, notification_port));
}

void VyxDataConsumer::StartSubscription() {
  if (!data_subscriber) return;
  // Subscribing happens before the mutex is taken. A first packet may thus arrive before the
  // handle is stored, which is harmless because ReceiveDataEvent never uses the handle.
  auto started = data_subscriber->subscribeAsync(
      filter, [this](DataPacketSubscriber&, const DataPacketEvent& event) { ReceiveDataEvent(event); });
  std::lock_guard<std::mutex> lock(subscription_mutex);
  subscription = std::move(started);
}

void VyxDataConsumer::StopSubscription() {
  std::unique_ptr<tavo::quib::ps::Subscription> ending;
  {
    std::lock_guard<std::mutex> lock(subscription_mutex);
    // The handle is taken out under the lock but destroyed after it is released, so the wait for a
    // running delivery does not block others needing the mutex. A second call finds an empty
    // handle and returns without logging.
    ending = std::move(subscription);
  }
  if (!ending) return;
  ending.reset();  // waits for a delivery in progress
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Subscription stopped");
}

void VyxDataConsumer::ReceiveDataEvent(const DataPacketEvent& event) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_TRACE, "VyxDataConsumer: ReceiveDataEvent");
  if (!event.hasValidData()) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "VyxDataConsumer: event has no valid data!");
    return;
  }
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_TRACE, "VyxDataConsumer: getData");
  // Standard exceptions from reading the packet, from signal handlers or from the write are logged
  // here and do not reach the thread that delivers the event.
  try {
    const auto& packet = *event.getData();
    const auto type = packet.getNotification_type();
    // Registration changes are passed on with the stream identifier from the packet and touch
    // neither statistics nor shared memory. Types other than these two and NEW_DATA are ignored.
    if (type == tavo::vyx::datatransfer::PUB_REG || type == tavo::vyx::datatransfer::PUB_UNREG) {
      notification_signal(type, packet.getData_stream_identifier());
    } else if (type == tavo::vyx::datatransfer::NEW_DATA) {
      WriteSample(packet);
    }
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxDataConsumer: ReceiveDataEvent()");
  }
}

void VyxDataConsumer::WriteSample(const tavo::vyx::datatransfer::DataPacket& packet) {
  const VyxStatistics::TimePoint now = std::chrono::system_clock::now();
  {
    // Counting comes before the accessor check, so samples dropped for lack of shared memory are
    // included. The length counted is the one the packet declares, not the number of bytes stored.
    std::lock_guard<std::mutex> lock(statistics_mutex);
    CountSample(received, now, packet.getSample_length(), packet.getTimestamp());
  }
  std::shared_ptr<VyxMemoryAccessor> accessor;
  {
    std::lock_guard<std::mutex> lock(accessor_mutex);
    // The local copy keeps the accessor alive during the write even if set_memory_accessor
    // replaces it meanwhile, and the lock need not be held while copying.
    accessor = memory_accessor;
  }
  if (!accessor) {
    // The local segment is gone (deleted, or not made again after the publisher came back).
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "VyxDataConsumer: no shared memory, data sample dropped");
    return;
  }
  const auto sample = packet.getSample();
  const std::string& data = sample->getData()->getBlob();
  const std::string& meta_data = sample->getMeta_data()->getBlob();
  // The valid bytes: a sender may send the slot's whole data buffer.
  const int32_t data_length =
      static_cast<int32_t>(std::min(data.size(), static_cast<size_t>(std::max(packet.getSample_length(), 0))));
  // The data length is the smaller of blob size and declared length. A 4096-byte blob with length
  // 100 stores 100 bytes, a 100-byte blob with length 4096 also stores 100, and a negative length
  // stores none.
  const bool written = accessor->WriteData(packet.getWriter_index(), sample->getTopic_id(), sample->getSample_id(),
                                           reinterpret_cast<const uint8_t*>(data.data()), data_length,
                                           reinterpret_cast<const uint8_t*>(meta_data.data()),
                                           static_cast<int32_t>(meta_data.size()), packet.getTimestamp());
  // A sample that could not be written is not announced, so readers are not woken for data that is
  // not there.
  if (written) PublishNotification(tavo::vyx::datatransfer::NEW_DATA);
}

void VyxDataConsumer::Notify(NotificationType type) {
  switch (type) {
    case NEW_DATA:
      break;
    case PUB_REG:
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "VyxDataConsumer: publish PUB_REG notification");
      break;
    case PUB_UNREG:
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "VyxDataConsumer: publish PUB_UNREG notification");
      break;
    case SHM_DEL:
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "VyxDataConsumer: publish SHM_DEL notification");
      break;
    default:
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "VyxDataConsumer: unknown NotificationType received");
      return;
  }
  // The cast carries over the bare number, so both enums must give the same value to the same
  // type. Unknown values have already returned above.
  PublishNotification(static_cast<tavo::vyx::datatransfer::NotificationType>(type));
}

void VyxDataConsumer::PublishNotification(tavo::vyx::datatransfer::NotificationType type) {
  const double now = SecondsSinceEpoch();
  // One sample object serves all notifications. Setting the type and publishing stay under one
  // lock, or a concurrent call could change the type in between.
  std::lock_guard<std::mutex> lock(notifier_mutex);
  vyx_notification_sample->setNotification_type(type);
  notifier->publish(now, *vyx_notification_sample, NOTIFY_TIMEOUT);
}

void VyxDataConsumer::AddUuid(const std::string& uuid, SubscriberType type) {
  // For a local subscriber the current subscription count is kept as the state at joining. It is
  // read before the mutex is taken, so the query does not hold up other users of the maps.
  const Join join{type == LOCAL ? get_notification_subscription_count() : std::nullopt};
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  // Adding a known uuid again keeps its first type, because emplace does not overwrite, whereas a
  // local join entry is replaced by the newest.
  subscriber_map.emplace(uuid, type);
  if (type == LOCAL) joining[uuid] = join;
}

void VyxDataConsumer::RemoveUuid(const std::string& uuid) {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  subscriber_map.erase(uuid);
  joining.erase(uuid);
}

// Hands out a join once: the entry is erased, so a second call returns nullopt until AddUuid
// stores a new one.
std::optional<VyxDataConsumer::Join> VyxDataConsumer::TakeJoin(const std::string& uuid) {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  const auto it = joining.find(uuid);
  if (it == joining.end()) return std::nullopt;
  const Join join = it->second;
  joining.erase(it);
  return join;
}

int32_t VyxDataConsumer::get_number_of_subscribers() const {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  return static_cast<int32_t>(subscriber_map.size());
}

int32_t VyxDataConsumer::get_number_of_remote_subscribers() const {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  int32_t remote = 0;
  for (const auto& subscriber : subscriber_map) {
    if (subscriber.second == REMOTE) ++remote;
  }
  return remote;
}

std::map<std::string, SubscriberType> VyxDataConsumer::get_subscribers() const {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  return subscriber_map;
}

VyxStatistics VyxDataConsumer::get_statistics() const {
  std::lock_guard<std::mutex> lock(statistics_mutex);
  // Capacity and broker are filled in on the copy only; the running counters in received stay as
  // they are.
  VyxStatistics statistics = received;
  statistics.queue_capacity = number_of_samples;
  statistics.originating_broker = remote_broker_uri;
  return statistics;
}

// Clears the three totals only; whatever else CountSample keeps in received survives the reset.
void VyxDataConsumer::ResetStatistics() {
  std::lock_guard<std::mutex> lock(statistics_mutex);
  received.total_samples = 0;
  received.total_bytes = 0;
  received.total_latency = 0;
}

// Passing null makes WriteSample drop further samples, while a write already running finishes on
// the accessor it copied.
void VyxDataConsumer::set_memory_accessor(std::shared_ptr<VyxMemoryAccessor> accessor) {
  std::lock_guard<std::mutex> lock(accessor_mutex);
  memory_accessor = std::move(accessor);
}

}  // namespace vyx
