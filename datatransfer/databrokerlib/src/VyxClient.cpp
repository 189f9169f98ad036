/*
 * Holds the connection to one remote broker and keeps this broker's subscribers registered there.
 * A connection listener drives it: a new connection starts a thread that registers every known
 * subscriber again, a lost one asks the heartbeat thread to stop. The heartbeat thread reports the
 * subscribers as alive and retries registrations that are still pending. The subscriber map and
 * the pending and joining sets share subscriber_mutex, while thread_mutex guards the stop flag and
 * the state of the re-registration thread.
 */
#include "vyx/VyxClient.h"

#include <chrono>

#include "quib/LoadQuib.h"
#include "quib/QuibException.h"
#include "vyx/CaughtException.h"
#include "vyx/PeriodicThread.h"
#include "vyx/UnknownClientReply.h"
#include "vyx/VyxBrokerClient.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {
const int RETRY_PAUSE_S = 1;
}

VyxClient::VyxClient(std::string remote_broker, int32_t repl_time, int32_t hb_interval, int32_t hb_timeout,
                     std::string broker, VyxLogger* vyx_logger)
    : heartbeat(std::make_unique<PeriodicThread>()) {
  Init(std::move(remote_broker), repl_time, hb_interval, hb_timeout, std::move(broker), vyx_logger);
  // A result of 1 means that a client exists, not that it is connected; ticks do nothing until it
  // is.
  if (InitQuibClient() == 1) StartHeartbeat();
}

VyxClient::~VyxClient() {
  connection_listener.unregister();  // waits for a listener call in progress
  {
    std::lock_guard<std::mutex> lock(thread_mutex);
    // Set under the mutex that Pause waits with, so that a pause just beginning cannot miss the
    // wake-up.
    stopping = true;
  }
  thread_wake.notify_all();
  // The re-registration thread may start the heartbeat thread: it is joined first.
  if (reregister_thread.joinable()) reregister_thread.join();
  StopHeartbeat();
  // Released after both threads have ended, as they call the remote broker through it.
  client.reset();
}

void VyxClient::Init(std::string remote_broker, int32_t repl_time, int32_t hb_interval, int32_t hb_timeout,
                     std::string broker, VyxLogger* vyx_logger) {
  remote_broker_uri = std::move(remote_broker);
  reply_time = repl_time;
  heartbeat_interval = hb_interval;
  heartbeat_timeout = hb_timeout;
  broker_uri = std::move(broker);
  logger = vyx_logger;
  connected_to_broker = false;
}

void VyxClient::Log(int severity, const std::string& text) const { VyxLogger::writeToLogger(logger, severity, text); }

int32_t VyxClient::InitQuibClient() {
  // An invalid URI or an unknown scheme leaves the constructor.
  tavo::quib::loadQuibForUri(remote_broker_uri, tavo::quib::QuibProperties());
  try {
    client = CreateBrokerClient(remote_broker_uri, reply_time);
    // Registered before the wait, so that a connection made after it is not missed.
    connection_listener = client->registerConnectionListener([this](bool connected) { OnConnectionChange(connected); });
    connected_to_broker = WaitForConnection(*client, WAIT_FOR_CONNECTION);
    if (connected_to_broker) {
      Log(VyxLogger::VYX_DEBUG, "VyxClient: Broker connection established");
    } else {
      Log(VyxLogger::VYX_ERROR, "VyxClient: Broker connection failed");
    }
    std::lock_guard<std::mutex> lock(thread_mutex);
    // Until now StartReregistration has ignored connection events: no subscriber is known during
    // construction, so there is nothing to register again.
    reconnect_watch = true;
    return 1;
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxClient: InitQuibClient()");
    // The constructor then starts no heartbeat. If the client was never created, Remote() throws
    // on later calls.
    return -1;
  }
}

void VyxClient::OnConnectionChange(bool connected) {
  connected_to_broker = connected;
  if (connected) {
    StartReregistration();
  } else {
    Log(VyxLogger::VYX_ERROR, "VyxClient: Broker connection aborted");
    // Only a request: the listener's thread does not go through the full Stop, which is left to
    // the destructor.
    RequestHeartbeatStop();
  }
}

tavo::vyx::datatransfer::DataBrokerRegistrationSync& VyxClient::Remote() const {
  if (!client) throw tavo::quib::QuibException("VyxClient: no client of " + remote_broker_uri);
  return *client;
}

void VyxClient::StartHeartbeat() {
  if (heartbeat_interval <= 0) {
    Log(VyxLogger::VYX_WARN, "VyxClient: Heartbeat not activated!");
    return;
  }
  {
    std::lock_guard<std::mutex> lock(thread_mutex);
    // Keeps a re-registration that is still running during destruction from starting a new
    // heartbeat thread.
    if (stopping) return;
  }
  PeriodicThread::Loop loop;
  loop.interval = [this] { return std::chrono::seconds(heartbeat_interval); };
  loop.tick = [this] { SendHeartbeats(); };
  loop.on_start = [this] { Log(VyxLogger::VYX_DEBUG, "VyxClient: HeartbeatThread started"); };
  loop.on_end = [this] { Log(VyxLogger::VYX_DEBUG, "VyxClient: HeartbeatThread stopped"); };
  heartbeat->Start(std::move(loop));  // false: runs already
}

