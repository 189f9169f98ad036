/*
 * Keeps the connection to the broker and the registration alive for the classes built on it.
 * InitQUIB creates and connects the client, and the listener turns each connection change into a
 * task on connection_thread. A heartbeat runs beside it and posts a task there too when the broker
 * no longer knows the client. Both ways lead to RenewRegistration, which lets the subclass
 * register again through RetryWhileConnected. Heartbeat and tasks use the client, so both have to
 * be stopped before it is replaced or destroyed.
 */
#include "vyx/VyxDataTransferLib.h"

#include <boost/chrono.hpp>

#include <cctype>

#include <quib/Quib.hpp>

#include "VyxTransferConfig.h"
#include "vyx/CaughtException.h"
#include "vyx/ConfigurationFolder.h"
#include "vyx/ConfigurationKeys.h"
#include "vyx/PeriodicThread.h"
#include "vyx/TaskThread.h"
#include "vyx/UnknownClientReply.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {
const int64_t MS_PER_SECOND = 1000;

// The reply time comes in seconds and goes out in milliseconds, multiplied in 64 bits: 5 becomes
// 5000.
template <class Client>
std::unique_ptr<Client> NewClient(const std::string& broker_uri, int32_t reply_time_s) {
  const network::uri uri(broker_uri);
  return tavo::quib::loadQuibForUri(uri, {})->getClient<Client>(
      uri, {tavo::quib::rr::qos::ReplyTime(int64_t(reply_time_s) * MS_PER_SECOND)}, {});
}
}  // namespace

// The caller's logger is used but not owned: myLogger stays null, and deleting null in the
// destructor does nothing.
VyxDataTransferLib::VyxDataTransferLib(VyxLogger* vyx_logger) : myLogger(nullptr) { Init(vyx_logger); }

// Here the wrapper is created by this object, which keeps it in myLogger and deletes it at the
// end.
VyxDataTransferLib::VyxDataTransferLib(const log4cplus::Logger& log4cplus_logger)
    : myLogger(new VyxLogger(log4cplus_logger)) {
  Init(myLogger);
}

VyxDataTransferLib::~VyxDataTransferLib() {
  // Subclasses end their handlers in their own destructors; this is the last safety net.
  StopConnectionHandling();
  // Follows the connection handling, because a renewal still running there could start the
  // heartbeat again. The logger goes last, as the steps before it may still log.
  StopHeartbeat();
  client.reset();
  delete myLogger;
}

void VyxDataTransferLib::Init(VyxLogger* vyx_logger) {
  latency = LATENCY_DEFAULT;
  deadline = DEADLINE_DEFAULT;
  reply_time = configuration::TRANSFER_REPLY_TIME.default_value;
  heartbeat_interval = HEARTBEAT_INTERVAL_DEFAULT;
  heartbeat_active = false;
  connected_to_broker = false;
  logger = vyx_logger;
  // Both thread objects exist from construction on, so the stop methods can use them without a
  // null check even if nothing was ever started.
  heartbeat = std::make_unique<PeriodicThread>();
  connection_thread = std::make_unique<TaskThread>();
}

// The base class transfers nothing: these calls answer 0 or null, which differs from the 1 that
// InitQUIB returns for success.
int VyxDataTransferLib::RegisterPublisher(std::string, std::string, bool) { return 0; }
int VyxDataTransferLib::UnregisterPublisher() { return 0; }
void VyxDataTransferLib::PublishData() {}
int VyxDataTransferLib::RegisterSubscriber(std::string, std::string, std::string, int32_t) { return 0; }
int VyxDataTransferLib::UnregisterSubscriber() { return 0; }
DataSample* VyxDataTransferLib::ReadData() { return nullptr; }

void VyxDataTransferLib::SetQoS(int vyx_latency, int vyx_deadline) {
  latency = vyx_latency;
  deadline = vyx_deadline;
}

bool VyxDataTransferLib::CheckConfiguration(const std::string& who) const {
  if (configuration_error.empty()) return true;
  Log(VyxLogger::VYX_ERROR, who + ": " + configuration_error + "! Registration refused");
  return false;
}

void VyxDataTransferLib::Log(int severity, const std::string& text) const {
  VyxLogger::writeToLogger(logger, severity, text);
}

// Asks BrokerClientClosed, which locks client_mutex, so it must not be called while that mutex is
// held.
void VyxDataTransferLib::LogException(const std::string& what, const std::string& where) const {
  // What a closed client throws is what its closing was for.
  LogCaughtException(logger, BrokerClientClosed() ? VyxLogger::VYX_DEBUG : VyxLogger::VYX_ERROR, what, where);
}

