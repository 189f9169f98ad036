#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImpl.h"

#include <cstdint>
#include <string>
#include <vector>

#include "vyx/icd/rux/ResultFill.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

bool AsyncDataBrokerRegistrationImpl::dispatch(
    const Request& request, const std::shared_ptr<::tavo::quib::rr::RuxRequest>& context) {
  const Call& call = request.data();
  switch (call.request_case()) {
    case Call::kUpdateHeartbeat: {
      const auto& in = call.updateheartbeat();
      invoke<void>(
          context, "DataBrokerRegistration::UpdateHeartbeat",
          [&] { return m_entity->UpdateHeartbeat(in.identifier()); },
          icd::resultInto(&Return::mutable_updateheartbeat));
      return true;
    }
    case Call::kRegisterPublisher: {
      const auto& in = call.registerpublisher();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::RegisterPublisher",
          [&] {
            return m_entity->RegisterPublisher(
                in.data_stream_identifier(), in.latency(), in.deadline(), in.max_data_sample_size(),
                in.number_of_samples(), in.compute_checksum(), in.publishing_uri());
          },
          icd::resultInto(&Return::mutable_registerpublisher));
      return true;
    }
    case Call::kUnregisterPublisher: {
      const auto& in = call.unregisterpublisher();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::UnregisterPublisher",
          [&] { return m_entity->UnregisterPublisher(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_unregisterpublisher));
      return true;
    }
    case Call::kPublishData: {
      const auto& in = call.publishdata();
      invoke<void>(
          context, "DataBrokerRegistration::PublishData",
          [&] { return m_entity->PublishData(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_publishdata));
      return true;
    }
    case Call::kRegisterSubscriber: {
      const auto& in = call.registersubscriber();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::RegisterSubscriber",
          [&] {
            return m_entity->RegisterSubscriber(in.subscriber_uuid(), in.data_stream_identifier(),
                                                in.remote_broker_uri(), in.latency(),
                                                in.deadline());
          },
          icd::resultInto(&Return::mutable_registersubscriber));
      return true;
    }
    case Call::kRegisterRemoteSubscriber: {
      const auto& in = call.registerremotesubscriber();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::RegisterRemoteSubscriber",
          [&] {
            return m_entity->RegisterRemoteSubscriber(in.remote_broker(), in.subscriber_uuid(),
                                                      in.data_stream_identifier(), in.latency(),
                                                      in.deadline());
          },
          icd::resultInto(&Return::mutable_registerremotesubscriber));
      return true;
    }
    case Call::kUnregisterSubscriber: {
      const auto& in = call.unregistersubscriber();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::UnregisterSubscriber",
          [&] {
            return m_entity->UnregisterSubscriber(in.data_stream_identifier(),
                                                  in.subscriber_uuid());
          },
          icd::resultInto(&Return::mutable_unregistersubscriber));
      return true;
    }
    case Call::kGetMaxDataSampleSize: {
      const auto& in = call.get_max_data_sample_size();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::get_max_data_sample_size",
          [&] { return m_entity->get_max_data_sample_size(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_get_max_data_sample_size));
      return true;
    }
    case Call::kGetNumberOfSamples: {
      const auto& in = call.get_number_of_samples();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::get_number_of_samples",
          [&] { return m_entity->get_number_of_samples(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_get_number_of_samples));
      return true;
    }
    case Call::kGetPublishingUri: {
      const auto& in = call.get_publishing_uri();
      invoke<std::string>(
          context, "DataBrokerRegistration::get_publishing_uri",
          [&] { return m_entity->get_publishing_uri(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_get_publishing_uri));
      return true;
    }
    case Call::kGetNotificationPort: {
      const auto& in = call.get_notification_port();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::get_notification_port",
          [&] { return m_entity->get_notification_port(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_get_notification_port));
      return true;
    }
    case Call::kGetStatistics: {
      const auto& in = call.get_statistics();
      invoke<std::vector<std::string>>(
          context, "DataBrokerRegistration::get_statistics",
          [&] { return m_entity->get_statistics(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_get_statistics));
      return true;
    }
    case Call::kGetHeartbeatInterval: {
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::get_heartbeat_interval",
          [&] { return m_entity->get_heartbeat_interval(); },
          icd::resultInto(&Return::mutable_get_heartbeat_interval));
      return true;
    }
    case Call::kGetHeartbeatTimeout: {
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::get_heartbeat_timeout",
          [&] { return m_entity->get_heartbeat_timeout(); },
          icd::resultInto(&Return::mutable_get_heartbeat_timeout));
      return true;
    }
    case Call::kGetComputeChecksum: {
      const auto& in = call.get_compute_checksum();
      invoke<bool>(
          context, "DataBrokerRegistration::get_compute_checksum",
          [&] { return m_entity->get_compute_checksum(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_get_compute_checksum));
      return true;
    }
    case Call::kGetShmId: {
      const auto& in = call.get_shm_id();
      invoke<std::string>(
          context, "DataBrokerRegistration::get_shm_id",
          [&] { return m_entity->get_shm_id(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_get_shm_id));
      return true;
    }
    case Call::kCheckPubRegistrationPermitted: {
      const auto& in = call.checkpubregistrationpermitted();
      invoke<bool>(
          context, "DataBrokerRegistration::CheckPubRegistrationPermitted",
          [&] { return m_entity->CheckPubRegistrationPermitted(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_checkpubregistrationpermitted));
      return true;
    }
    case Call::kCheckPublisherExists: {
      const auto& in = call.checkpublisherexists();
      invoke<bool>(
          context, "DataBrokerRegistration::CheckPublisherExists",
          [&] { return m_entity->CheckPublisherExists(in.data_stream_identifier()); },
          icd::resultInto(&Return::mutable_checkpublisherexists));
      return true;
    }
    case Call::kCheckRemotePublisherExists: {
      const auto& in = call.checkremotepublisherexists();
      invoke<bool>(
          context, "DataBrokerRegistration::CheckRemotePublisherExists",
          [&] {
            return m_entity->CheckRemotePublisherExists(in.remote_broker_uri(),
                                                        in.data_stream_identifier());
          },
          icd::resultInto(&Return::mutable_checkremotepublisherexists));
      return true;
    }
    case Call::kUpdateStatistics: {
      const auto& in = call.updatestatistics();
      invoke<void>(
          context, "DataBrokerRegistration::UpdateStatistics",
          [&] {
            return m_entity->UpdateStatistics(in.data_stream_identifier(), in.datavec_size(),
                                              in.source_timestamp());
          },
          icd::resultInto(&Return::mutable_updatestatistics));
      return true;
    }
    case Call::kGetMaxPossibleBufferSize: {
      const auto& in = call.getmaxpossiblebuffersize();
      invoke<std::int32_t>(
          context, "DataBrokerRegistration::GetMaxPossibleBufferSize",
          [&] { return m_entity->GetMaxPossibleBufferSize(in.max_data_sample_size()); },
          icd::resultInto(&Return::mutable_getmaxpossiblebuffersize));
      return true;
    }
    case Call::kGetRegisteredStreams: {
      invoke<std::vector<std::string>>(
          context, "DataBrokerRegistration::GetRegisteredStreams",
          [&] { return m_entity->GetRegisteredStreams(); },
          icd::resultInto(&Return::mutable_getregisteredstreams));
      return true;
    }
    case Call::kGetConnectedBrokers: {
      invoke<std::vector<std::string>>(
          context, "DataBrokerRegistration::GetConnectedBrokers",
          [&] { return m_entity->GetConnectedBrokers(); },
          icd::resultInto(&Return::mutable_getconnectedbrokers));
      return true;
    }
    default:
      return false;
  }
}

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
