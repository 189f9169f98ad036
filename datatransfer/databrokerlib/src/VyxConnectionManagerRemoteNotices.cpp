// Publisher notices (PUB_REG, PUB_UNREG) of a stream received from another broker.
#include "vyx/CaughtException.h"
#include "vyx/VyxBrokerClient.h"
#include "vyx/VyxConnectionManager.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxDataConsumer.h"
#include "vyx/VyxDataProducer.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryManager.h"

namespace vyx {

// CreateDataConsumer connects this to the consumer's notification_signal, so it is called for the
// notices of streams received from another broker. A type other than the two below is dropped
// without a log line.
void VyxConnectionManager::ProcessNotificationEvent(NotificationType type, const std::string& data_stream_identifier) {
  if (type == tavo::vyx::datatransfer::PUB_REG) {
    PubRegNotification(data_stream_identifier);
  } else if (type == tavo::vyx::datatransfer::PUB_UNREG) {
    PubUnregNotification(data_stream_identifier);
  }
}

// The lifecycle lock is held from the look-up of the consumer to the notice at the end, calls to
// the remote broker included, so no registration or unregistration of the same stream can change
// the consumer or the segment in between.
void VyxConnectionManager::PubRegNotification(const std::string& data_stream_identifier) {
  LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: PUB_REG notification received");
  const auto record = streams.Get(data_stream_identifier);
  std::lock_guard<std::mutex> life_lock(record->lifecycle());
  std::shared_ptr<VyxDataConsumer> consumer = streams.Consumer(data_stream_identifier);
  // The consumer is looked up under the lock because an unregistration that ran first may have
  // taken it out; then nobody is left to tell.
  if (!consumer) return;
  const std::string remote_broker_uri = consumer->get_remote_broker_uri();
  try {
    // The placeholder fills the producer slot for a publisher that lives at the other broker.
    // CheckPublisherUsingStream lets a placeholder pass, while a real producer makes it refuse a
    // remote subscription. A failure here is logged and does not stop the set-up below.
    if (!streams.Producer(data_stream_identifier)) {
      auto placeholder = std::make_shared<VyxDataProducer>(logger);
      streams.Visit(*record, [&](VyxStreamRecord& held) { held.producer = std::move(placeholder); });
    }
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: PubRegNotification()");
  }
  record->Advance();  // a segment-freeing thread now keeps the local segment
  WakeSegmentReleases();

  // The local subscribers are told once the local copy fits the returned publisher; when it
  // cannot be set up, they are told at a later registration of the publisher whose set-up works.
  if (!SetUpReturnedPublisherSegment(data_stream_identifier, remote_broker_uri)) return;
  // The consumer writes into the segment that exists now.
  consumer->set_memory_accessor(memory_manager->get_memory_accessor(data_stream_identifier));
  SendNotice("PubRegNotification", [&] { consumer->Notify(VyxDataConsumer::PUB_REG); });
}

// True means that a segment with the publisher's sizes exists, whether it was kept or newly made.
// Each failure, thrown or returned by CreateSegment, ends in the log line at the bottom and false.
// The caller holds the stream's lifecycle lock.
bool VyxConnectionManager::SetUpReturnedPublisherSegment(const std::string& data_stream_identifier,
                                                         const std::string& remote_broker_uri) {
  try {
    // The publisher may have come back with other sizes.
    auto client = CreateBrokerClient(remote_broker_uri, reply_time);
    if (!WaitForConnection(*client, WAIT_FOR_CONNECT)) {
      throw std::runtime_error("VyxConnectionManager: Remote Broker connection failed");
    }
    const int32_t max_data_sample_size = client->get_max_data_sample_size(data_stream_identifier);
    const int32_t number_of_samples = client->get_number_of_samples(data_stream_identifier);
    // On a difference in size this call has already deleted the old segment and taken the accessor
    // from the consumer, which is why the caller sets the accessor again after success.
    if (!CheckSharedMemoryRecreation(data_stream_identifier, max_data_sample_size, number_of_samples)) return true;
    const int32_t created = CreateSegment(data_stream_identifier, max_data_sample_size, number_of_samples);
    if (created == 1) {
      LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Shared memory created");
      return true;
    }
    LogLine(VyxLogger::VYX_ERROR,
            "VyxConnectionManager: Error creating shared memory (" + std::to_string(created) + ")");
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: PubRegNotification()");
  }
  LogLine(VyxLogger::VYX_ERROR, "VyxConnectionManager: The remote Publisher of " + data_stream_identifier +
                                    " registered again, but the local shared memory could not be set up for it: "
                                    "the local Subscribers are not told");
  return false;
}

void VyxConnectionManager::PubUnregNotification(const std::string& data_stream_identifier) {
  LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: PUB_UNREG notification received");
  const auto record = streams.Get(data_stream_identifier);
  PublisherSide placeholder;  // goes after the lock
  std::lock_guard<std::mutex> life_lock(record->lifecycle());
  std::shared_ptr<VyxDataConsumer> consumer;
  streams.Visit(*record, [&](VyxStreamRecord& held) {
    // Only a placeholder is taken out; a real local producer stays in the record.
    if (held.producer && held.producer->is_placeholder()) placeholder = TakePublisherSide(held);
    consumer = held.consumer;
  });
  if (consumer) {
    SendNotice("PubUnregNotification", [&] { consumer->Notify(VyxDataConsumer::PUB_UNREG); });
  }
  // The number from Advance marks this departure. A later PUB_REG advances the record again, and
  // by that the thread can tell that its number is out of date.
  StartFreeShmThread(record, data_stream_identifier, record->Advance());
}

}  // namespace vyx
