#ifndef VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_ASYNC_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_ASYNC_IMPL_H

#include <quib/rux/ClientAsyncImpl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vyx/icd/datatransfer/DataBrokerRegistrationAsync.h"
#include "vyx/icd/datatransfer/rux/DataTransferWire.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Asynchronous client of the broker service: each call sends one request and returns the
// future of its reply.
class DataBrokerRegistrationAsyncImpl
    : public ::tavo::quib::rr::ClientAsyncImpl<DataBrokerRegistrationAsync, Request, Reply> {
 public:
  using ClientAsyncImpl::ClientAsyncImpl;

  ::tavo::quib::future<void> UpdateHeartbeat(const std::string& identifier) override;
  ::tavo::quib::future<std::int32_t> RegisterPublisher(const std::string& data_stream_identifier,
                                                       std::int32_t latency, std::int32_t deadline,
                                                       std::int32_t max_data_sample_size,
                                                       std::int32_t number_of_samples,
                                                       bool compute_checksum,
                                                       const std::string& publishing_uri) override;
  ::tavo::quib::future<std::int32_t> UnregisterPublisher(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<void> PublishData(const std::string& data_stream_identifier) override;
  ::tavo::quib::future<std::int32_t> RegisterSubscriber(const std::string& subscriber_uuid,
                                                        const std::string& data_stream_identifier,
                                                        const std::string& remote_broker_uri,
                                                        std::int32_t latency,
                                                        std::int32_t deadline) override;
  ::tavo::quib::future<std::int32_t> RegisterRemoteSubscriber(
      const std::string& remote_broker, const std::string& subscriber_uuid,
      const std::string& data_stream_identifier, std::int32_t latency,
      std::int32_t deadline) override;
  ::tavo::quib::future<std::int32_t> UnregisterSubscriber(
      const std::string& data_stream_identifier, const std::string& subscriber_uuid) override;
  ::tavo::quib::future<std::int32_t> get_max_data_sample_size(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<std::int32_t> get_number_of_samples(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<std::string> get_publishing_uri(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<std::int32_t> get_notification_port(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<std::vector<std::string>> get_statistics(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<std::int32_t> get_heartbeat_interval() override;
  ::tavo::quib::future<std::int32_t> get_heartbeat_timeout() override;
  ::tavo::quib::future<bool> get_compute_checksum(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<std::string> get_shm_id(const std::string& data_stream_identifier) override;
  ::tavo::quib::future<bool> CheckPubRegistrationPermitted(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<bool> CheckPublisherExists(
      const std::string& data_stream_identifier) override;
  ::tavo::quib::future<bool> CheckRemotePublisherExists(
      const std::string& remote_broker_uri, const std::string& data_stream_identifier) override;
  ::tavo::quib::future<void> UpdateStatistics(const std::string& data_stream_identifier,
                                              std::int32_t datavec_size,
                                              std::uint64_t source_timestamp) override;
  ::tavo::quib::future<std::int32_t> GetMaxPossibleBufferSize(
      std::int32_t max_data_sample_size) override;
  ::tavo::quib::future<std::vector<std::string>> GetRegisteredStreams() override;
  ::tavo::quib::future<std::vector<std::string>> GetConnectedBrokers() override;
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