void VyxClient::RequestHeartbeatStop() {
  if (!heartbeat->Running()) return;
  Log(VyxLogger::VYX_DEBUG, "VyxClient: Stop HeartbeatThread...");
  heartbeat->RequestStop();
}

void VyxClient::StopHeartbeat() {
  RequestHeartbeatStop();
  heartbeat->Stop();
}

void VyxClient::SendHeartbeats() {
  if (!connected_to_broker) return;
  // Held for the whole round, remote calls included, so no subscriber is added or removed during
  // the iteration.
  std::lock_guard<std::mutex> subscribers(subscriber_mutex);
  for (const auto& subscriber : subscriber_map) {
    // A joining uuid has been added, but its first registration is not answered yet; the remote
    // broker could reply that it does not know it.
    if (joining.count(subscriber.first) == 0) SendHeartbeat(subscriber.first);
    // A uuid the re-registration could not register yet is retried here.
    if (pending.count(subscriber.first) > 0) TryReregisterLocked(subscriber.first);
  }
}

// The caller holds subscriber_mutex, because pending is changed here. SendHeartbeats looks at
// pending right after this call, so a dropped uuid gets its first new registration in the same
// tick.
void VyxClient::SendHeartbeat(const std::string& uuid) {
  try {
    Remote().UpdateHeartbeat(uuid);
  } catch (const std::exception& e) {
    if (!IsUnknownClientReply(e)) {
      LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxClient: HeartbeatThread()");
      return;
    }
    // Dropped there (a heartbeat came too late): registered again as after a reconnection.
    if (pending.insert(uuid).second) {
      Log(VyxLogger::VYX_WARN,
          "VyxClient: The remote Broker has dropped Subscriber " + uuid + ": registering it again");
    }
  }
}

void VyxClient::StartReregistration() {
  std::lock_guard<std::mutex> lock(thread_mutex);
  if (stopping || !reconnect_watch) return;
  if (reregister_running) {
    // Several reconnections during one run are merged into a single further round.
    reregister_requested = true;
    return;
  }
  // The old thread gives up thread_mutex for the last time when it clears reregister_running, so
  // joining it under this lock cannot deadlock. Assigning to a thread that is still joinable would
  // terminate the process.
  if (reregister_thread.joinable()) reregister_thread.join();  // has ended
  reregister_running = true;
  reregister_thread = std::thread(&VyxClient::Reregister, this);
}

void VyxClient::Reregister() {
  while (true) {
    Log(VyxLogger::VYX_INFO, "VyxClient: Reregister at Broker...");
    {
      std::lock_guard<std::mutex> lock(subscriber_mutex);
      // Every subscriber is marked, since a restarted remote broker knows none of them.
      for (const auto& subscriber : subscriber_map) pending.insert(subscriber.first);
    }
    // Registrations that the remote broker still holds (the connection only dropped) are kept
    // alive meanwhile.
    if (heartbeat_interval > 0) StartHeartbeat();
    ReregisterPending();
    std::lock_guard<std::mutex> lock(thread_mutex);
    // Decided under the same lock as in StartReregistration: a new request either is seen here or
    // finds reregister_running false and starts another thread.
    if (!reregister_requested || stopping) {
      reregister_running = false;
      return;
    }
    reregister_requested = false;
  }
}

void VyxClient::ReregisterPending() {
  std::set<std::string> uuids;
  {
    std::lock_guard<std::mutex> lock(subscriber_mutex);
    // A copy is walked, so that subscriber_mutex is free between the attempts and during the
    // pauses.
    uuids = pending;
  }
  for (const auto& uuid : uuids) {
    Attempt attempt = Attempt::FAILED;
    for (int32_t i = 0; i < NUM_RETRIES && attempt != Attempt::DONE; ++i) {
      // The uuids stay pending; the next connection starts a new round for them.
      if (!connected_to_broker) return;
      attempt = TryReregister(uuid);
      // A missing publisher or a refusal is given a second before the next attempt. A call that
      // threw is repeated without a pause.
      if ((attempt == Attempt::NO_PUBLISHER || attempt == Attempt::REFUSED) && !Pause(RETRY_PAUSE_S)) {
        return;
      }
    }
    if (attempt != Attempt::DONE) {
      Log(VyxLogger::VYX_WARN, "VyxClient: Subscriber " + uuid + " not reregistered after " +
                                   std::to_string(NUM_RETRIES) + " attempts, retrying...");
    }
  }
  if (!HasPending() || heartbeat_interval > 0) return;  // the heartbeat retries
  // Without heartbeats this thread has to retry by itself, once a second, until nothing is
  // pending, the connection is lost or the client is being destroyed.
  while (connected_to_broker && HasPending() && Pause(RETRY_PAUSE_S)) {
    std::set<std::string> left;
    {
      std::lock_guard<std::mutex> lock(subscriber_mutex);
      left = pending;
    }
    for (const auto& uuid : left) TryReregister(uuid);
  }
}

