// Publisher side of the service: registration, publishing and forwarding, segment lifetime,
// stream queries.
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

#include "vyx/CaughtException.h"
#include "vyx/VyxBrokerHeap.h"
#include "vyx/VyxConnectionManager.h"
#include "vyx/VyxDataConsumer.h"
#include "vyx/VyxDataProducer.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxMemoryAccessorTypes.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxSegment.h"
#include "vyx/VyxStreamForwarder.h"

namespace vyx {

namespace {
// Pause between two attempts to copy a queued sample out of the segment.
const int PUBLISHING_PAUSE_MS = 1;

// Calls on_local at the first LOCAL subscriber and on_remote at the first REMOTE one, in the
// order in which the two kinds first appear.
void ForFirstOfEachKind(const std::map<std::string, SubscriberType>& subscribers, const std::function<void()>& on_local,
                        const std::function<void()>& on_remote) {
  // One call per kind is enough, because a notice goes to the whole kind and not to one
  // subscriber. With {a: REMOTE, b: LOCAL, c: REMOTE}, on_remote runs at a, on_local at b, and the
  // loop ends before c. An empty map calls neither.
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

// Answers only for this moment and reserves nothing, so a true result can be outdated by the time
// of registration. RegisterPublisher therefore checks again under the lifecycle lock.
bool VyxConnectionManager::CheckPubRegistrationPermitted(const std::string& data_stream_identifier) {
  if (!CheckStreamIdentifier(data_stream_identifier, "Publisher")) return false;
  bool permitted = true;
  if (CheckPublisherExists(data_stream_identifier)) {
    permitted = heartbeat_interval > 0 && CheckPublisherReregistration(data_stream_identifier);
  }
  // Tested last so that it overrides a permitted re-registration: a stream received from another
  // broker takes no local publisher.
  if (CheckStreamIdInUse(data_stream_identifier)) permitted = false;
  return permitted;
}

// A stream counts as received from another broker when its consumer carries a remote broker URI.
// Without a consumer the answer is false.
bool VyxConnectionManager::CheckStreamIdInUse(const std::string& data_stream_identifier) {
  const auto consumer = streams.Consumer(data_stream_identifier);
  return consumer && !consumer->get_remote_broker_uri().empty();
}

// Decides by the age of the last heartbeat. With an interval of 2 s and a time-out of 10 s, age 2
// is refused, age 5 is allowed and logged as 5 / 2 = 2 missed heartbeats, and age 10 is allowed as
// gone. Callers must make sure that heartbeat_interval is above 0, since it is a divisor here.
bool VyxConnectionManager::CheckPublisherReregistration(const std::string& data_stream_identifier) {
  if (!streams.Producer(data_stream_identifier)) return false;
  VyxHeartbeatClock::TimePoint last_heartbeat;
  {
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    auto client = heartbeats.find(data_stream_identifier);
    // No entry also means that a registration is in progress, because RegisterPublisher takes the
    // entry out while it works. A second publisher is refused during that time.
    if (client == heartbeats.end()) return false;
    last_heartbeat = client->second;
  }
  const long long age = VyxHeartbeatClock::WholeSeconds(last_heartbeat, clock->now());
  if (age <= heartbeat_interval) return false;  // alive: one writer per stream
  if (age < heartbeat_timeout) {
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Missed " + std::to_string(age / heartbeat_interval) +
                                     " heartbeats. Reregister Publisher...");
  } else {
    // Gone, whether or not the heartbeat check has dropped it yet.
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: No heartbeat of the Publisher of " + data_stream_identifier +
                                     " within the heartbeat time-out (the last one " + std::to_string(age) +
                                     " s ago): it counts as gone. Reregister Publisher...");
  }
  return true;
}

// The where text becomes part of the log line, so "Publisher" ends it with "Publisher refused".
bool VyxConnectionManager::CheckStreamIdentifier(const std::string& data_stream_identifier, const std::string& where) {
  if (IsValidStreamIdentifier(data_stream_identifier)) return true;
  // The name itself is not logged: it may hold anything.
  LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Invalid data stream identifier (" + StreamIdentifierRule() +
                                   "). " + where + " refused");
  return false;
}

// Goes by the publisher_registered flag, which RegisterPublisher sets before the producer exists.
// Call it with the stream's lifecycle lock held, otherwise the answer and the reservation that
// follows are not one step.
bool VyxConnectionManager::PublisherRegistrationPermitted(const std::string& data_stream_identifier,
                                                          const std::string& publishing_uri) {
  bool registered = false;
  std::shared_ptr<VyxDataProducer> producer;
  // Both values are read in one visit so that they belong to the same moment. The shared pointer
  // keeps the producer usable after the visit ends.
  streams.Visit(data_stream_identifier, [&](VyxStreamRecord& record) {
    registered = record.publisher_registered;
    producer = record.producer;
  });
  if (!registered) return true;
  // The registered publisher registers again with the data topic it was given.
  if (!publishing_uri.empty() && producer && producer->get_publishing_uri() == publishing_uri) return true;
  // Any other publisher gets the stream only when heartbeats are supervised and the registered one
  // has been silent for longer than the interval.
  return heartbeat_interval > 0 && CheckPublisherReregistration(data_stream_identifier);
}

// Returns 1 on success, -1 when refused, the result of CreateSegment when that fails, or the
// answer derived from the exception when the producer cannot be built. Segment and producer are
// set up under the lifecycle lock; the pause and the notices to subscribers come after it is
// released, so they do not block other work on the stream.
int32_t VyxConnectionManager::RegisterPublisher(const std::string& data_stream_identifier, int32_t latency,
                                                int32_t deadline, int32_t max_data_sample_size,
                                                int32_t number_of_samples, bool compute_checksum,
                                                const std::string& publishing_uri) {
  if (!CheckStreamIdentifier(data_stream_identifier, "Publisher")) return -1;
  const auto record = streams.Get(data_stream_identifier);
  {
    // UnregisterPublisher, DropPublisher and ReleaseSegment take the same lock, so none of them
    // can remove the producer or delete the segment halfway through a registration.
    std::lock_guard<std::mutex> life_lock(record->lifecycle());
    // The stream's only writer is the broker that receives it from another broker.
    if (CheckStreamIdInUse(data_stream_identifier)) {
      LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Data stream " + data_stream_identifier +
                                       " is received from a remote Broker. Publisher refused");
      return -1;
    }
    // Checked and reserved in one step: one writer per stream.
    if (!PublisherRegistrationPermitted(data_stream_identifier, publishing_uri)) {
      LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Data stream " + data_stream_identifier +
                                       " has a registered Publisher. Publisher refused");
      return -1;
    }
    // Already true when a publisher registers again. A failed attempt puts this value back instead
    // of clearing the flag, so the earlier reservation survives.
    bool registered_before = false;
    streams.Visit(*record, [&](VyxStreamRecord& held) {
      registered_before = held.publisher_registered;
      held.publisher_registered = true;
    });
    // Not supervised until its registration is done: the heartbeat check does not drop it
    // meanwhile, and nobody else registers it again.
    std::optional<VyxHeartbeatClock::TimePoint> last_heartbeat;
    {
      std::lock_guard<std::mutex> lock(heartbeat_mutex);
      const auto it = heartbeats.find(data_stream_identifier);
      if (it != heartbeats.end()) {
        last_heartbeat = it->second;
        heartbeats.erase(it);
      }
    }
    // Undoes the reservation on failure. The old heartbeat time goes back unchanged, so
    // supervision continues from the real last sign of life; emplace leaves a heartbeat recorded
    // in the meantime untouched.
    const auto refuse = [&](int32_t result) {
      streams.Visit(*record, [&](VyxStreamRecord& held) { held.publisher_registered = registered_before; });
      if (last_heartbeat) {
        std::lock_guard<std::mutex> lock(heartbeat_mutex);
        heartbeats.emplace(data_stream_identifier, *last_heartbeat);
      }
      return result;
    };
    // When no recreation is needed, the existing segment stays in use and its statistics go on
    // counting.
    if (CheckSharedMemoryRecreation(data_stream_identifier, max_data_sample_size, number_of_samples)) {
      const int32_t result = CreateSegment(data_stream_identifier, max_data_sample_size, number_of_samples);
      if (result != 1) return refuse(result);
      ResetStatistics(data_stream_identifier);
    }
    // Applied to a kept segment as well, so a publisher that registers again can change the
    // checksum setting and reading is started again.
    const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
    if (accessor) {
      accessor->set_compute_checksum(compute_checksum);
      accessor->StartReading();
    }

