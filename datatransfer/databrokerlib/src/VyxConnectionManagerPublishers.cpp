// Publisher side of the service: registration, publishing and forwarding, segment lifetime,
// stream queries.
#include <chrono>
#include <thread>
#include <utility>

#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/VyxConnectionManager.h"
#include "vyx/VyxDataConsumer.h"
#include "vyx/VyxDataProducer.h"
#include "vyx/VyxExceptionLog.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxStreamForwarder.h"

namespace vyx {

namespace {
// Pause between two attempts to copy a queued sample out of the segment.
const int PUBLISHING_PAUSE_MS = 1;
// Poll period of a segment-freeing thread.
const int FREE_SHM_POLL_MS = 100;

// Calls on_local at the first LOCAL subscriber and on_remote at the first REMOTE one, in the
// order in which the two kinds first appear.
void ForFirstOfEachKind(const std::map<std::string, SubscriberType>& subscribers,
                        const std::function<void()>& on_local,
                        const std::function<void()>& on_remote) {
  bool local_done = false;
  bool remote_done = false;
  for (const auto& subscriber : subscribers) {
    if (subscriber.second == LOCAL && !local_done) {
      local_done = true;
      on_local();
    } else if (subscriber.second == REMOTE && !remote_done) {
      remote_done = true;
      on_remote();
    }
    if (local_done && remote_done) break;
  }
}
}  // namespace

bool VyxConnectionManager::CheckPubRegistrationPermitted(
    const std::string& data_stream_identifier) {
  bool permitted = true;
  if (CheckPublisherExists(data_stream_identifier)) {
    permitted = heartbeat_interval > 0 && CheckPublisherReregistration(data_stream_identifier);
  }
  if (CheckStreamIdInUse(data_stream_identifier)) permitted = false;
  return permitted;
}

bool VyxConnectionManager::CheckStreamIdInUse(const std::string& data_stream_identifier) {
  std::lock_guard<std::mutex> lock(consumer_mutex);
  auto it = consumer_map.find(data_stream_identifier);
  return it != consumer_map.end() && !it->second->get_remote_broker_uri().empty();
}

bool VyxConnectionManager::CheckPublisherReregistration(
    const std::string& data_stream_identifier) {
  std::lock_guard<std::mutex> producer_lock(producer_mutex);
  std::lock_guard<std::mutex> client_lock(client_mutex);
  auto client = client_map.find(data_stream_identifier);
  if (producer_map.count(data_stream_identifier) == 0 || client == client_map.end()) {
    return false;
  }
  const long long age = VyxHeartbeatClock::WholeSeconds(client->second, clock->now());
  if (heartbeat_interval < age && age < heartbeat_timeout) {
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Missed " +
                                     std::to_string(age / heartbeat_interval) +
                                     " heartbeats. Reregister Publisher...");
    return true;
  }
  return false;
}

