#ifndef VYX_DATA_TRANSFER_LIB_H
#define VYX_DATA_TRANSFER_LIB_H

#include <log4cplus/logger.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <quib/rr/ListenerRegistration.h>

#include "vyx/VyxSampleRecords.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationAsync.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"

namespace vyx {

class PeriodicThread;
class TaskThread;
class VyxLogger;

// Common base of the data publisher, the data subscriber and the statistics client: the
// connection to one data broker, the reply-time rule, the heartbeat thread, the broker URI
// check and the location of "datatransferlib.ini".
//
// Connection changes reported by the middleware are handled one after the other on a thread
// of the object (OnConnectionLost / OnConnectionBack of the subclass); the middleware's own
// thread only records the new state.
class VyxDataTransferLib {
 public:
  explicit VyxDataTransferLib(VyxLogger* vyx_logger);
  // Logs through an owned VyxLogger that wraps `logger`.
  explicit VyxDataTransferLib(const log4cplus::Logger& log4cplus_logger);
  // Ends the connection handling and the heartbeat; releases the broker client.
  virtual ~VyxDataTransferLib();

  VyxDataTransferLib(const VyxDataTransferLib&) = delete;
  VyxDataTransferLib& operator=(const VyxDataTransferLib&) = delete;

  virtual int RegisterPublisher(std::string uri, std::string dsi, bool compute_crc);
  virtual int UnregisterPublisher();
  virtual void PublishData();
  virtual int RegisterSubscriber(std::string uri, std::string dsi, std::string remote_uri, int32_t interval);
  virtual int UnregisterSubscriber();
  virtual DataSample* ReadData();

  // Latency in ms and deadline in s, sent with the next registration.
  void SetQoS(int vyx_latency, int vyx_deadline);

 protected:
  // Connects the broker client (URI already completed): 1 when connected, -1 when not. An
  // unknown middleware scheme or a URI that does not parse raises.
  int InitQUIB(std::string broker_uri);
  // A second client of the broker (URI already completed, same reply time) whose calls return
  // at once with a future of the reply. Not connected yet.
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationAsync> CreateAsyncClient(
      const std::string& broker_uri) const;
  // Lowers new_reply_time below the broker's heartbeat time-out when needed.
  void CheckHeartbeatTimeout(int32_t& new_reply_time);
  // The URI ending in "<port>/broker/Broker1", or empty ("Invalid URI!" logged).
  const std::string VerifyPathInBrokerUri(std::string broker_uri);
  const std::string GetConfigFilePath();

  // Starts the heartbeat (a running one is stopped first); nothing for an interval <= 0.
  void StartHeartbeat(int32_t interval, std::string id);
  // Stops the heartbeat and returns once its thread has ended; does nothing when none runs.
  void StopHeartbeat();

  // Registers the connection listener with the broker client (replacing an earlier one).
  void RegisterConnectionListener();
  // Removes the listener and ends the connection handling; a handler that runs is waited for.
  // Not from a handler.
  void StopConnectionHandling();
  // Handlers of connection changes, run on the object's connection thread. A connection that
  // comes back renews the registration the object holds.
  virtual void OnConnectionLost() {}
  virtual void OnConnectionBack();
  // Handler, on the connection thread, of the broker's answer to a heartbeat that it holds no
  // registration of the heartbeat's identifier (it dropped it: its heartbeats came too late):
  // renews the registration. Run once until the heartbeat is started again.
  virtual void OnRegistrationLost();
  // For a handler: runs `attempt` up to `attempts` times, 1 s apart, while the connection is
  // up and the handling is not being stopped. `attempt` returns true when it is done (also for
  // a final refusal) and false to be tried again.
  enum class RetryEnd { DONE, EXHAUSTED, ABANDONED };
  RetryEnd RetryWhileConnected(int32_t attempts, const std::function<bool()>& attempt);
  // Whether the object holds a registration that the broker may have lost (registered, with
  // its ring); none here.
  virtual bool HoldsRegistration() const { return false; }
  // Registers again at the broker with RetryWhileConnected, (re)starting the heartbeat; a
  // refusal for good ends with DONE and HoldsRegistration() false.
  virtual RetryEnd Reregister() { return RetryEnd::DONE; }
  // The class's name at the start of its log lines.
  virtual std::string Name() const { return "VyxDataTransferLib"; }

  // Closes the broker client from any thread, and every client InitQUIB makes from then on: a
  // connection or a call that waits for the broker ends at once, failing. For a registration that
  // is to end early; the object reaches its broker no more.
  void CloseBrokerClient();
  bool BrokerClientClosed() const;

  // False, after the error line "<who>: <why>! Registration refused", when the configuration
  // is refused.
  bool CheckConfiguration(const std::string& who) const;

  void Log(int severity, const std::string& text) const;
  // "EXCEPTION: <what>" and "thrown in <where>", as errors (debug lines once the client was closed).
  void LogException(const std::string& what, const std::string& where) const;

  int latency;
  int deadline;
  int32_t reply_time;
  int32_t heartbeat_interval;
  std::atomic<bool> heartbeat_active;
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> client;
  std::atomic<bool> connected_to_broker;
  tavo::quib::rr::ListenerRegistration connection_listener;
  // Held by a registration from its listener on, and by the reconnection handlers: a handler
  // sees a registration only once it has come to its end. Never held while the connection
  // handling is stopped.
  std::mutex registration_mutex;
  VyxLogger* logger;
  VyxLogger* myLogger;
  // Why "datatransferlib.ini" is refused (a line that is no INI, a key given twice, a value that
  // is not a whole number or above its maximum); empty when it is not. Registrations are
  // refused then.
  std::string configuration_error;

 private:
  void Init(VyxLogger* vyx_logger);
  // One tick of the heartbeat thread: UpdateHeartbeat(id).
  void HeartbeatThread(const std::string& id);
  // Registers again when the object holds a registration. The heartbeat stops when it does not,
  // and when the registration could not be renewed (logged), as after a lost connection.
  void RenewRegistration(const std::string& occasion);
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> CreateClient(
      const std::string& broker_uri) const;
  // Replaces the broker client (null: none); after CloseBrokerClient the new one is closed at once.
  void SetClient(std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> new_client);

  std::string identifier;
  const std::string BROKER_PATH = "/broker/Broker1";
  const int LATENCY_DEFAULT = 10000;
  const int DEADLINE_DEFAULT = 10;
  const int32_t HEARTBEAT_INTERVAL_DEFAULT = 1;

  std::mutex heartbeat_mutex;  // start and stop of the heartbeat thread
  std::unique_ptr<PeriodicThread> heartbeat;
  // OnRegistrationLost is posted and its heartbeat has not been started again.
  std::atomic<bool> registration_lost{false};
  std::unique_ptr<TaskThread> connection_thread;
  mutable std::mutex client_mutex;  // the replacement of client and its closing by another thread
  bool client_closed = false;
};

}  // namespace vyx

#endif