    // The data topic that subscribing brokers stay subscribed to.
    const auto consumer = streams.Consumer(data_stream_identifier);
    // Remote subscribers can be there before the publisher. Their forwarding memory is prepared
    // now, before the first sample arrives.
    if (consumer && consumer->get_number_of_remote_subscribers() > 0) PrefaultForwardedSamples(data_stream_identifier);
    const std::string uri = consumer ? consumer->get_publishing_uri() : publishing_uri;
    try {
      // A producer that is still there is kept together with its data topic; the latency and
      // deadline passed in are used only for a new one. The new producer is built before the
      // record is touched, so an exception leaves the record without a half-made one.
      if (!streams.Producer(data_stream_identifier)) {
        auto producer = std::make_shared<VyxDataProducer>(data_stream_identifier, latency, deadline, uri, logger,
                                                          forwarding_properties);
        streams.Visit(*record, [&](VyxStreamRecord& held) { held.producer = std::move(producer); });
      }
    } catch (const std::exception& e) {
      LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: RegisterPublisher()");
      // The segment follows the rules of a publisher that left.
      StartFreeShmThread(record, data_stream_identifier, record->Advance());
      return refuse(RegistrationAnswer(e));
    }
    // Moves the record to a new generation. A FreeShmThread started by an earlier unregistration
    // holds the old one and therefore leaves the segment alone.
    record->Advance();
  }
  // Release threads still waiting for this stream see the new generation now and end, instead of
  // sleeping until their deadline.
  WakeSegmentReleases();

  // A wait that StopWaiting can cut short, so a registration does not hold up the shutdown.
  if (waiting_time > 0) PauseUnlessStopping(std::chrono::milliseconds(waiting_time));
  // Looked up again because the consumer may have come or gone during the pause.
  const auto consumer = streams.Consumer(data_stream_identifier);
  if (consumer) NotifySubscribers(data_stream_identifier, *consumer);
  // Heartbeat supervision starts here, after the pause, so the waiting time does not count as
  // silence.
  RecordHeartbeat(data_stream_identifier);
  CreateStatistics(data_stream_identifier, number_of_samples);
  LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Publisher registered for data stream " + data_stream_identifier);
  return 1;
}