int32_t VyxConnectionManager::RegisterPublisher(const std::string& data_stream_identifier,
                                                int32_t latency, int32_t deadline,
                                                int32_t max_data_sample_size,
                                                int32_t number_of_samples, bool compute_checksum,
                                                const std::string& publishing_uri) {
  const auto lifecycle = lifecycles.Get(data_stream_identifier);
  {
    std::lock_guard<std::mutex> life_lock(lifecycle->mutex());
    // The stream's only writer is the broker that receives it from another broker.
    if (CheckStreamIdInUse(data_stream_identifier)) {
      LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Data stream " + data_stream_identifier +
                                       " is received from a remote Broker. Publisher refused");
      return -1;
    }
    if (CheckSharedMemoryRecreation(data_stream_identifier, max_data_sample_size,
                                    number_of_samples)) {
      const int32_t result = memory_manager->CreateSharedMemory(
          data_stream_identifier, max_data_sample_size, number_of_samples);
      if (result != 1) return result;
      ResetStatistics(data_stream_identifier);
    }
    const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
    if (accessor) {
      accessor->set_compute_checksum(compute_checksum);
      accessor->StartReading();
    }

    std::string uri = publishing_uri;
    {
      std::lock_guard<std::mutex> lock(consumer_mutex);
      auto consumer = consumer_map.find(data_stream_identifier);
      if (consumer != consumer_map.end()) uri = consumer->second->get_publishing_uri();
    }
    try {
      std::lock_guard<std::mutex> lock(producer_mutex);
      if (producer_map.count(data_stream_identifier) == 0) {
        producer_map[data_stream_identifier] = std::make_unique<VyxDataProducer>(
            data_stream_identifier, latency, deadline, uri, logger);
      }
    } catch (const std::exception& e) {
      LogException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: RegisterPublisher");
      // The segment follows the rules of a publisher that left.
      StartFreeShmThread(data_stream_identifier, lifecycle->Advance());
      return -1;
    }
    lifecycle->Advance();
  }

  if (waiting_time > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waiting_time));
  {
    std::lock_guard<std::mutex> lock(consumer_mutex);
    if (consumer_map.count(data_stream_identifier) > 0) {
      NotifySubscribers(data_stream_identifier, producer_mutex);
    }
  }
  {
    std::lock_guard<std::mutex> lock(registered_publishers_mutex);
    registered_publishers.insert(data_stream_identifier);
  }
  RecordHeartbeat(data_stream_identifier);
  CreateStatistics(data_stream_identifier, number_of_samples);
  LogLine(VyxLogger::VYX_INFO,
          "VyxConnectionManager: Publisher registered for data stream " + data_stream_identifier);
  return 1;
}

void VyxConnectionManager::NotifySubscribers(const std::string& data_stream_identifier,
                                             std::mutex& producer_lock) {
  VyxDataConsumer& consumer = *consumer_map.at(data_stream_identifier);
  ForFirstOfEachKind(
      consumer.get_subscribers(),
      [&] { SendNotice("NotifySubscribers", [&] { consumer.Notify(VyxDataConsumer::PUB_REG); }); },
      [&] {
        std::lock_guard<std::mutex> lock(producer_lock);
        auto producer = producer_map.find(data_stream_identifier);
        if (producer == producer_map.end()) return;
        SendNotice("NotifySubscribers",
                   [&] { producer->second->Notify(VyxDataProducer::PUB_REG); });
      });
}

void VyxConnectionManager::PublishData(const std::string& data_stream_identifier) {
  std::lock_guard<std::mutex> lock(consumer_mutex);
  auto it = consumer_map.find(data_stream_identifier);
  if (it == consumer_map.end()) return;
  VyxDataConsumer& consumer = *it->second;
  ForFirstOfEachKind(
      consumer.get_subscribers(), [&] { consumer.Notify(VyxDataConsumer::NEW_DATA); },
      [&] { Forward(data_stream_identifier); });
}

void VyxConnectionManager::Forward(const std::string& data_stream_identifier) {
  const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
  if (!accessor) return;
  accessor->NewData();
  std::lock_guard<std::mutex> producer_lock(producer_mutex);
  if (producer_map.count(data_stream_identifier) == 0) return;
  std::lock_guard<std::mutex> lock(forwarder_mutex);
  auto& forwarder = forwarder_map[data_stream_identifier];
  if (!forwarder) {
    forwarder = std::make_unique<VyxStreamForwarder>([this, data_stream_identifier] {
      SendNotice("Publish", [&] { Publish(data_stream_identifier); });
    });
  }
  forwarder->Wake();
}

std::unique_ptr<VyxStreamForwarder> VyxConnectionManager::TakeForwarder(
    const std::string& data_stream_identifier) {
  std::lock_guard<std::mutex> lock(forwarder_mutex);
  auto it = forwarder_map.find(data_stream_identifier);
  if (it == forwarder_map.end()) return nullptr;
  auto forwarder = std::move(it->second);
  forwarder_map.erase(it);
  return forwarder;
}

