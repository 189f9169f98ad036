#ifndef VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_SYNC_IMPL_H
#define VYX_ICD_DATATRANSFER_RUX_DATA_BROKER_REGISTRATION_SYNC_IMPL_H

#include <quib/rux/ClientAsyncImpl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/icd/datatransfer/rux/DataBrokerRegistrationAsyncImpl.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// Synchronous client of the broker service: waits for the asynchronous delegate's reply at
// most the reply time.
class DataBrokerRegistrationSyncImpl
    : public ::tavo::quib::rr::ClientSyncImpl<DataBrokerRegistrationSync,
                                              DataBrokerRegistrationAsyncImpl> {
 public:
  using ClientSyncImpl::ClientSyncImpl;

  void UpdateHeartbeat(const std::string& identifier) override;
  std::int32_t RegisterPublisher(const std::string& data_stream_identifier, std::int32_t latency,
                                 std::int32_t deadline, std::int32_t max_data_sample_size,
                                 std::int32_t number_of_samples, bool compute_checksum,
                                 const std::string& publishing_uri) override;
  std::int32_t UnregisterPublisher(const std::string& data_stream_identifier) override;
  void PublishData(const std::string& data_stream_identifier) override;
  std::int32_t RegisterSubscriber(const std::string& subscriber_uuid,
                                  const std::string& data_stream_identifier,
                                  const std::string& remote_broker_uri, std::int32_t latency,
                                  std::int32_t deadline) override;
  std::int32_t RegisterRemoteSubscriber(const std::string& remote_broker,
                                        const std::string& subscriber_uuid,
                                        const std::string& data_stream_identifier,
                                        std::int32_t latency, std::int32_t deadline) override;
  std::int32_t UnregisterSubscriber(const std::string& data_stream_identifier,
                                    const std::string& subscriber_uuid) override;
  std::int32_t get_max_data_sample_size(const std::string& data_stream_identifier) override;
  std::int32_t get_number_of_samples(const std::string& data_stream_identifier) override;
  std::string get_publishing_uri(const std::string& data_stream_identifier) override;
  std::int32_t get_notification_port(const std::string& data_stream_identifier) override;
  std::vector<std::string> get_statistics(const std::string& data_stream_identifier) override;
  std::int32_t get_heartbeat_interval() override;
  std::int32_t get_heartbeat_timeout() override;
  bool get_compute_checksum(const std::string& data_stream_identifier) override;
  std::string get_shm_id(const std::string& data_stream_identifier) override;
  bool CheckPubRegistrationPermitted(const std::string& data_stream_identifier) override;
  bool CheckPublisherExists(const std::string& data_stream_identifier) override;
  bool CheckRemotePublisherExists(const std::string& remote_broker_uri,
                                  const std::string& data_stream_identifier) override;
  void UpdateStatistics(const std::string& data_stream_identifier, std::int32_t datavec_size,
                        std::uint64_t source_timestamp) override;
  std::int32_t GetMaxPossibleBufferSize(std::int32_t max_data_sample_size) override;
  std::vector<std::string> GetRegisteredStreams() override;
  std::vector<std::string> GetConnectedBrokers() override;
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