const std::string VyxDataTransferLib::VerifyPathInBrokerUri(std::string broker_uri) {
  if (broker_uri.empty()) return broker_uri;
  const size_t colon = broker_uri.rfind(':');
  size_t position = colon == std::string::npos ? 0 : colon + 1;
  // The cast matters because isdigit is undefined for negative char values.
  while (position < broker_uri.size() && std::isdigit(static_cast<unsigned char>(broker_uri[position]))) {
    ++position;
  }
  if (position == broker_uri.size()) return broker_uri + BROKER_PATH;
  if (broker_uri.compare(position, std::string::npos, BROKER_PATH) == 0) return broker_uri;
  Log(VyxLogger::VYX_ERROR, "Invalid URI!");
  return "";
}

const std::string VyxDataTransferLib::GetConfigFilePath() { return ConfigurationFile(logger, TRANSFER_CONFIG_FILE); }

std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> VyxDataTransferLib::CreateClient(
    const std::string& broker_uri) const {
  return NewClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(broker_uri, reply_time);
}

void VyxDataTransferLib::SetClient(std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> new_client) {
  std::lock_guard<std::mutex> lock(client_mutex);
  client = std::move(new_client);
  // client_closed outlives the client it was set for: a client that arrives after
  // CloseBrokerClient is closed at once, so a concurrent InitQUIB cannot bring up a usable one.
  if (client && client_closed) client->close();
}

// Closes the client without destroying it, since other threads may still be inside a call on it.
void VyxDataTransferLib::CloseBrokerClient() {
  std::lock_guard<std::mutex> lock(client_mutex);
  client_closed = true;
  if (client) client->close();
}

bool VyxDataTransferLib::BrokerClientClosed() const {
  std::lock_guard<std::mutex> lock(client_mutex);
  return client_closed;
}

std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationAsync> VyxDataTransferLib::CreateAsyncClient(
    const std::string& broker_uri) const {
  return NewClient<tavo::vyx::datatransfer::DataBrokerRegistrationAsync>(broker_uri, reply_time);
}

// Returns 1 once connected and -1 otherwise. Only the check of the URI throws to the caller; later
// exceptions are logged.
int VyxDataTransferLib::InitQUIB(std::string broker_uri) {
  // An unknown scheme or a text that is no URI reaches the caller.
  tavo::quib::loadQuibForUri(broker_uri, {});
  // Whatever used the previous client ends before the client is replaced.
  StopConnectionHandling();
  StopHeartbeat();
  try {
    SetClient(CreateClient(broker_uri));
    int32_t new_reply_time = reply_time;
    CheckHeartbeatTimeout(new_reply_time);
    // The reply time is fixed when a client is created, so a shortened one needs a new client. The
    // old client is released before the new one is made.
    if (new_reply_time != reply_time) {
      reply_time = new_reply_time;
      SetClient(nullptr);
      SetClient(CreateClient(broker_uri));
    }
    // A failed connect also makes the future ready, so success needs both: ready in time and no
    // exception inside.
    auto connected = client->asyncConnect();
    // A closed client fails the wait at once.
    if (connected.wait_for(boost::chrono::seconds(WAIT_FOR_CONNECTION)) == boost::future_status::ready &&
        !connected.has_exception()) {
      connected_to_broker = true;
      Log(VyxLogger::VYX_DEBUG, "VyxDataTransferLib: Broker connection established");
      return 1;
    }
    connected_to_broker = false;
    if (BrokerClientClosed()) {
      Log(VyxLogger::VYX_DEBUG, "VyxDataTransferLib: Broker client closed before it connected");
    } else {
      Log(VyxLogger::VYX_ERROR, "VyxDataTransferLib: Broker connection failed");
    }
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataTransferLib: InitQUIB()");
  }
  return -1;
}

// Keeps the reply time below the broker's heartbeat timeout. With a timeout of 10 s, a reply time
// of 5 stays, while 10 or more becomes 9. If the query throws, new_reply_time keeps the caller's
// value.
void VyxDataTransferLib::CheckHeartbeatTimeout(int32_t& new_reply_time) {
  try {
    const int32_t timeout = client->get_heartbeat_timeout();
    if (reply_time < timeout) return;
    Log(VyxLogger::VYX_WARN, "heartbeat_timeout has to be greater than reply_time!");
    new_reply_time = timeout - 1;
    Log(VyxLogger::VYX_INFO, "heartbeat timeout [s]: " + std::to_string(timeout));
    Log(VyxLogger::VYX_INFO, "new reply time [s]: " + std::to_string(new_reply_time));
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataTransferLib: CheckHeartbeatTimeout()");
  }
}

