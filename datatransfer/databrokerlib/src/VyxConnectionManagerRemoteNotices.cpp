// Publisher notices (PUB_REG, PUB_UNREG) of a stream received from another broker.
#include "vyx/VyxBrokerClient.h"
#include "vyx/VyxConnectionManager.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxDataConsumer.h"
#include "vyx/VyxDataProducer.h"
#include "vyx/VyxExceptionLog.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryManager.h"

namespace vyx {

void VyxConnectionManager::ProcessNotificationEvent(NotificationType type,
                                                    const std::string& data_stream_identifier) {
  if (type == tavo::vyx::datatransfer::PUB_REG) {
    PubRegNotification(data_stream_identifier);
  } else if (type == tavo::vyx::datatransfer::PUB_UNREG) {
    PubUnregNotification(data_stream_identifier);
  }
}

void VyxConnectionManager::PubRegNotification(const std::string& data_stream_identifier) {
  LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: PUB_REG notification received");
  const auto lifecycle = lifecycles.Get(data_stream_identifier);
  std::lock_guard<std::mutex> life_lock(lifecycle->mutex());
  std::string remote_broker_uri;
  {
    std::lock_guard<std::mutex> lock(consumer_mutex);
    auto consumer = consumer_map.find(data_stream_identifier);
    if (consumer == consumer_map.end()) return;
    remote_broker_uri = consumer->second->get_remote_broker_uri();
  }
  try {
    std::lock_guard<std::mutex> lock(producer_mutex);
    if (producer_map.count(data_stream_identifier) == 0) {
      producer_map[data_stream_identifier] = std::make_unique<VyxDataProducer>(logger);
    }
  } catch (const std::exception& e) {
    LogException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: PubRegNotification");
  }
  lifecycle->Advance();  // a segment-freeing thread now keeps the local segment

  // The publisher may have come back with other sizes.
  try {
    auto client = CreateBrokerClient(remote_broker_uri, reply_time);
    if (!WaitForConnection(*client, WAIT_FOR_CONNECT)) {
      throw std::runtime_error("VyxConnectionManager: Remote Broker connection failed");
    }
    const int32_t max_data_sample_size = client->get_max_data_sample_size(data_stream_identifier);
    const int32_t number_of_samples = client->get_number_of_samples(data_stream_identifier);
    if (CheckSharedMemoryRecreation(data_stream_identifier, max_data_sample_size,
                                    number_of_samples)) {
      if (memory_manager->CreateSharedMemory(data_stream_identifier, max_data_sample_size,
                                             number_of_samples) == 1) {
        LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Shared memory created");
      } else {
        LogLine(VyxLogger::VYX_ERROR, "VyxConnectionManager: Error creating shared memory");
      }
    }
  } catch (const std::exception& e) {
    LogException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: PubRegNotification");
  }
  std::lock_guard<std::mutex> lock(consumer_mutex);
  auto consumer = consumer_map.find(data_stream_identifier);
  if (consumer == consumer_map.end()) return;
  // The consumer writes into the segment that exists now, or drops the samples.
  consumer->second->set_memory_accessor(
      memory_manager->get_memory_accessor(data_stream_identifier));
  SendNotice("PubRegNotification",
             [&] { consumer->second->Notify(VyxDataConsumer::PUB_REG); });
}

void VyxConnectionManager::PubUnregNotification(const std::string& data_stream_identifier) {
  LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: PUB_UNREG notification received");
  const auto lifecycle = lifecycles.Get(data_stream_identifier);
  std::lock_guard<std::mutex> life_lock(lifecycle->mutex());
  {
    std::lock_guard<std::mutex> lock(producer_mutex);
    auto producer = producer_map.find(data_stream_identifier);
    if (producer != producer_map.end() && producer->second->is_placeholder()) {
      producer_map.erase(producer);
    }
  }
  {
    std::lock_guard<std::mutex> lock(consumer_mutex);
    auto consumer = consumer_map.find(data_stream_identifier);
    if (consumer != consumer_map.end()) {
      SendNotice("PubUnregNotification",
                 [&] { consumer->second->Notify(VyxDataConsumer::PUB_UNREG); });
    }
  }
  StartFreeShmThread(data_stream_identifier, lifecycle->Advance());
}

}  // namespace vyx
