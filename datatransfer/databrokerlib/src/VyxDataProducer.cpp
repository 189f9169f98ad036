/*
 * Publishes the samples and registration notices of one data stream on a QUIB topic. The
 * constructor opens the topic, on a given URI if possible and otherwise on a free port, and then
 * clones the publisher's key into a packet. Publish and Notify both fill and send that one packet,
 * which packet_mutex protects. An object built from a logger alone opens no topic;
 * is_placeholder() makes its calls return without sending.
 */
#include "vyx/VyxDataProducer.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "vyx/VyxConstants.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {
const int GIVEN_URI_ATTEMPTS = 10;
const auto GIVEN_URI_PAUSE = std::chrono::milliseconds(200);

std::string DataTopicUri(int32_t port, const std::string& data_stream_identifier) {
  return "rux.ps://*:" + std::to_string(port) + "/" + data_stream_identifier;
}

double SecondsSinceEpoch() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

double WholeMillisecondsSinceEpoch() {
  return static_cast<double>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}
}  // namespace

VyxDataProducer::VyxDataProducer(const std::string& data_stream_identifier, int32_t latency, int32_t deadline,
                                 const std::string& uri, VyxLogger* vyx_logger,
                                 const tavo::quib::QuibProperties& topic_properties)
    : VyxProducerConsumerBase(vyx_logger) {
  bool opened = false;
  if (!uri.empty()) {
    // Subscribing brokers are subscribed to this URI: the port of a topic just closed may take
    // a moment to be free again.
    for (int attempt = 0; attempt < GIVEN_URI_ATTEMPTS && !opened; ++attempt) {
      // The pause falls between attempts only, so ten failures cost nine pauses, 1.8 seconds in
      // all, besides the attempts themselves. The constructor blocks for that time.
      if (attempt > 0) std::this_thread::sleep_for(GIVEN_URI_PAUSE);
      opened = OpenTopic(data_stream_identifier, uri, latency, deadline, topic_properties);
    }
    if (!opened) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                               "DataProducer: " + uri + " not available, choosing another port");
    }
  }
  // Reached without a given URI as well as after the attempts on it failed. In the second case the
  // topic ends up on a different URI, which publishing_uri then holds.
  if (!opened) {
    OpenOnFreePort([&](int32_t port) {
      return OpenTopic(data_stream_identifier, DataTopicUri(port, data_stream_identifier), latency, deadline,
                       topic_properties);
    });
  }
  // A value of the binding, keyed by the stream.
  vyx_data_packet = std::shared_ptr<tavo::vyx::datatransfer::DataPacket>(data_publisher->getKey()->clone());
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "DataProducer: Data Publisher created");
}

VyxDataProducer::VyxDataProducer(VyxLogger* vyx_logger) : VyxProducerConsumerBase(vyx_logger) {}

VyxDataProducer::~VyxDataProducer() = default;

bool VyxDataProducer::OpenTopic(const std::string& data_stream_identifier, const std::string& uri, int32_t latency,
                                int32_t deadline, const tavo::quib::QuibProperties& topic_properties) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "DataProducer: Publishing uri: " + uri);
  data_publisher =
      VyxPublisher::CreatePublisher(data_stream_identifier, uri, latency, deadline, topic_properties, logger);
  // Recorded only on success, so publishing_uri never names a topic that failed to open and
  // get_subscription_count can rely on it.
  if (data_publisher) publishing_uri = uri;
  return data_publisher != nullptr;
}

std::optional<std::size_t> VyxDataProducer::get_subscription_count() const {
  // An empty result means there is no topic to ask about, which differs from a topic with zero
  // subscriptions.
  if (is_placeholder()) return std::nullopt;
  return VyxPublisher::SubscriptionCount(publishing_uri);
}

void VyxDataProducer::Publish(const DataPacket& packet) {
  if (is_placeholder()) return;
  // Held from the first setter until the packet is sent, since Notify changes the same packet.
  std::lock_guard<std::mutex> lock(packet_mutex);
  // Set on every call because an earlier Notify may have left PUB_REG or PUB_UNREG in the packet.
  vyx_data_packet->setNotification_type(tavo::vyx::datatransfer::NEW_DATA);
  vyx_data_packet->setSample_length(packet.sample_length);
  vyx_data_packet->setWriter_index(static_cast<int32_t>(packet.writer_index));
  vyx_data_packet->setTimestamp(packet.timestamp);
  auto sample = vyx_data_packet->getSample();
  sample->setSample_id(packet.sample.sample_id);
  sample->setTopic_id(packet.sample.topic_id);
  sample->setMeta_data_length(packet.sample.meta_data_length);
  // Only the sample's valid bytes travel: a receiver writes what the blob holds.
  const size_t data_length =
      std::min(packet.sample.data.size(), static_cast<size_t>(std::max(packet.sample_length, 0)));
  // A 4096-byte buffer with sample_length 100 sends 100 bytes. Negative lengths are raised to 0
  // before the cast, as they would otherwise turn into a huge size_t and the whole buffer would be
  // sent.
  sample->getData()->setBlob(packet.sample.data.data(), data_length);
  const size_t meta_length =
      std::min(packet.sample.meta_data.size(), static_cast<size_t>(std::max(packet.sample.meta_data_length, 0)));
  sample->getMeta_data()->setBlob(packet.sample.meta_data.data(), meta_length);
  const double now = WholeMillisecondsSinceEpoch();
  data_publisher->publish(now, *vyx_data_packet, PUBLISH_TIMEOUT);
  timestamp_prev = now;
}

void VyxDataProducer::Notify(NotificationType type) {
  std::string name;
  switch (type) {
    // These two types are dropped without a log entry. New data has to go through Publish, which
    // supplies the sample.
    case NEW_DATA:
    case SHM_DEL:
      return;
    case PUB_REG:
      name = "PUB_REG";
      break;
    case PUB_UNREG:
      name = "PUB_UNREG";
      break;
    default:
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN, "VyxDataProducer: unknown NotificationType received");
      return;
  }
  if (is_placeholder()) return;
  {
    std::lock_guard<std::mutex> lock(packet_mutex);
    // Only the type changes, so the packet still carries the sample of the last Publish.
    // VyxDataConsumer reads just the type and stream identifier for these two types.
    vyx_data_packet->setNotification_type(static_cast<tavo::vyx::datatransfer::NotificationType>(type));
    data_publisher->publish(SecondsSinceEpoch(), *vyx_data_packet, PUBLISH_TIMEOUT);
  }
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "VyxDataProducer: " + name + " notification published");
}

}  // namespace vyx
