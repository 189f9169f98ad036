#ifndef VYX_DATA_PRODUCER_H
#define VYX_DATA_PRODUCER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/VyxProducerConsumerBase.h"
#include "vyx/VyxPublisher.h"

namespace vyx {

// A stream's data topic, on which the broker forwards the stream's samples and its
// publisher's registration notices to subscribing brokers.
class VyxDataProducer : public VyxProducerConsumerBase {
 public:
  // An empty publishing_uri makes the producer choose "rux.ps://*:<free port>/<stream>";
  // topic_properties: the topic's middleware properties. Throws when no topic can be opened.
  VyxDataProducer(const std::string& data_stream_identifier, int32_t latency, int32_t deadline,
                  const std::string& publishing_uri, VyxLogger* vyx_logger,
                  const tavo::quib::QuibProperties& topic_properties = {});
  // A placeholder: no topic; stands for the publisher of a stream received from another broker.
  explicit VyxDataProducer(VyxLogger* vyx_logger);
  ~VyxDataProducer() override;

  // Forwards one sample copied out of the segment.
  void Publish(const DataPacket& packet);
  // PUB_REG and PUB_UNREG go to the subscribing brokers; NEW_DATA and SHM_DEL do nothing.
  void Notify(NotificationType type) override;
  std::string get_publishing_uri() const { return publishing_uri; }
  bool is_placeholder() const { return data_publisher == nullptr; }
  // Subscriptions that the data topic has taken in; none for a placeholder.
  std::optional<std::size_t> get_subscription_count() const;

  // Time-out of a publication (ms).
  static const int64_t PUBLISH_TIMEOUT = 450;

 private:
  bool OpenTopic(const std::string& data_stream_identifier, const std::string& uri, int32_t latency, int32_t deadline,
                 const tavo::quib::QuibProperties& topic_properties);

  std::unique_ptr<VyxPublisher::DataPacketPublisher> data_publisher;
  std::shared_ptr<tavo::vyx::datatransfer::DataPacket> vyx_data_packet;
  double timestamp_prev = 0;
  std::string publishing_uri;
  std::mutex packet_mutex;  // vyx_data_packet is shared by Publish and Notify
};

}  // namespace vyx

#endif
