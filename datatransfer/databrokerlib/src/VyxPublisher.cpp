/*
 * Creates the publishers for a stream's data packets and notifications, both through one template
 * that sets the stream identifier as the instance key. URIs written for any host pass through
 * BindUri, which puts in the loopback address when set_bind_host has stored one. That host is
 * shared by the whole process and guarded by a mutex, so it must be set before the topics it
 * should affect are created.
 */
#include "vyx/VyxPublisher.h"

#include <mutex>

#include "quib/LoadQuib.h"
#include "quib/rux/RuxQuib.h"
#include "quib/rux/RuxSettings.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {
const int64_t MS_PER_SECOND = 1000;
// BindUri recognises exactly this prefix; a URI written in another form keeps its host.
const std::string ANY_HOST_PREFIX = "rux.ps://*:";

std::mutex bind_host_mutex;
std::string bind_host;  // empty: every interface

bool IsLoopbackHost(const std::string& host) {
  return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// The instance publisher of the stream's key on a new topic publisher of T, or null after the
// two error lines. Failures to find the middleware or to parse the URI leave as exceptions.
template <class T>
std::unique_ptr<tavo::quib::ps::InstancePublisher<T>> CreateInstancePublisher(
    const std::string& data_stream_identifier, const std::string& uri_text, int32_t latency, int32_t deadline,
    const tavo::quib::QuibProperties& properties, VyxLogger* logger, const std::string& what) {
  auto factory = tavo::quib::loadQuibForUri(uri_text, tavo::quib::QuibProperties());
  const network::uri uri(VyxPublisher::BindUri(uri_text));
  std::unique_ptr<tavo::quib::ps::Publisher<T>> publisher;
  try {
    // The deadline arrives in seconds and is passed on in milliseconds, 10 becoming 10000; the
    // int64_t factor makes the product 64 bits wide.
    publisher = factory->getQuib(uri)->template getPublisher<T>(
        uri, {tavo::quib::ps::qos::Latency(latency), tavo::quib::ps::qos::Deadline(deadline * MS_PER_SECOND)},
        properties);
  } catch (const std::exception& e) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "VyxPublisher: An exception occurred creating the " + what + ".");
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, std::string("EXCEPTION: ") + e.what());
    return nullptr;
  }
  auto key = publisher->createDataEntity();
  key->setData_stream_identifier(data_stream_identifier);
  return publisher->createInstancePublisher(*key);
}
}  // namespace

std::unique_ptr<VyxPublisher::DataPacketPublisher> VyxPublisher::CreatePublisher(
    const std::string& data_stream_identifier, const std::string& publishing_uri, int32_t latency, int32_t deadline,
    const tavo::quib::QuibProperties& properties, VyxLogger* logger) {
  return CreateInstancePublisher<tavo::vyx::datatransfer::DataPacket>(data_stream_identifier, publishing_uri, latency,
                                                                      deadline, properties, logger, "publisher");
}

tavo::quib::QuibProperties VyxPublisher::ForwardingProperties() {
  return {{tavo::quib::RuxSettings::PS_MIN_QUEUED_SAMPLES.key, "2"}};
}

std::string VyxPublisher::NotificationUri(const std::string& data_stream_identifier, int32_t notification_port) {
  return ANY_HOST_PREFIX + std::to_string(notification_port) + "/" + data_stream_identifier;
}

std::unique_ptr<VyxPublisher::NotificationPublisher> VyxPublisher::CreateNotifier(
    const std::string& data_stream_identifier, int32_t notification_port, int32_t latency, int32_t deadline,
    VyxLogger* logger) {
  const std::string uri = NotificationUri(data_stream_identifier, notification_port);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "VyxPublisher: notification_uri: " + uri);
  auto notifier = CreateInstancePublisher<tavo::vyx::datatransfer::NotificationSample>(
      data_stream_identifier, uri, latency, deadline, tavo::quib::QuibProperties(), logger, "notifier");
  // A null notifier was already logged by the template and is returned as it is, so callers must
  // check for it.
  if (notifier) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                             "VyxPublisher: Notifier created with latency set to " + std::to_string(latency) +
                                 " and deadline set to " + std::to_string(deadline));
  }
  return notifier;
}

// A host that is not loopback clears the stored address, which puts later topics back on every
// interface.
void VyxPublisher::set_bind_host(const std::string& broker_host) {
  std::lock_guard<std::mutex> lock(bind_host_mutex);
  // The topic layer binds addresses, not names: "localhost" is the address that local
  // subscribers connect to.
  bind_host = !IsLoopbackHost(broker_host) ? std::string() : broker_host == "localhost" ? "127.0.0.1" : broker_host;
}

std::string VyxPublisher::BindUri(const std::string& uri) {
  std::lock_guard<std::mutex> lock(bind_host_mutex);
  if (bind_host.empty() || uri.rfind(ANY_HOST_PREFIX, 0) != 0) return uri;
  // An IPv6 address needs brackets to keep its colons apart from the port: ::1 becomes [::1],
  // while a host already in brackets is left alone. front() is valid because an empty host
  // returned above.
  const bool ipv6 = bind_host.find(':') != std::string::npos && bind_host.front() != '[';
  const std::string host = ipv6 ? "[" + bind_host + "]" : bind_host;
  return "rux.ps://" + host + ":" + uri.substr(ANY_HOST_PREFIX.size());
}

// Looks the topic up under the same bound URI it was created with. No value means the middleware
// object is not a RuxQuib and cannot count, which differs from a count of zero.
std::optional<std::size_t> VyxPublisher::SubscriptionCount(const std::string& uri) {
  const network::uri bound(BindUri(uri));
  const auto quib = tavo::quib::loadQuibForUri(bound, tavo::quib::QuibProperties())->getQuib(bound);
  const auto rux = std::dynamic_pointer_cast<tavo::quib::RuxQuib>(quib);
  return rux ? rux->getSubscriptionCount(bound) : std::nullopt;
}

}  // namespace vyx