// Replaces a running heartbeat. With an interval of 0 or less the old one is still stopped and the
// new values are stored, but no thread starts.
void VyxDataTransferLib::StartHeartbeat(int32_t interval, std::string id) {
  std::lock_guard<std::mutex> guard(heartbeat_mutex);
  heartbeat->Stop();
  heartbeat_interval = interval;
  identifier = std::move(id);
  registration_lost = false;
  if (interval <= 0) {
    Log(VyxLogger::VYX_WARN, "VyxDataTransferLib: Heartbeat not activated!");
    return;
  }
  // Set before Start, so that a loop that ends early cannot have its false overwritten by this
  // true.
  heartbeat_active = true;
  PeriodicThread::Loop loop;
  loop.interval = [interval] { return std::chrono::seconds(interval); };
  // The tick has its own copy of the id and does not read the member that a later StartHeartbeat
  // changes.
  loop.tick = [this, id = identifier] { HeartbeatThread(id); };
  loop.on_start = [this] { Log(VyxLogger::VYX_DEBUG, "VyxDataTransferLib: HeartbeatThread started"); };
  loop.on_end = [this] { heartbeat_active = false; };
  heartbeat->Start(std::move(loop));
}

void VyxDataTransferLib::StopHeartbeat() {
  std::lock_guard<std::mutex> guard(heartbeat_mutex);
  heartbeat->Stop();
}

void VyxDataTransferLib::HeartbeatThread(const std::string& id) {
  try {
    client->UpdateHeartbeat(id);
  } catch (const std::exception& e) {
    // Other failures, such as a broken connection, say nothing about the registration; the next
    // tick simply tries again.
    if (!IsUnknownClientReply(e)) {
      LogException(e.what(), "VyxDataTransferLib: HeartbeatThread()");
      return;
    }
    // Only the first unknown-client reply posts a renewal; later ticks return here until
    // StartHeartbeat clears the flag.
    if (registration_lost.exchange(true)) return;
    Log(VyxLogger::VYX_WARN,
        "VyxDataTransferLib: The Broker has dropped " + id + " (a heartbeat came too late): registering again");
    // The renewal stops and restarts this very heartbeat, so it has to run on another thread than
    // the tick.
    connection_thread->Post([this] { OnRegistrationLost(); });
  }
}

void VyxDataTransferLib::OnConnectionBack() { RenewRegistration("Broker connection back"); }

void VyxDataTransferLib::OnRegistrationLost() { RenewRegistration("Registration dropped by the Broker"); }

void VyxDataTransferLib::RenewRegistration(const std::string& occasion) {
  std::lock_guard<std::mutex> lock(registration_mutex);
  // A task may have been posted before the registration was given up; it then finds nothing to
  // renew.
  if (!HoldsRegistration()) {
    Log(VyxLogger::VYX_DEBUG, Name() + ": " + occasion + ", no registration to renew");
    StopHeartbeat();
    return;
  }
  const RetryEnd end = Reregister();
  // Lost again, or being stopped: the next reconnection starts over.
  if (end == RetryEnd::ABANDONED || (end == RetryEnd::DONE && HoldsRegistration())) return;
  // No heartbeat for a registration that the broker does not hold: its answers would go unheard.
  StopHeartbeat();
  Log(VyxLogger::VYX_ERROR, Name() + ": Registration not renewed, heartbeat stopped");
}

void VyxDataTransferLib::RegisterConnectionListener() {
  connection_listener = client->registerConnectionListener([this](bool connected) {
    // Set at once and not in the task, so a RetryWhileConnected that is already occupying
    // connection_thread sees the loss at its next check.
    connected_to_broker = connected;
    connection_thread->Post([this, connected] {
      if (connected) {
        OnConnectionBack();
      } else {
        OnConnectionLost();
      }
    });
  });
}

void VyxDataTransferLib::StopConnectionHandling() {
  // The listener goes first, so that it posts no further tasks while the thread is being stopped.
  connection_listener.unregister();
  connection_thread->Stop();
}

// A pause of 0 ms serves as a test for being stopped. Pauses lie only between attempts: 3 failed
// attempts wait twice and then give EXHAUSTED. With attempts at 0 the result is EXHAUSTED without
// a try.
VyxDataTransferLib::RetryEnd VyxDataTransferLib::RetryWhileConnected(int32_t attempts,
                                                                     const std::function<bool()>& attempt) {
  for (int32_t done = 0; done < attempts; ++done) {
    // Lost again (the next reconnection starts over), or the handling is being stopped.
    if (!connected_to_broker || !connection_thread->Pause(std::chrono::milliseconds(0))) {
      return RetryEnd::ABANDONED;
    }
    if (attempt()) return RetryEnd::DONE;
    if (done + 1 < attempts && !connection_thread->Pause(std::chrono::seconds(THREAD_PAUSE_SEC))) {
      return RetryEnd::ABANDONED;
    }
  }
  return RetryEnd::EXHAUSTED;
}

}  // namespace vyx
