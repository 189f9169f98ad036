/*
 * Turns each data broker operation into one request message and returns a future for its reply. A
 * method makes a fresh Request, selects the operation by touching its member of the request data,
 * copies the arguments in, and hands the request to call together with the operation's name.
 * Operations with a result also pass an extractor built by icd::resultFrom from the case constant
 * and the accessor of the same Return member. The methods share no state of their own here and do
 * no checking of arguments, so values go out as given.
 */
#include "vyx/icd/datatransfer/rux/DataBrokerRegistrationAsyncImpl.h"

#include "vyx/icd/rux/ResultExtract.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

::tavo::quib::future<void> DataBrokerRegistrationAsyncImpl::UpdateHeartbeat(
    const std::string& identifier) {
  Request request;
  // The mutable accessor marks this member as set, which is what the serving side looks at: its
  // dispatch compares the name of the set member with the operation names. Filling another
  // operation's member would reach the wrong handler, whatever name is passed to call.
  auto* in = request.mutable_data()->mutable_updateheartbeat();
  in->set_identifier(identifier);
  // A void operation passes no extractor, since there is no value to take from the reply; the
  // future only reports completion.
  return call<void>("UpdateHeartbeat", request);
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::RegisterPublisher(
    const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline,
    std::int32_t max_data_sample_size, std::int32_t number_of_samples, bool compute_checksum,
    const std::string& publishing_uri) {
  Request request;
  // The generated accessors are in lower case, while the name given to call keeps the spelling of
  // the operation.
  auto* in = request.mutable_data()->mutable_registerpublisher();
  in->set_data_stream_identifier(data_stream_identifier);
  // Four neighbouring parameters are 32-bit integers, so the compiler cannot notice a swap; each
  // must go to the field of its own name.
  in->set_latency(latency);
  in->set_deadline(deadline);
  in->set_max_data_sample_size(max_data_sample_size);
  in->set_number_of_samples(number_of_samples);
  in->set_compute_checksum(compute_checksum);
  in->set_publishing_uri(publishing_uri);
  // The case constant and the accessor must name the same Return member: the first tells which
  // result is expected and the second reads it. The template type fixes what the future delivers.
  return call<std::int32_t>(
      "RegisterPublisher", request,
      icd::resultFrom<std::int32_t>(Return::kRegisterPublisher, &Return::registerpublisher));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::UnregisterPublisher(
    const std::string& data_stream_identifier) {
  // The request is built anew for each call, so no field of an earlier call can leak into this
  // one.
  Request request;
  auto* in = request.mutable_data()->mutable_unregisterpublisher();
  in->set_data_stream_identifier(data_stream_identifier);
  // The integer comes from the broker's reply and is passed on without interpretation here.
  return call<std::int32_t>(
      "UnregisterPublisher", request,
      icd::resultFrom<std::int32_t>(Return::kUnregisterPublisher, &Return::unregisterpublisher));
}

::tavo::quib::future<void> DataBrokerRegistrationAsyncImpl::PublishData(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_publishdata();
  in->set_data_stream_identifier(data_stream_identifier);
  // Only the stream identifier travels with this call; the sample contents are not part of the
  // request.
  return call<void>("PublishData", request);
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::RegisterSubscriber(
    const std::string& subscriber_uuid, const std::string& data_stream_identifier,
    const std::string& remote_broker_uri, std::int32_t latency, std::int32_t deadline) {
  Request request;
  auto* in = request.mutable_data()->mutable_registersubscriber();
  // Here the subscriber comes before the stream, the reverse of UnregisterSubscriber. All three
  // leading parameters are strings, so a swapped call still compiles.
  in->set_subscriber_uuid(subscriber_uuid);
  in->set_data_stream_identifier(data_stream_identifier);
  in->set_remote_broker_uri(remote_broker_uri);
  in->set_latency(latency);
  in->set_deadline(deadline);
  return call<std::int32_t>(
      "RegisterSubscriber", request,
      icd::resultFrom<std::int32_t>(Return::kRegisterSubscriber, &Return::registersubscriber));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::RegisterRemoteSubscriber(
    const std::string& remote_broker, const std::string& subscriber_uuid,
    const std::string& data_stream_identifier, std::int32_t latency, std::int32_t deadline) {
  // Uses a request member of its own, separate from RegisterSubscriber, although the arguments are
  // nearly the same, so the serving side can tell the two operations apart.
  Request request;
  auto* in = request.mutable_data()->mutable_registerremotesubscriber();
  // The broker comes first here but third in RegisterSubscriber, and the field is named
  // remote_broker, without the uri suffix used there.
  in->set_remote_broker(remote_broker);
  in->set_subscriber_uuid(subscriber_uuid);
  in->set_data_stream_identifier(data_stream_identifier);
  in->set_latency(latency);
  in->set_deadline(deadline);
  return call<std::int32_t>("RegisterRemoteSubscriber", request,
                            icd::resultFrom<std::int32_t>(Return::kRegisterRemoteSubscriber,
                                                          &Return::registerremotesubscriber));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::UnregisterSubscriber(
    const std::string& data_stream_identifier, const std::string& subscriber_uuid) {
  Request request;
  auto* in = request.mutable_data()->mutable_unregistersubscriber();
  // The stream is the first argument and the subscriber the second; callers that reuse the order
  // of RegisterSubscriber would send each under the other's field.
  in->set_data_stream_identifier(data_stream_identifier);
  in->set_subscriber_uuid(subscriber_uuid);
  return call<std::int32_t>(
      "UnregisterSubscriber", request,
      icd::resultFrom<std::int32_t>(Return::kUnregisterSubscriber, &Return::unregistersubscriber));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::get_max_data_sample_size(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_get_max_data_sample_size();
  in->set_data_stream_identifier(data_stream_identifier);
  // The generated case constant drops the underscores and capitalises the words, while the
  // accessor keeps the operation's own spelling; both still refer to one member.
  return call<std::int32_t>("get_max_data_sample_size", request,
                            icd::resultFrom<std::int32_t>(Return::kGetMaxDataSampleSize,
                                                          &Return::get_max_data_sample_size));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::get_number_of_samples(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_get_number_of_samples();
  in->set_data_stream_identifier(data_stream_identifier);
  // The count asked for is per stream, so the identifier must be set although the operation reads
  // like a plain getter.
  return call<std::int32_t>(
      "get_number_of_samples", request,
      icd::resultFrom<std::int32_t>(Return::kGetNumberOfSamples, &Return::get_number_of_samples));
}

::tavo::quib::future<std::string> DataBrokerRegistrationAsyncImpl::get_publishing_uri(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_get_publishing_uri();
  in->set_data_stream_identifier(data_stream_identifier);
  // The string type is given both to call and to the extractor; the two must agree for the result
  // to fit the future.
  return call<std::string>(
      "get_publishing_uri", request,
      icd::resultFrom<std::string>(Return::kGetPublishingUri, &Return::get_publishing_uri));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::get_notification_port(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_get_notification_port();
  in->set_data_stream_identifier(data_stream_identifier);
  // The port arrives as a signed 32-bit integer, and no range check is made on it here.
  return call<std::int32_t>(
      "get_notification_port", request,
      icd::resultFrom<std::int32_t>(Return::kGetNotificationPort, &Return::get_notification_port));
}

::tavo::quib::future<std::vector<std::string>> DataBrokerRegistrationAsyncImpl::get_statistics(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_get_statistics();
  in->set_data_stream_identifier(data_stream_identifier);
  // The extractor's template type asks for a vector of strings, so callers receive ordinary
  // strings and not the message type of the reply.
  return call<std::vector<std::string>>(
      "get_statistics", request,
      icd::resultFrom<std::vector<std::string>>(Return::kGetStatistics, &Return::get_statistics));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::get_heartbeat_interval() {
  Request request;
  // There are no arguments to set, but this line cannot be dropped: touching the member is what
  // selects the operation. Without it the request would name no operation.
  request.mutable_data()->mutable_get_heartbeat_interval();
  return call<std::int32_t>("get_heartbeat_interval", request,
                            icd::resultFrom<std::int32_t>(Return::kGetHeartbeatInterval,
                                                          &Return::get_heartbeat_interval));
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::get_heartbeat_timeout() {
  Request request;
  // As with the interval, the empty member itself carries the meaning, so the returned pointer is
  // deliberately not kept.
  request.mutable_data()->mutable_get_heartbeat_timeout();
  return call<std::int32_t>(
      "get_heartbeat_timeout", request,
      icd::resultFrom<std::int32_t>(Return::kGetHeartbeatTimeout, &Return::get_heartbeat_timeout));
}

::tavo::quib::future<bool> DataBrokerRegistrationAsyncImpl::get_compute_checksum(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_get_compute_checksum();
  in->set_data_stream_identifier(data_stream_identifier);
  // False is an ordinary answer delivered through the future, the same way as true.
  return call<bool>(
      "get_compute_checksum", request,
      icd::resultFrom<bool>(Return::kGetComputeChecksum, &Return::get_compute_checksum));
}

::tavo::quib::future<std::string> DataBrokerRegistrationAsyncImpl::get_shm_id(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_get_shm_id();
  in->set_data_stream_identifier(data_stream_identifier);
  // The identifier is delivered as text, exactly as the extractor yields it.
  return call<std::string>("get_shm_id", request,
                           icd::resultFrom<std::string>(Return::kGetShmId, &Return::get_shm_id));
}

::tavo::quib::future<bool> DataBrokerRegistrationAsyncImpl::CheckPubRegistrationPermitted(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_checkpubregistrationpermitted();
  in->set_data_stream_identifier(data_stream_identifier);
  // The outcome is a separate request from RegisterPublisher; nothing in this class links the two,
  // so a positive answer reserves nothing on this side.
  return call<bool>("CheckPubRegistrationPermitted", request,
                    icd::resultFrom<bool>(Return::kCheckPubRegistrationPermitted,
                                          &Return::checkpubregistrationpermitted));
}

::tavo::quib::future<bool> DataBrokerRegistrationAsyncImpl::CheckPublisherExists(
    const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_checkpublisherexists();
  in->set_data_stream_identifier(data_stream_identifier);
  // The answer describes the moment the broker handled the request and may be outdated when the
  // future is read.
  return call<bool>(
      "CheckPublisherExists", request,
      icd::resultFrom<bool>(Return::kCheckPublisherExists, &Return::checkpublisherexists));
}

::tavo::quib::future<bool> DataBrokerRegistrationAsyncImpl::CheckRemotePublisherExists(
    const std::string& remote_broker_uri, const std::string& data_stream_identifier) {
  Request request;
  auto* in = request.mutable_data()->mutable_checkremotepublisherexists();
  // The broker URI comes first and the stream second. Both are strings, so only the setter names
  // keep them apart.
  in->set_remote_broker_uri(remote_broker_uri);
  in->set_data_stream_identifier(data_stream_identifier);
  return call<bool>("CheckRemotePublisherExists", request,
                    icd::resultFrom<bool>(Return::kCheckRemotePublisherExists,
                                          &Return::checkremotepublisherexists));
}

::tavo::quib::future<void> DataBrokerRegistrationAsyncImpl::UpdateStatistics(
    const std::string& data_stream_identifier, std::int32_t datavec_size,
    std::uint64_t source_timestamp) {
  Request request;
  auto* in = request.mutable_data()->mutable_updatestatistics();
  in->set_data_stream_identifier(data_stream_identifier);
  in->set_datavec_size(datavec_size);
  // The timestamp stays an unsigned 64-bit value throughout, so large values are not cut down as
  // they would be in the 32-bit size field above.
  in->set_source_timestamp(source_timestamp);
  return call<void>("UpdateStatistics", request);
}

::tavo::quib::future<std::int32_t> DataBrokerRegistrationAsyncImpl::GetMaxPossibleBufferSize(
    std::int32_t max_data_sample_size) {
  Request request;
  auto* in = request.mutable_data()->mutable_getmaxpossiblebuffersize();
  // The only input is a sample size, not a stream, so the question can be asked before a publisher
  // is registered.
  in->set_max_data_sample_size(max_data_sample_size);
  return call<std::int32_t>("GetMaxPossibleBufferSize", request,
                            icd::resultFrom<std::int32_t>(Return::kGetMaxPossibleBufferSize,
                                                          &Return::getmaxpossiblebuffersize));
}

::tavo::quib::future<std::vector<std::string>>
DataBrokerRegistrationAsyncImpl::GetRegisteredStreams() {
  Request request;
  // Selects the operation with an empty member; the list asked for is not limited to one stream,
  // hence no identifier.
  request.mutable_data()->mutable_getregisteredstreams();
  return call<std::vector<std::string>>(
      "GetRegisteredStreams", request,
      icd::resultFrom<std::vector<std::string>>(Return::kGetRegisteredStreams,
                                                &Return::getregisteredstreams));
}

::tavo::quib::future<std::vector<std::string>>
DataBrokerRegistrationAsyncImpl::GetConnectedBrokers() {
  Request request;
  // Same pattern as GetRegisteredStreams: the member must be touched even though it has no fields
  // to fill.
  request.mutable_data()->mutable_getconnectedbrokers();
  // The name, the case constant and the accessor have to be changed together when an operation is
  // added by copying this block, because the list results share one type and a leftover would
  // still compile.
  return call<std::vector<std::string>>(
      "GetConnectedBrokers", request,
      icd::resultFrom<std::vector<std::string>>(Return::kGetConnectedBrokers,
                                                &Return::getconnectedbrokers));
}

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
