#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImplWrapper.h"

#include <utility>

#include "vyx/icd/rux/ServiceCall.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

AsyncDataBrokerRegistrationImplWrapper::AsyncDataBrokerRegistrationImplWrapper(
    std::shared_ptr<DataBrokerRegistration> entity)
    : m_entity(std::move(entity)) {}

::tavo::quib::future<void> AsyncDataBrokerRegistrationImplWrapper::UpdateHeartbeat(
    const std::string& identifier) {
  return icd::callAsFuture<void>([&] { return m_entity->UpdateHeartbeat(identifier); });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::RegisterPublisher(
    const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline,
    std::int32_t max_data_sample_size, std::int32_t number_of_samples, bool compute_checksum,
    const std::string& publishing_uri) {
  return icd::callAsFuture<std::int32_t>([&] {
    return m_entity->RegisterPublisher(data_stream_identifier, latency, deadline,
                                       max_data_sample_size, number_of_samples, compute_checksum,
                                       publishing_uri);
  });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::UnregisterPublisher(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<std::int32_t>(
      [&] { return m_entity->UnregisterPublisher(data_stream_identifier); });
}

::tavo::quib::future<void> AsyncDataBrokerRegistrationImplWrapper::PublishData(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<void>([&] { return m_entity->PublishData(data_stream_identifier); });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::RegisterSubscriber(
    const std::string& subscriber_uuid, const std::string& data_stream_identifier,
    const std::string& remote_broker_uri, std::int32_t latency, std::int32_t deadline) {
  return icd::callAsFuture<std::int32_t>([&] {
    return m_entity->RegisterSubscriber(subscriber_uuid, data_stream_identifier, remote_broker_uri,
                                        latency, deadline);
  });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::RegisterRemoteSubscriber(
    const std::string& remote_broker, const std::string& subscriber_uuid,
    const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline) {
  return icd::callAsFuture<std::int32_t>([&] {
    return m_entity->RegisterRemoteSubscriber(remote_broker, subscriber_uuid,
                                              data_stream_identifier, latency, deadline);
  });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::UnregisterSubscriber(
    const std::string& data_stream_identifier, const std::string& subscriber_uuid) {
  return icd::callAsFuture<std::int32_t>(
      [&] { return m_entity->UnregisterSubscriber(data_stream_identifier, subscriber_uuid); });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::get_max_data_sample_size(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<std::int32_t>(
      [&] { return m_entity->get_max_data_sample_size(data_stream_identifier); });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::get_number_of_samples(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<std::int32_t>(
      [&] { return m_entity->get_number_of_samples(data_stream_identifier); });
}

::tavo::quib::future<std::string> AsyncDataBrokerRegistrationImplWrapper::get_publishing_uri(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<std::string>(
      [&] { return m_entity->get_publishing_uri(data_stream_identifier); });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::get_notification_port(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<std::int32_t>(
      [&] { return m_entity->get_notification_port(data_stream_identifier); });
}

::tavo::quib::future<std::vector<std::string>>
AsyncDataBrokerRegistrationImplWrapper::get_statistics(const std::string& data_stream_identifier) {
  return icd::callAsFuture<std::vector<std::string>>(
      [&] { return m_entity->get_statistics(data_stream_identifier); });
}

::tavo::quib::future<std::int32_t>
AsyncDataBrokerRegistrationImplWrapper::get_heartbeat_interval() {
  return icd::callAsFuture<std::int32_t>([&] { return m_entity->get_heartbeat_interval(); });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::get_heartbeat_timeout() {
  return icd::callAsFuture<std::int32_t>([&] { return m_entity->get_heartbeat_timeout(); });
}

::tavo::quib::future<bool> AsyncDataBrokerRegistrationImplWrapper::get_compute_checksum(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<bool>(
      [&] { return m_entity->get_compute_checksum(data_stream_identifier); });
}

::tavo::quib::future<std::string> AsyncDataBrokerRegistrationImplWrapper::get_shm_id(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<std::string>(
      [&] { return m_entity->get_shm_id(data_stream_identifier); });
}

::tavo::quib::future<bool> AsyncDataBrokerRegistrationImplWrapper::CheckPubRegistrationPermitted(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<bool>(
      [&] { return m_entity->CheckPubRegistrationPermitted(data_stream_identifier); });
}

::tavo::quib::future<bool> AsyncDataBrokerRegistrationImplWrapper::CheckPublisherExists(
    const std::string& data_stream_identifier) {
  return icd::callAsFuture<bool>(
      [&] { return m_entity->CheckPublisherExists(data_stream_identifier); });
}

::tavo::quib::future<bool> AsyncDataBrokerRegistrationImplWrapper::CheckRemotePublisherExists(
    const std::string& remote_broker_uri, const std::string& data_stream_identifier) {
  return icd::callAsFuture<bool>([&] {
    return m_entity->CheckRemotePublisherExists(remote_broker_uri, data_stream_identifier);
  });
}

::tavo::quib::future<void> AsyncDataBrokerRegistrationImplWrapper::UpdateStatistics(
    const std::string& data_stream_identifier, std::int32_t datavec_size,
    std::uint64_t source_timestamp) {
  return icd::callAsFuture<void>([&] {
    return m_entity->UpdateStatistics(data_stream_identifier, datavec_size, source_timestamp);
  });
}

::tavo::quib::future<std::int32_t> AsyncDataBrokerRegistrationImplWrapper::GetMaxPossibleBufferSize(
    std::int32_t max_data_sample_size) {
  return icd::callAsFuture<std::int32_t>(
      [&] { return m_entity->GetMaxPossibleBufferSize(max_data_sample_size); });
}

::tavo::quib::future<std::vector<std::string>>
AsyncDataBrokerRegistrationImplWrapper::GetRegisteredStreams() {
  return icd::callAsFuture<std::vector<std::string>>(
      [&] { return m_entity->GetRegisteredStreams(); });
}

::tavo::quib::future<std::vector<std::string>>
AsyncDataBrokerRegistrationImplWrapper::GetConnectedBrokers() {
  return icd::callAsFuture<std::vector<std::string>>(
      [&] { return m_entity->GetConnectedBrokers(); });
}

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
