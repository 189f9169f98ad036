/*
 * Gives each broker operation a blocking form: a method hands its arguments unchanged to the
 * operation of the same name on m_delegate, the asynchronous client, and passes the returned
 * future to waitFor, whose result it returns. The request goes out before the wait starts, because
 * the delegate call is evaluated first, as the argument of waitFor. Nothing is kept between calls,
 * so asking twice for the same value costs two requests. Arguments and replies are not tested here
 * and exceptions are not caught, so they pass to the caller.
 */
#include "vyx/icd/datatransfer/rux/DataBrokerRegistrationSyncImpl.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// No value comes back, yet the call still waits: a void method may return a void expression, and
// it is waitFor that holds the caller. Without it the future would be dropped and a failed
// heartbeat would go unnoticed.
void DataBrokerRegistrationSyncImpl::UpdateHeartbeat(const std::string& identifier) {
  return waitFor(m_delegate.UpdateHeartbeat(identifier));
}

// latency, deadline, max_data_sample_size and number_of_samples are four neighbouring int32
// parameters, so the compiler accepts them in any order; keep the order the same here and in the
// delegate call. The int32 result is passed on without being interpreted.
std::int32_t DataBrokerRegistrationSyncImpl::RegisterPublisher(
    const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline,
    std::int32_t max_data_sample_size, std::int32_t number_of_samples, bool compute_checksum,
    const std::string& publishing_uri) {
  return waitFor(m_delegate.RegisterPublisher(data_stream_identifier, latency, deadline,
                                              max_data_sample_size, number_of_samples,
                                              compute_checksum, publishing_uri));
}

std::int32_t DataBrokerRegistrationSyncImpl::UnregisterPublisher(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.UnregisterPublisher(data_stream_identifier));
}

void DataBrokerRegistrationSyncImpl::PublishData(const std::string& data_stream_identifier) {
  return waitFor(m_delegate.PublishData(data_stream_identifier));
}

// The subscriber comes before the stream here, and the first three parameters are all strings, so
// a swapped pair still compiles.
std::int32_t DataBrokerRegistrationSyncImpl::RegisterSubscriber(
    const std::string& subscriber_uuid, const std::string& data_stream_identifier,
    const std::string& remote_broker_uri, std::int32_t latency, std::int32_t deadline) {
  return waitFor(m_delegate.RegisterSubscriber(subscriber_uuid, data_stream_identifier,
                                               remote_broker_uri, latency, deadline));
}

// The broker leads this list, while RegisterSubscriber takes its broker URI third; a call can't be
// switched between the two by changing the name alone.
std::int32_t DataBrokerRegistrationSyncImpl::RegisterRemoteSubscriber(
    const std::string& remote_broker, const std::string& subscriber_uuid,
    const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline) {
  return waitFor(m_delegate.RegisterRemoteSubscriber(remote_broker, subscriber_uuid,
                                                     data_stream_identifier, latency, deadline));
}

// The order is the reverse of RegisterSubscriber: a subscriber registered with ("u1", "s1", ...)
// is named here as ("s1", "u1").
std::int32_t DataBrokerRegistrationSyncImpl::UnregisterSubscriber(
    const std::string& data_stream_identifier, const std::string& subscriber_uuid) {
  return waitFor(m_delegate.UnregisterSubscriber(data_stream_identifier, subscriber_uuid));
}

std::int32_t DataBrokerRegistrationSyncImpl::get_max_data_sample_size(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.get_max_data_sample_size(data_stream_identifier));
}

std::int32_t DataBrokerRegistrationSyncImpl::get_number_of_samples(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.get_number_of_samples(data_stream_identifier));
}

std::string DataBrokerRegistrationSyncImpl::get_publishing_uri(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.get_publishing_uri(data_stream_identifier));
}

std::int32_t DataBrokerRegistrationSyncImpl::get_notification_port(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.get_notification_port(data_stream_identifier));
}

std::vector<std::string> DataBrokerRegistrationSyncImpl::get_statistics(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.get_statistics(data_stream_identifier));
}

// This getter and get_heartbeat_timeout take no stream identifier, unlike the getters above, so
// their reply is not asked for one stream.
std::int32_t DataBrokerRegistrationSyncImpl::get_heartbeat_interval() {
  return waitFor(m_delegate.get_heartbeat_interval());
}

std::int32_t DataBrokerRegistrationSyncImpl::get_heartbeat_timeout() {
  return waitFor(m_delegate.get_heartbeat_timeout());
}

bool DataBrokerRegistrationSyncImpl::get_compute_checksum(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.get_compute_checksum(data_stream_identifier));
}

std::string DataBrokerRegistrationSyncImpl::get_shm_id(const std::string& data_stream_identifier) {
  return waitFor(m_delegate.get_shm_id(data_stream_identifier));
}

// The answer holds for the moment of the reply. A RegisterPublisher call that follows is a
// separate request, and nothing here reserves the stream in between.
bool DataBrokerRegistrationSyncImpl::CheckPubRegistrationPermitted(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.CheckPubRegistrationPermitted(data_stream_identifier));
}

bool DataBrokerRegistrationSyncImpl::CheckPublisherExists(
    const std::string& data_stream_identifier) {
  return waitFor(m_delegate.CheckPublisherExists(data_stream_identifier));
}

bool DataBrokerRegistrationSyncImpl::CheckRemotePublisherExists(
    const std::string& remote_broker_uri, const std::string& data_stream_identifier) {
  return waitFor(m_delegate.CheckRemotePublisherExists(remote_broker_uri, data_stream_identifier));
}

// Although nothing is returned, the caller is held until the reply, so calling this for each
// sample adds a round trip to each sample.
void DataBrokerRegistrationSyncImpl::UpdateStatistics(const std::string& data_stream_identifier,
                                                      std::int32_t datavec_size,
                                                      std::uint64_t source_timestamp) {
  return waitFor(
      m_delegate.UpdateStatistics(data_stream_identifier, datavec_size, source_timestamp));
}

std::int32_t DataBrokerRegistrationSyncImpl::GetMaxPossibleBufferSize(
    std::int32_t max_data_sample_size) {
  return waitFor(m_delegate.GetMaxPossibleBufferSize(max_data_sample_size));
}

// The vector is a snapshot belonging to the caller; later changes show up only in a new call.
std::vector<std::string> DataBrokerRegistrationSyncImpl::GetRegisteredStreams() {
  return waitFor(m_delegate.GetRegisteredStreams());
}

std::vector<std::string> DataBrokerRegistrationSyncImpl::GetConnectedBrokers() {
  return waitFor(m_delegate.GetConnectedBrokers());
}

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