// Local subscribers are told through the consumer, remote ones through the producer. Without a
// producer the remote notice is skipped.
void VyxConnectionManager::NotifySubscribers(const std::string& data_stream_identifier, VyxDataConsumer& consumer) {
  ForFirstOfEachKind(
      consumer.get_subscribers(),
      [&] { SendNotice("NotifySubscribers", [&] { consumer.Notify(VyxDataConsumer::PUB_REG); }); },
      [&] {
        const auto producer = streams.Producer(data_stream_identifier);
        if (!producer) return;
        SendNotice("NotifySubscribers", [&] { producer->Notify(VyxDataProducer::PUB_REG); });
      });
}

// Local subscribers are notified directly in the caller's thread, while samples for remote ones
// are handed to the stream's forwarder. Without a consumer there is nobody to tell and nothing
// happens.
void VyxConnectionManager::PublishData(const std::string& data_stream_identifier) {
  const auto consumer = streams.Consumer(data_stream_identifier);
  if (!consumer) return;
  ForFirstOfEachKind(
      consumer->get_subscribers(), [&] { consumer->Notify(VyxDataConsumer::NEW_DATA); },
      [&] { Forward(data_stream_identifier); });
}

void VyxConnectionManager::PrefaultForwardedSamples(const std::string& data_stream_identifier) const {
  const int32_t size = memory_manager->get_max_data_sample_size(data_stream_identifier);
  // The size is widened before the addition, so a sample size near the int32_t limit does not
  // overflow. A size of 0 or less means there is nothing to prepare.
  if (size > 0) VyxBrokerHeap::OfThisProcess().PrefaultForwardedSamples(static_cast<size_t>(size) + META_DATA_LENGTH);
}

