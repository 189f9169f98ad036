#ifndef VYX_ICD_DATATRANSFER_ASYNC_DATA_BROKER_REGISTRATION_H
#define VYX_ICD_DATATRANSFER_ASYNC_DATA_BROKER_REGISTRATION_H

#include <quib/Future.h>
#include <quib/rr/RrEntity.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vyx/icd/datatransfer/VyxdatatransfericdTypeTraits.h"

namespace tavo {
namespace vyx {
namespace datatransfer {

// The broker's request/reply service, asynchronous form: the operations of
// DataBrokerRegistration in the same order, each result a future.
class AsyncDataBrokerRegistration : public virtual ::tavo::quib::rr::RrEntity {
 public:
  static std::int32_t typeHash() { return static_cast<std::int32_t>(0xaba722d0u); }

  ~AsyncDataBrokerRegistration() override = default;

  virtual ::tavo::quib::future<void> UpdateHeartbeat(const std::string& identifier) = 0;
  virtual ::tavo::quib::future<std::int32_t> RegisterPublisher(
      const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline,
      std::int32_t max_data_sample_size, std::int32_t number_of_samples, bool compute_checksum,
      const std::string& publishing_uri) = 0;
  virtual ::tavo::quib::future<std::int32_t> UnregisterPublisher(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<void> PublishData(const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<std::int32_t> RegisterSubscriber(
      const std::string& subscriber_uuid, const std::string& data_stream_identifier,
      const std::string& remote_broker_uri, std::int32_t latency, std::int32_t deadline) = 0;
  virtual ::tavo::quib::future<std::int32_t> RegisterRemoteSubscriber(
      const std::string& remote_broker, const std::string& subscriber_uuid,
      const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline) = 0;
  virtual ::tavo::quib::future<std::int32_t> UnregisterSubscriber(
      const std::string& data_stream_identifier, const std::string& subscriber_uuid) = 0;
  virtual ::tavo::quib::future<std::int32_t> get_max_data_sample_size(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<std::int32_t> get_number_of_samples(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<std::string> get_publishing_uri(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<std::int32_t> get_notification_port(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<std::vector<std::string>> get_statistics(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<std::int32_t> get_heartbeat_interval() = 0;
  virtual ::tavo::quib::future<std::int32_t> get_heartbeat_timeout() = 0;
  virtual ::tavo::quib::future<bool> get_compute_checksum(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<std::string> get_shm_id(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<bool> CheckPubRegistrationPermitted(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<bool> CheckPublisherExists(
      const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<bool> CheckRemotePublisherExists(
      const std::string& remote_broker_uri, const std::string& data_stream_identifier) = 0;
  virtual ::tavo::quib::future<void> UpdateStatistics(const std::string& data_stream_identifier,
                                                      std::int32_t datavec_size,
                                                      std::uint64_t source_timestamp) = 0;
  virtual ::tavo::quib::future<std::int32_t> GetMaxPossibleBufferSize(
      std::int32_t max_data_sample_size) = 0;
  virtual ::tavo::quib::future<std::vector<std::string>> GetRegisteredStreams() = 0;
  virtual ::tavo::quib::future<std::vector<std::string>> GetConnectedBrokers() = 0;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