void VyxConnectionManager::Publish(const std::string& data_stream_identifier) {
  const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
  if (!accessor) return;
  // Every announced sample in the ring: the unread ones, and those the reader has queued
  // already. An announcement ahead of its write waits for the next run.
  const auto announced = [&] {
    return accessor->get_number_of_readable_elements() > 0 || accessor->get_data_available();
  };
  while (announced()) {
    std::string stream;
    uint32_t checksum = 0;
    int32_t sample_length = 0;
    int64_t writer_index = 0;
    uint64_t timestamp = 0;
    DataSample* sample = nullptr;
    for (int attempt = 0; attempt <= NUM_RETRIES && sample == nullptr && announced(); ++attempt) {
      accessor->get_data_packet(&stream, &checksum, &sample_length, &writer_index, &timestamp,
                                &sample);
      if (sample == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(PUBLISHING_PAUSE_MS));
      }
    }
    if (sample == nullptr) {
      // A slow reader: go on; a reader that is not running: the rest waits for the next
      // announcement.
      if (!accessor->get_reading_active()) break;
      continue;
    }
    std::unique_ptr<DataSample> copy(sample);
    // Built empty and given the copy's buffers: no second copy of the sample.
    DataPacket packet(stream.c_str(), static_cast<int32_t>(checksum), 0);
    packet.sample_length = sample_length;
    packet.writer_index = writer_index;
    packet.timestamp = timestamp;
    packet.sample = std::move(*copy);
    std::lock_guard<std::mutex> lock(producer_mutex);
    auto producer = producer_map.find(data_stream_identifier);
    if (producer != producer_map.end()) producer->second->Publish(packet);
  }
}

int32_t VyxConnectionManager::UnregisterPublisher(const std::string& data_stream_identifier) {
  const auto lifecycle = lifecycles.Get(data_stream_identifier);
  {
    std::lock_guard<std::mutex> life_lock(lifecycle->mutex());
    // A refused publisher of a stream received from another broker cannot end it.
    if (CheckStreamIdInUse(data_stream_identifier)) {
      LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Data stream " + data_stream_identifier +
                                       " is received from a remote Broker. Unregistration ignored");
      return 1;
    }
    // The samples announced so far reach the subscribing brokers before PUB_UNREG.
    TakeForwarder(data_stream_identifier).reset();
    RemovePublisher(data_stream_identifier, *lifecycle);
  }
  TakeForwarder(data_stream_identifier).reset();  // made by an announcement meanwhile
  return 1;
}

void VyxConnectionManager::RemovePublisher(const std::string& data_stream_identifier,
                                           VyxStreamLifecycle& lifecycle) {
  std::lock_guard<std::mutex> consumer_lock(consumer_mutex);
  std::lock_guard<std::mutex> producer_lock(producer_mutex);
  auto consumer = consumer_map.find(data_stream_identifier);
  auto producer = producer_map.find(data_stream_identifier);
  if (consumer != consumer_map.end()) {
    if (producer != producer_map.end()) {
      SendNotice("UnregisterPublisher",
                 [&] { producer->second->Notify(VyxDataProducer::PUB_UNREG); });
    }
    SendNotice("UnregisterPublisher",
               [&] { consumer->second->Notify(VyxDataConsumer::PUB_UNREG); });
  }
  {
    std::lock_guard<std::mutex> lock(registered_publishers_mutex);
    registered_publishers.erase(data_stream_identifier);
  }
  if (producer != producer_map.end()) producer_map.erase(producer);
  std::lock_guard<std::mutex> client_lock(client_mutex);
  client_map.erase(data_stream_identifier);
  LogLine(VyxLogger::VYX_INFO,
          "VyxConnectionManager: Publisher unregistered for data stream " + data_stream_identifier);
  StartFreeShmThread(data_stream_identifier, lifecycle.Advance());
}

void VyxConnectionManager::StartFreeShmThread(const std::string& data_stream_identifier,
                                              uint64_t generation) {
  ++thread_counter;
  std::thread(&VyxConnectionManager::FreeShmThread, this, data_stream_identifier, shm_timeout,
              generation)
      .detach();
}

bool VyxConnectionManager::PublisherReturned(const std::string& data_stream_identifier,
                                             const VyxStreamLifecycle& lifecycle,
                                             uint64_t generation) {
  if (lifecycle.generation() != generation) return true;
  std::lock_guard<std::mutex> lock(producer_mutex);
  return producer_map.count(data_stream_identifier) > 0;
}