void VyxConnectionManager::Forward(const std::string& data_stream_identifier) {
  const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
  if (!accessor) return;
  // Announced before the forwarder is woken, so that its run finds the sample through the
  // announced() test in Publish.
  accessor->NewData();
  // Testing the producer and creating the forwarder happen in one visit. TakePublisherSide empties
  // both in one visit too, so no forwarder can appear for a publisher that has just been taken
  // out.
  streams.Visit(data_stream_identifier, [&](VyxStreamRecord& record) {
    if (!record.producer) return;
    // Created at the first sample for a remote subscriber; streams with local subscribers only
    // never get one. The callback holds its own reference to the producer, which therefore lives
    // at least as long as the forwarder.
    if (!record.forwarder) {
      std::shared_ptr<VyxDataProducer> producer = record.producer;
      record.forwarder = std::make_unique<VyxStreamForwarder>([this, data_stream_identifier, producer] {
        SendNotice("Publish", [&] { Publish(data_stream_identifier, *producer); });
      });
    }
    record.forwarder->Wake();
  });
}

// Call it inside a visit of the record. The moves leave both pointers null, which makes Forward
// return early, and the caller can destroy the forwarder after the visit has ended.
VyxConnectionManager::PublisherSide VyxConnectionManager::TakePublisherSide(VyxStreamRecord& record) {
  PublisherSide side;
  side.producer = std::move(record.producer);
  side.forwarder = std::move(record.forwarder);
  return side;
}

// Runs as the forwarder's callback and drains the ring rather than sending one sample, so a single
// run can serve several announcements.
void VyxConnectionManager::Publish(const std::string& data_stream_identifier, VyxDataProducer& producer) {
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
    // Makes up to NUM_RETRIES + 1 attempts with a pause after each failure: with 3 retries that is
    // 4 attempts and about 4 ms. It ends early when nothing is announced any more.
    for (int attempt = 0; attempt <= NUM_RETRIES && sample == nullptr && announced(); ++attempt) {
      accessor->get_data_packet(&stream, &checksum, &sample_length, &writer_index, &timestamp, &sample);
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
    // The raw pointer is owned from here on, so the sample is freed at the end of the round even
    // if publishing throws.
    std::unique_ptr<DataSample> copy(sample);
    // Built empty and given the copy's buffers: no second copy of the sample.
    DataPacket packet(stream.c_str(), static_cast<int32_t>(checksum), 0);
    // Set by hand because the packet was built with length 0 and knows nothing of the sample it is
    // about to receive.
    packet.sample_length = sample_length;
    packet.writer_index = writer_index;
    packet.timestamp = timestamp;
    packet.sample = std::move(*copy);
    producer.Publish(packet);
  }
}

// Returns 1 in every case, also for a stream without a publisher, so callers cannot tell from the
// result whether anything was removed.
int32_t VyxConnectionManager::UnregisterPublisher(const std::string& data_stream_identifier) {
  if (!IsValidStreamIdentifier(data_stream_identifier)) return 1;  // never registered
  const auto record = streams.Get(data_stream_identifier);
  std::lock_guard<std::mutex> life_lock(record->lifecycle());
  UnregisterPublisherLocked(record, data_stream_identifier);
  return 1;
}

