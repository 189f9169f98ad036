#ifndef VYX_ICD_DATATRANSFER_DATA_BROKER_OPERATIONS_H
#define VYX_ICD_DATATRANSFER_DATA_BROKER_OPERATIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "vyx/icd/OperationList.h"

// The operations of the broker's request/reply service, each in one place: X(result, name,
// (parameters), (arguments)) as vyx/icd/OperationList.h describes. The order is the
// interfaces' declaration order and the wire schema's: operation n (counting from 1) is member
// n of the schema's call and return unions.
//
// An operation's path, each step made from this list:
//   DataBrokerRegistration(Sync)       declares it; the synchronous client
//     rux::DataBrokerRegistrationSyncImpl   waits for the asynchronous one,
//   AsyncDataBrokerRegistration(Async) declares it; the asynchronous client
//     rux::DataBrokerRegistrationAsyncImpl  sends it (icd::OperationClient): member <name> of
//                                           DataBrokerRegistration_Call, the fields 1, 2, ...
//                                           of its message the parameters (icd::WireOperation);
//   rux::AsyncDataBrokerRegistrationImpl    dispatches it to the service (icd::OperationDispatcher)
//                                           and replies with member <name> of
//                                           DataBrokerRegistration_Return, field "retval";
//   AsyncDataBrokerRegistrationImplWrapper  serves a synchronous service in the asynchronous form;
//   the tests' MockDataBrokerRegistration   mocks it.
// clang-format off
#define VYX_DATA_BROKER_OPERATIONS(X)                                                           \
  X(void, UpdateHeartbeat, (const std::string& identifier), (identifier))                       \
  X(std::int32_t, RegisterPublisher,                                                            \
    (const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline,    \
     std::int32_t max_data_sample_size, std::int32_t number_of_samples, bool compute_checksum,  \
     const std::string& publishing_uri),                                                        \
    (data_stream_identifier, latency, deadline, max_data_sample_size, number_of_samples,        \
     compute_checksum, publishing_uri))                                                         \
  X(std::int32_t, UnregisterPublisher, (const std::string& data_stream_identifier),             \
    (data_stream_identifier))                                                                   \
  X(void, PublishData, (const std::string& data_stream_identifier), (data_stream_identifier))   \
  X(std::int32_t, RegisterSubscriber,                                                           \
    (const std::string& subscriber_uuid, const std::string& data_stream_identifier,             \
     const std::string& remote_broker_uri, std::int32_t latency, std::int32_t deadline),        \
    (subscriber_uuid, data_stream_identifier, remote_broker_uri, latency, deadline))            \
  X(std::int32_t, RegisterRemoteSubscriber,                                                     \
    (const std::string& remote_broker, const std::string& subscriber_uuid,                      \
     const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline),   \
    (remote_broker, subscriber_uuid, data_stream_identifier, latency, deadline))                \
  X(std::int32_t, UnregisterSubscriber,                                                         \
    (const std::string& data_stream_identifier, const std::string& subscriber_uuid),            \
    (data_stream_identifier, subscriber_uuid))                                                  \
  X(std::int32_t, get_max_data_sample_size, (const std::string& data_stream_identifier),        \
    (data_stream_identifier))                                                                   \
  X(std::int32_t, get_number_of_samples, (const std::string& data_stream_identifier),           \
    (data_stream_identifier))                                                                   \
  X(std::string, get_publishing_uri, (const std::string& data_stream_identifier),               \
    (data_stream_identifier))                                                                   \
  X(std::int32_t, get_notification_port, (const std::string& data_stream_identifier),           \
    (data_stream_identifier))                                                                   \
  X(std::vector<std::string>, get_statistics, (const std::string& data_stream_identifier),      \
    (data_stream_identifier))                                                                   \
  X(std::int32_t, get_heartbeat_interval, (), ())                                               \
  X(std::int32_t, get_heartbeat_timeout, (), ())                                                \
  X(bool, get_compute_checksum, (const std::string& data_stream_identifier),                    \
    (data_stream_identifier))                                                                   \
  X(std::string, get_shm_id, (const std::string& data_stream_identifier),                       \
    (data_stream_identifier))                                                                   \
  X(bool, CheckPubRegistrationPermitted, (const std::string& data_stream_identifier),           \
    (data_stream_identifier))                                                                   \
  X(bool, CheckPublisherExists, (const std::string& data_stream_identifier),                    \
    (data_stream_identifier))                                                                   \
  X(bool, CheckRemotePublisherExists,                                                           \
    (const std::string& remote_broker_uri, const std::string& data_stream_identifier),          \
    (remote_broker_uri, data_stream_identifier))                                                \
  X(void, UpdateStatistics,                                                                     \
    (const std::string& data_stream_identifier, std::int32_t datavec_size,                      \
     std::uint64_t source_timestamp),                                                           \
    (data_stream_identifier, datavec_size, source_timestamp))                                   \
  X(std::int32_t, GetMaxPossibleBufferSize, (std::int32_t max_data_sample_size),                \
    (max_data_sample_size))                                                                     \
  X(std::vector<std::string>, GetRegisteredStreams, (), ())                                     \
  X(std::vector<std::string>, GetConnectedBrokers, (), ())
// clang-format on

#endif