void VyxConnectionManager::FreeShmThread(const std::string& data_stream_identifier, int timeout,
                                         uint64_t generation) {
  const auto lifecycle = lifecycles.Get(data_stream_identifier);
  const auto start = std::chrono::steady_clock::now();
  bool keep = false;
  while (timeout > 0 && !stop_threads) {
    {
      std::lock_guard<std::mutex> lock(consumer_mutex);
      if (consumer_map.count(data_stream_identifier) == 0) break;  // nobody reads: delete now
    }
    if (PublisherReturned(data_stream_identifier, *lifecycle, generation)) {
      keep = !stop_threads;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(FREE_SHM_POLL_MS));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (std::chrono::duration_cast<std::chrono::seconds>(elapsed).count() >= timeout) break;
  }
  if (!keep) ReleaseSegment(data_stream_identifier, generation);
  --thread_counter;
}

void VyxConnectionManager::ReleaseSegment(const std::string& data_stream_identifier,
                                          uint64_t generation) {
  const auto lifecycle = lifecycles.Get(data_stream_identifier);
  std::lock_guard<std::mutex> life_lock(lifecycle->mutex());
  // Re-checked under the lifecycle lock: a publisher that registered again keeps its segment.
  if (!stop_threads && PublisherReturned(data_stream_identifier, *lifecycle, generation)) return;
  {
    std::lock_guard<std::mutex> lock(consumer_mutex);
    auto consumer = consumer_map.find(data_stream_identifier);
    if (consumer != consumer_map.end()) {
      SendNotice("FreeShmThread", [&] { consumer->second->Notify(VyxDataConsumer::SHM_DEL); });
      consumer->second->set_memory_accessor(nullptr);
    }
  }
  if (memory_manager->CheckIfShmExists(data_stream_identifier)) {
    DeleteSegment(data_stream_identifier);
    ResetStatistics(data_stream_identifier);
  }
}

void VyxConnectionManager::DeleteSegment(const std::string& data_stream_identifier) {
  const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
  if (accessor) accessor->StopReading();
  memory_manager->DeleteSharedMemory(data_stream_identifier);
}

int32_t VyxConnectionManager::UnregisterPublishers() {
  std::vector<std::string> streams;
  {
    std::lock_guard<std::mutex> lock(producer_mutex);
    for (const auto& producer : producer_map) streams.push_back(producer.first);
  }
  for (const auto& stream : streams) UnregisterPublisher(stream);
  return 1;
}

std::vector<std::string> VyxConnectionManager::GetRegisteredStreams() {
  std::lock_guard<std::mutex> consumer_lock(consumer_mutex);
  std::lock_guard<std::mutex> producer_lock(producer_mutex);
  std::vector<std::string> streams;
  for (const auto& producer : producer_map) streams.push_back(producer.first);
  for (const auto& consumer : consumer_map) {
    if (producer_map.count(consumer.first) == 0) streams.push_back(consumer.first);
  }
  return streams;
}

int32_t VyxConnectionManager::get_max_data_sample_size(const std::string& data_stream_identifier) {
  return memory_manager->get_max_data_sample_size(data_stream_identifier);
}

int32_t VyxConnectionManager::get_number_of_samples(const std::string& data_stream_identifier) {
  return memory_manager->get_number_of_samples(data_stream_identifier);
}

std::string VyxConnectionManager::get_publishing_uri(const std::string& data_stream_identifier) {
  std::lock_guard<std::mutex> lock(producer_mutex);
  auto it = producer_map.find(data_stream_identifier);
  return it == producer_map.end() ? std::string() : it->second->get_publishing_uri();
}

bool VyxConnectionManager::get_compute_checksum(const std::string& data_stream_identifier) {
  const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
  return accessor ? accessor->get_compute_checksum() : false;
}

std::string VyxConnectionManager::get_shm_id(const std::string& data_stream_identifier) {
  return memory_manager->get_shm_id(data_stream_identifier);
}

int32_t VyxConnectionManager::GetMaxPossibleBufferSize(int32_t max_data_sample_size) {
  return memory_manager->GetMaxPossibleBufferSize(max_data_sample_size);
}

}  // namespace vyx