// last_heartbeat is the time on which the caller based its decision. If the entry has changed
// since, for example from 100 s to 112 s, the publisher is alive and stays.
void VyxConnectionManager::DropPublisher(const std::string& data_stream_identifier,
                                         VyxHeartbeatClock::TimePoint last_heartbeat) {
  const auto record = streams.Get(data_stream_identifier);
  std::lock_guard<std::mutex> life_lock(record->lifecycle());
  {
    // Released before UnregisterPublisherLocked is called, which locks the same non-recursive
    // mutex and would otherwise deadlock.
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    const auto it = heartbeats.find(data_stream_identifier);
    if (it == heartbeats.end() || it->second != last_heartbeat) return;  // heard of, or registering again
  }
  UnregisterPublisherLocked(record, data_stream_identifier);
}

// The caller must hold the record's lifecycle lock. The order matters: detach the publisher side,
// finish forwarding, send the notices, destroy the producer, and only then start the countdown for
// the segment.
void VyxConnectionManager::UnregisterPublisherLocked(const std::shared_ptr<VyxStreamRecord>& record,
                                                     const std::string& data_stream_identifier) {
  // A refused publisher of a stream received from another broker cannot end it.
  if (CheckStreamIdInUse(data_stream_identifier)) {
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Data stream " + data_stream_identifier +
                                     " is received from a remote Broker. Unregistration ignored");
    return;
  }
  // Taken out together: an announcement from now on starts no forwarding.
  PublisherSide side;
  std::shared_ptr<VyxDataConsumer> consumer;
  streams.Visit(*record, [&](VyxStreamRecord& held) {
    side = TakePublisherSide(held);
    held.publisher_registered = false;
    consumer = held.consumer;
  });
  // The samples announced so far reach the subscribing brokers before PUB_UNREG.
  side.forwarder.reset();
  // Without a consumer there are no subscribers, so both notices are left out.
  if (consumer) {
    if (side.producer) {
      SendNotice("UnregisterPublisher", [&] { side.producer->Notify(VyxDataProducer::PUB_UNREG); });
    }
    SendNotice("UnregisterPublisher", [&] { consumer->Notify(VyxDataConsumer::PUB_UNREG); });
  }
  // Kept until now because the notice to the remote subscribers is sent through it.
  side.producer.reset();
  {
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    heartbeats.erase(data_stream_identifier);
  }
  LogLine(VyxLogger::VYX_INFO,
          "VyxConnectionManager: Publisher unregistered for data stream " + data_stream_identifier);
  // The segment outlives its publisher for up to shm_timeout seconds, so a restarted publisher can
  // take it over. Advancing the generation makes earlier release threads for this stream outdated.
  StartFreeShmThread(record, data_stream_identifier, record->Advance());
}

void VyxConnectionManager::StartFreeShmThread(const std::shared_ptr<VyxStreamRecord>& record,
                                              const std::string& data_stream_identifier, uint64_t generation,
                                              bool leftover) {
  // Counted before the thread exists; otherwise the destructor could see 0 while a detached thread
  // is about to use this object. The thread gets its own copies of the record pointer and the
  // name, so the references in FreeShmThread stay valid.
  ++thread_counter;
  std::thread(&VyxConnectionManager::FreeShmThread, this, record, data_stream_identifier, shm_timeout, generation,
              leftover)
      .detach();
}

void VyxConnectionManager::WakeSegmentReleases() {
  { std::lock_guard<std::mutex> lock(release_mutex); }
  // The brief lock before this call closes a gap: a waiter that has tested its condition but is
  // not asleep yet still holds the mutex, so the wake-up cannot slip in between and get lost.
  // Callers must not hold release_mutex themselves.
  release_wakeup.notify_all();
}

void VyxConnectionManager::StopWaiting() {
  // Set before the wake-up, so that each waiter finds the flag when it tests its condition again.
  stop_threads = true;
  WakeSegmentReleases();
}

void VyxConnectionManager::PauseUnlessStopping(std::chrono::milliseconds duration) {
  std::unique_lock<std::mutex> lock(release_mutex);
  // The condition absorbs spurious wake-ups, and a stop requested earlier ends the pause at once.
  release_wakeup.wait_for(lock, duration, [this] { return stop_threads.load(); });
}

