#ifndef VYX_ICD_TEST_MOCK_DATA_BROKER_REGISTRATION_H
#define VYX_ICD_TEST_MOCK_DATA_BROKER_REGISTRATION_H

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "vyx/icd/datatransfer/DataBrokerRegistration.h"

namespace vyx {
namespace test {

using StringList = std::vector<std::string>;

class MockDataBrokerRegistration : public tavo::vyx::datatransfer::DataBrokerRegistration {
 public:
  MOCK_METHOD(void, UpdateHeartbeat, (const std::string&), (override));
  MOCK_METHOD(std::int32_t, RegisterPublisher,
              (const std::string&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, bool,
               const std::string&),
              (override));
  MOCK_METHOD(std::int32_t, UnregisterPublisher, (const std::string&), (override));
  MOCK_METHOD(void, PublishData, (const std::string&), (override));
  MOCK_METHOD(std::int32_t, RegisterSubscriber,
              (const std::string&, const std::string&, const std::string&, std::int32_t,
               std::int32_t),
              (override));
  MOCK_METHOD(std::int32_t, RegisterRemoteSubscriber,
              (const std::string&, const std::string&, const std::string&, std::int32_t,
               std::int32_t),
              (override));
  MOCK_METHOD(std::int32_t, UnregisterSubscriber, (const std::string&, const std::string&),
              (override));
  MOCK_METHOD(std::int32_t, get_max_data_sample_size, (const std::string&), (override));
  MOCK_METHOD(std::int32_t, get_number_of_samples, (const std::string&), (override));
  MOCK_METHOD(std::string, get_publishing_uri, (const std::string&), (override));
  MOCK_METHOD(std::int32_t, get_notification_port, (const std::string&), (override));
  MOCK_METHOD(StringList, get_statistics, (const std::string&), (override));
  MOCK_METHOD(std::int32_t, get_heartbeat_interval, (), (override));
  MOCK_METHOD(std::int32_t, get_heartbeat_timeout, (), (override));
  MOCK_METHOD(bool, get_compute_checksum, (const std::string&), (override));
  MOCK_METHOD(std::string, get_shm_id, (const std::string&), (override));
  MOCK_METHOD(bool, CheckPubRegistrationPermitted, (const std::string&), (override));
  MOCK_METHOD(bool, CheckPublisherExists, (const std::string&), (override));
  MOCK_METHOD(bool, CheckRemotePublisherExists, (const std::string&, const std::string&),
              (override));
  MOCK_METHOD(void, UpdateStatistics, (const std::string&, std::int32_t, std::uint64_t),
              (override));
  MOCK_METHOD(std::int32_t, GetMaxPossibleBufferSize, (std::int32_t), (override));
  MOCK_METHOD(StringList, GetRegisteredStreams, (), (override));
  MOCK_METHOD(StringList, GetConnectedBrokers, (), (override));
};

}  // namespace test
}  // namespace vyx

#endif
