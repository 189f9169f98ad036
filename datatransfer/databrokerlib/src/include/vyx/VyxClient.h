#ifndef VYX_CLIENT_H
#define VYX_CLIENT_H

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "quib/rr/ListenerRegistration.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"

namespace vyx {

class PeriodicThread;
class VyxLogger;

// The broker's client of one other broker: forwards the calls of the remote registration road,
// keeps the registrations of this host's subscribers at the remote broker alive (heartbeat) and
// registers them again after the connection came back, and when the remote broker answers a
// heartbeat that it dropped the subscriber. Its threads are joined by the destructor.
class VyxClient {
 public:
  VyxClient(std::string remote_broker, int32_t repl_time, int32_t hb_interval, int32_t hb_timeout, std::string broker,
            VyxLogger* vyx_logger);
  virtual ~VyxClient();
  VyxClient(const VyxClient&) = delete;
  VyxClient& operator=(const VyxClient&) = delete;

  // Lists a subscriber of this host (uuid -> stream); a listed uuid keeps its stream. It has
  // no heartbeat until its first RegisterRemoteSubscriber.
  void AddUuid(std::string uuid, std::string dsi);
  // Unregisters the subscriber at the remote broker (when connected) and forgets it.
  void UnregisterSubscriber(std::string uuid);
  bool CheckIfEmpty();

  // Calls of the remote broker; errors (time-out, error reply, no client) pass to the caller.
  bool CheckPublisherExists(const std::string& data_stream_identifier) const;
  int32_t RegisterRemoteSubscriber(const std::string& subscriber_uuid, const std::string& data_stream_identifier,
                                   int32_t latency_remote, int32_t deadline_remote);
  std::string GetPublishingUri(const std::string& data_stream_identifier) const;
  int32_t get_max_data_sample_size(const std::string& data_stream_identifier) const;
  int32_t get_number_of_samples(const std::string& data_stream_identifier) const;
  bool get_compute_checksum(const std::string& data_stream_identifier) const;

  bool is_connected() const { return connected_to_broker; }

 protected:
  void Init(std::string remote_broker, int32_t repl_time, int32_t hb_interval, int32_t hb_timeout, std::string broker,
            VyxLogger* vyx_logger);

 private:
  enum class Attempt { DONE, NO_PUBLISHER, REFUSED, FAILED };

  int32_t InitQuibClient();
  void OnConnectionChange(bool connected);
  void StartHeartbeat();
  // Asks the heartbeat thread to end; does not wait.
  void RequestHeartbeatStop();
  void StopHeartbeat();
  // One heartbeat of every listed uuid to the remote broker (subscriber_mutex held for it).
  void SendHeartbeats();
  // The heartbeat of one; a uuid the remote broker does not know becomes pending.
  void SendHeartbeat(const std::string& uuid);
  void StartReregistration();
  void Reregister();
  void ReregisterPending();
  // One attempt to register a listed uuid again.
  Attempt TryReregister(const std::string& uuid);
  // The same, called with subscriber_mutex held.
  Attempt TryReregisterLocked(const std::string& uuid);
  bool HasPending();
  // Waits `seconds` unless the client is destroyed meanwhile; false when it is.
  bool Pause(int seconds);
  void Log(int severity, const std::string& text) const;
  tavo::vyx::datatransfer::DataBrokerRegistrationSync& Remote() const;

  std::map<std::string, std::string> subscriber_map;
  // Listed uuids not (yet) registered again at the remote broker after a reconnection.
  std::set<std::string> pending;
  // Listed uuids whose first registration at the remote broker is still to come.
  std::set<std::string> joining;
  std::atomic<bool> connected_to_broker{false};
  std::string remote_broker_uri;
  std::string broker_uri;
  int32_t reply_time = 0;
  int32_t heartbeat_interval = 0;
  int32_t heartbeat_timeout = 0;
  VyxLogger* logger = nullptr;
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> client;
  tavo::quib::rr::ListenerRegistration connection_listener;
  std::mutex subscriber_mutex;

  std::unique_ptr<PeriodicThread> heartbeat;
  std::mutex thread_mutex;  // guards the flags and the thread object below
  std::condition_variable thread_wake;
  bool stopping = false;
  bool reconnect_watch = false;
  bool reregister_running = false;
  bool reregister_requested = false;
  std::thread reregister_thread;

  const int32_t NUM_RETRIES = 10;
  const int32_t LATENCY = 10000;
  const int32_t DEADLINE = 10;
};

}  // namespace vyx

#endif