// A thread started with generation 7 finds 8 after a new registration and gets true. The producer
// test covers a record that has a producer although its generation is unchanged.
bool VyxConnectionManager::PublisherReturned(VyxStreamRecord& record, uint64_t generation) {
  if (record.generation() != generation) return true;
  bool has_producer = false;
  streams.Visit(record, [&](VyxStreamRecord& held) { has_producer = held.producer != nullptr; });
  return has_producer;
}

void VyxConnectionManager::FreeShmThread(const std::shared_ptr<VyxStreamRecord>& record,
                                         const std::string& data_stream_identifier, int timeout, uint64_t generation,
                                         bool leftover) {
  // Stays false for a time-out of 0 or less, so the segment is then released without waiting.
  bool keep = false;
  if (timeout > 0) {
    // Woken when the publisher comes back, the consumer goes or the service stops.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    bool returned = false;
    std::unique_lock<std::mutex> lock(release_mutex);
    // With a time-out of 30 s and a registration after 12 s, the wait ends at 12 s with returned
    // set, and the segment is kept. If nothing happens it ends at 30 s with returned false. The
    // steady clock keeps changes of the system time out of this.
    release_wakeup.wait_until(lock, deadline, [&] {
      if (stop_threads) return true;
      bool has_consumer = false;
      streams.Visit(*record, [&](VyxStreamRecord& held) { has_consumer = held.consumer != nullptr; });
      if (!has_consumer && !leftover) return true;  // nobody reads: delete now
      returned = PublisherReturned(*record, generation);
      return returned;
    });
    // A stop takes precedence: the segment is then released even if its publisher has come back.
    keep = returned && !stop_threads;
  }
  // release_mutex is free again at this point. ReleaseSegment takes the lifecycle lock and sends
  // notices, and the other release threads need not wait for that.
  if (!keep) ReleaseSegment(*record, data_stream_identifier, generation, leftover);
  // The last step: the destructor waits for the count to reach 0.
  std::lock_guard<std::mutex> lock(release_mutex);
  --thread_counter;
  // Notified with the mutex still held: whoever waits for the count cannot leave the wait, and so
  // cannot destroy the condition variable, before this call is done.
  release_wakeup.notify_all();
}

// Takes the lifecycle lock itself, so it must not be called with that lock held.
void VyxConnectionManager::ReleaseSegment(VyxStreamRecord& record, const std::string& data_stream_identifier,
                                          uint64_t generation, bool leftover) {
  std::lock_guard<std::mutex> life_lock(record.lifecycle());
  // Re-checked under the lifecycle lock: a publisher that registered again keeps its segment.
  if (!stop_threads && PublisherReturned(record, generation)) return;
  // A leftover adopted by a registration meanwhile (its publisher's, or the reception of the
  // stream from another broker) is in use: it ends as that registration's segment.
  if (leftover && memory_manager->CheckIfShmExists(data_stream_identifier)) {
    LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Leftover shared memory " +
                                     memory_manager->get_shm_id(data_stream_identifier) + " is in use and kept");
    return;
  }
  const auto consumer = streams.Consumer(data_stream_identifier);
  // The consumer is told and loses its accessor before the segment is deleted, so it is not left
  // with access to memory that is gone.
  if (consumer) {
    SendNotice("FreeShmThread", [&] { consumer->Notify(VyxDataConsumer::SHM_DEL); });
    consumer->set_memory_accessor(nullptr);
  }
  if (memory_manager->CheckIfShmExists(data_stream_identifier)) {
    DeleteSegment(data_stream_identifier);
    ResetStatistics(data_stream_identifier);
  } else if (memory_manager->DeleteSharedMemory(data_stream_identifier)) {
    // Left by an earlier broker, and no publisher took it over.
    LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Leftover shared memory " +
                                     memory_manager->get_shm_id(data_stream_identifier) + " removed");
  }
}

