#ifndef VYX_PUBLISHER_H
#define VYX_PUBLISHER_H

#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "quib/QuibProperties.h"
#include "quib/ps/Publisher.h"
#include "vyx/icd/datatransfer/DataPacket.h"
#include "vyx/icd/datatransfer/NotificationSample.h"

namespace vyx {

class VyxLogger;

// Makes the broker's topic publishers, each for the one instance (key) of its stream.
class VyxPublisher {
 public:
  using DataPacketPublisher = tavo::quib::ps::InstancePublisher<tavo::vyx::datatransfer::DataPacket>;
  using NotificationPublisher = tavo::quib::ps::InstancePublisher<tavo::vyx::datatransfer::NotificationSample>;

  virtual ~VyxPublisher() = default;

  // Data topic of the stream at `publishing_uri`, with the middleware's `properties`; null
  // (after two error lines) when the middleware could not make it, e.g. when the port is taken.
  // latency in ms, deadline in s.
  static std::unique_ptr<DataPacketPublisher> CreatePublisher(const std::string& data_stream_identifier,
                                                              const std::string& publishing_uri, int32_t latency,
                                                              int32_t deadline,
                                                              const tavo::quib::QuibProperties& properties,
                                                              VyxLogger* logger);
  // Middleware properties of a forwarded stream's topics: the data topic and a subscribing
  // broker's subscription to it. Their queues keep the stream's two newest samples whatever
  // their byte bound, so that a sample that is slow to pass (one of the first written into a
  // new local copy, for instance) does not push out the next one.
  static tavo::quib::QuibProperties ForwardingProperties();
  // "rux.ps://*:<port>/<stream>": the name of a stream's notification topic.
  static std::string NotificationUri(const std::string& data_stream_identifier, int32_t notification_port);
  // Notification topic of the stream at NotificationUri; null as above.
  static std::unique_ptr<NotificationPublisher> CreateNotifier(const std::string& data_stream_identifier,
                                                               int32_t notification_port, int32_t latency,
                                                               int32_t deadline, VyxLogger* logger);

  // Topics named with the host "*" are bound to every interface, unless a broker that serves
  // on a loopback address set that address here: its topics then stay on the loopback too
  // (the topic URIs handed out keep "*"). Any other host, or an empty one, clears it.
  static void set_bind_host(const std::string& broker_host);
  // The URI a topic named `uri` is bound to.
  static std::string BindUri(const std::string& uri);
  // Subscriptions that the topic named `uri`, published by this process, has taken in so far;
  // none when the middleware does not count them.
  static std::optional<std::size_t> SubscriptionCount(const std::string& uri);
};

}  // namespace vyx

#endif