// The caller holds subscriber_mutex. It stays held across both remote calls, so
// UnregisterSubscriber cannot remove the uuid between the check and the registration.
VyxClient::Attempt VyxClient::TryReregisterLocked(const std::string& uuid) {
  auto it = subscriber_map.find(uuid);
  if (it == subscriber_map.end() || pending.count(uuid) == 0) {
    pending.erase(uuid);  // forgotten or registered meanwhile
    return Attempt::DONE;
  }
  try {
    if (!Remote().CheckPublisherExists(it->second)) return Attempt::NO_PUBLISHER;
    // Only the answer 1 counts as registered; after any other the uuid stays pending for a later
    // attempt.
    if (Remote().RegisterRemoteSubscriber(broker_uri, uuid, it->second, LATENCY, DEADLINE) == 1) {
      pending.erase(uuid);
      joining.erase(uuid);
      Log(VyxLogger::VYX_INFO, "VyxClient: proceeding");
      return Attempt::DONE;
    }
    Log(VyxLogger::VYX_ERROR, "VyxClient: Error reregistering Subscriber, try again...");
    return Attempt::REFUSED;
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxClient: Reregister()");
    return Attempt::FAILED;
  }
}

VyxClient::Attempt VyxClient::TryReregister(const std::string& uuid) {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  return TryReregisterLocked(uuid);
}

bool VyxClient::HasPending() {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  return !pending.empty();
}

bool VyxClient::Pause(int seconds) {
  std::unique_lock<std::mutex> lock(thread_mutex);
  // wait_for returns the value of stopping, so true means that the full pause has passed and false
  // that the caller should give up.
  return !thread_wake.wait_for(lock, std::chrono::seconds(seconds), [this] { return stopping; });
}

void VyxClient::AddUuid(std::string uuid, std::string dsi) {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  // A uuid already known keeps its first stream and does not become joining again, so its
  // heartbeats go on.
  if (subscriber_map.emplace(uuid, std::move(dsi)).second) joining.insert(std::move(uuid));
}

void VyxClient::UnregisterSubscriber(std::string uuid) {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  auto it = subscriber_map.find(uuid);
  if (connected_to_broker) {
    try {
      // An unknown uuid is still reported to the remote broker, with an empty stream identifier.
      Remote().UnregisterSubscriber(it == subscriber_map.end() ? std::string() : it->second, uuid);
    } catch (const std::exception& e) {
      LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxClient: UnregisterSubscriber()");
    }
  }
  // Forgotten here even when the remote call failed or there was no connection; no heartbeat or
  // re-registration is made for it afterwards.
  if (it != subscriber_map.end()) subscriber_map.erase(it);
  pending.erase(uuid);
  joining.erase(uuid);
}

bool VyxClient::CheckIfEmpty() {
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  return subscriber_map.empty();
}

// Exceptions of the remote call, and the one of Remote() when there is no client, reach the caller
// here and in the getters below.
bool VyxClient::CheckPublisherExists(const std::string& data_stream_identifier) const {
  return Remote().CheckPublisherExists(data_stream_identifier);
}

int32_t VyxClient::RegisterRemoteSubscriber(const std::string& subscriber_uuid,
                                            const std::string& data_stream_identifier, int32_t latency_remote,
                                            int32_t deadline_remote) {
  // Called without subscriber_mutex, so that heartbeats of other subscribers need not wait for the
  // answer.
  const int32_t answer = Remote().RegisterRemoteSubscriber(broker_uri, subscriber_uuid, data_stream_identifier,
                                                           latency_remote, deadline_remote);
  std::lock_guard<std::mutex> lock(subscriber_mutex);
  // Whatever the answer was, heartbeats for this uuid are sent from now on.
  joining.erase(subscriber_uuid);
  return answer;
}

std::string VyxClient::GetPublishingUri(const std::string& data_stream_identifier) const {
  return Remote().get_publishing_uri(data_stream_identifier);
}

int32_t VyxClient::get_max_data_sample_size(const std::string& data_stream_identifier) const {
  return Remote().get_max_data_sample_size(data_stream_identifier);
}

int32_t VyxClient::get_number_of_samples(const std::string& data_stream_identifier) const {
  return Remote().get_number_of_samples(data_stream_identifier);
}

bool VyxClient::get_compute_checksum(const std::string& data_stream_identifier) const {
  return Remote().get_compute_checksum(data_stream_identifier);
}

}  // namespace vyx