void VyxConnectionManager::RemoveLeftoverSegments() {
  for (const auto& stream : memory_manager->LeftoverStreams()) {
    // Such a name is refused at registration, so no publisher could ever take the segment over and
    // waiting would be pointless.
    if (!IsValidStreamIdentifier(stream)) {
      memory_manager->DeleteSharedMemory(stream);
      LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Leftover shared memory of an invalid stream name removed");
      continue;
    }
    LogLine(VyxLogger::VYX_INFO, "VyxConnectionManager: Leftover shared memory " + memory_manager->get_shm_id(stream) +
                                     " is removed unless its Publisher registers within " +
                                     std::to_string(shm_timeout) + " s");
    const auto record = streams.Get(stream);
    // The generation is read, not advanced, because nothing has changed for the stream yet. A
    // registration advances it and thereby cancels this release. The leftover flag makes the
    // thread wait the full time even though no consumer exists.
    StartFreeShmThread(record, stream, record->generation(), true);
  }
}

int32_t VyxConnectionManager::CreateSegment(const std::string& data_stream_identifier, int32_t max_data_sample_size,
                                            int32_t number_of_samples) {
  bool replaced = false;
  const int32_t result =
      memory_manager->CreateSharedMemory(data_stream_identifier, max_data_sample_size, number_of_samples, &replaced);
  // Only a replaced segment concerns the consumer, which must let go of the old one. For a segment
  // created for the first time no notice is sent.
  const auto consumer = replaced ? streams.Consumer(data_stream_identifier) : nullptr;
  if (consumer) SendNotice("CreateSegment", [&] { consumer->Notify(VyxDataConsumer::SHM_DEL); });
  return result;
}

void VyxConnectionManager::DeleteSegment(const std::string& data_stream_identifier) {
  const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
  // Reading ends before the memory goes away, so the reader does not run on a deleted segment.
  if (accessor) accessor->StopReading();
  memory_manager->DeleteSharedMemory(data_stream_identifier);
}

// The names are collected first and handled afterwards, because UnregisterPublisher takes the
// lifecycle lock and visits the records itself, which should not happen inside VisitAll.
int32_t VyxConnectionManager::UnregisterPublishers() {
  std::vector<std::string> published;
  streams.VisitAll([&](const std::string& stream, VyxStreamRecord& record) {
    if (record.producer) published.push_back(stream);
  });
  for (const auto& stream : published) UnregisterPublisher(stream);
  return 1;
}

// Streams with a producer come first, then those with a consumer only. A stream with both is
// listed once, in the first group; a record with neither is left out.
std::vector<std::string> VyxConnectionManager::GetRegisteredStreams() {
  std::vector<std::string> published;
  std::vector<std::string> received_only;
  streams.VisitAll([&](const std::string& stream, VyxStreamRecord& record) {
    if (record.producer) {
      published.push_back(stream);
    } else if (record.consumer) {
      received_only.push_back(stream);
    }
  });
  published.insert(published.end(), received_only.begin(), received_only.end());
  return published;
}

int32_t VyxConnectionManager::get_max_data_sample_size(const std::string& data_stream_identifier) {
  return memory_manager->get_max_data_sample_size(data_stream_identifier);
}

int32_t VyxConnectionManager::get_number_of_samples(const std::string& data_stream_identifier) {
  return memory_manager->get_number_of_samples(data_stream_identifier);
}

std::string VyxConnectionManager::get_publishing_uri(const std::string& data_stream_identifier) {
  const auto producer = streams.Producer(data_stream_identifier);
  // An empty string means that the stream has no producer.
  return producer ? producer->get_publishing_uri() : std::string();
}

bool VyxConnectionManager::get_compute_checksum(const std::string& data_stream_identifier) {
  const auto accessor = memory_manager->get_memory_accessor(data_stream_identifier);
  // A stream without a segment gives false, the same answer as one whose checksums are switched
  // off.
  return accessor ? accessor->get_compute_checksum() : false;
}

std::string VyxConnectionManager::get_shm_id(const std::string& data_stream_identifier) {
  return memory_manager->get_shm_id(data_stream_identifier);
}

int32_t VyxConnectionManager::GetMaxPossibleBufferSize(int32_t max_data_sample_size) {
  return memory_manager->GetMaxPossibleBufferSize(max_data_sample_size);
}

}  // namespace vyx
