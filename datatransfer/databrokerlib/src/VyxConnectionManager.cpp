// Service core: settings, heartbeat supervision, statistics, plain getters, destruction.
#include "vyx/VyxConnectionManager.h"

#include <chrono>
#include <network/uri.hpp>
#include <stdexcept>

#include "quib/QuibException.h"
#include "vyx/CaughtException.h"
#include "vyx/ConfigurationFolder.h"
#include "vyx/ConfigurationValue.h"
#include "vyx/IniFile.h"
#include "vyx/PeriodicThread.h"
#include "vyx/UnknownClientReply.h"
#include "vyx/VyxBrokerConfig.h"
#include "vyx/VyxClient.h"
#include "vyx/VyxDataConsumer.h"
#include "vyx/VyxDataProducer.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxProducerConsumerBase.h"
#include "vyx/VyxPublisher.h"
#include "vyx/VyxStreamForwarder.h"

namespace vyx {

namespace {
// A setting, its key (range and default) and the warning logged when it is below its minimum.
struct SettingCheck {
  // Refers to the manager's own member, so that ReadIni can read and correct all settings in one
  // loop.
  int32_t& value;
  const ConfigurationKey& key;
  const char* warning;
};
}  // namespace

// Uses the real clock; the other constructor takes one from the caller, such as a clock that a
// test moves forward.
VyxConnectionManager::VyxConnectionManager(VyxMemoryManager* mmgr, VyxLogger* vyx_logger, std::string uri_string,
                                           std::string config)
    : VyxConnectionManager(mmgr, vyx_logger, std::move(uri_string), std::move(config),
                           std::make_shared<VyxHeartbeatClock>()) {}

VyxConnectionManager::VyxConnectionManager(VyxMemoryManager* mmgr, VyxLogger* vyx_logger, std::string uri_string,
                                           std::string config, std::shared_ptr<const VyxHeartbeatClock> heartbeat_clock)
    : clock(std::move(heartbeat_clock)),
      heartbeat(std::make_unique<PeriodicThread>()),
      forwarding_properties(VyxPublisher::ForwardingProperties()) {
  Init(mmgr, vyx_logger, std::move(uri_string), std::move(config));
  // Defaults come first, because ReadIni leaves them untouched when the folder has no settings
  // file.
  LoadDefaults();
  ReadIni();
  // The topics' port range is read by each producer and consumer; a wrong one stops the broker
  // at start already.
  VyxProducerConsumerBase::ReadPortRange(logger);
  PrintConfigValues();
  // Started last: its thread reads the final settings, and an exception from the steps before it
  // leaves no thread running.
  StartHeartbeat();
}

VyxConnectionManager::~VyxConnectionManager() {
  // Ended first, since a tick could still unregister clients while the streams are being taken
  // apart below.
  StopHeartbeat();
  stop_threads = true;
  {
    // Segment-freeing threads end at once now (deleting their segments).
    std::unique_lock<std::mutex> lock(release_mutex);
    release_wakeup.notify_all();
    // The freeing threads work on this object, so destruction may not go on before the last one
    // has counted itself out.
    release_wakeup.wait(lock, [this] { return thread_counter == 0; });
  }
  // Forwarding threads, endpoints and clients still held are stopped here, outside the locks:
  // their threads call into this object.
  std::vector<PublisherSide> publisher_sides;
  std::vector<std::shared_ptr<VyxDataConsumer>> consumers;
  streams.VisitAll([&](const std::string&, VyxStreamRecord& record) {
    // Only moves the parts out of the record; stopping them here would happen inside the visit.
    publisher_sides.push_back(TakePublisherSide(record));
    if (record.consumer) consumers.push_back(std::move(record.consumer));
  });
  for (auto& side : publisher_sides) side.forwarder.reset();
  for (auto& consumer : consumers) consumer->StopSubscription();
  consumers.clear();
  std::map<std::string, std::shared_ptr<VyxClient>> clients;
  {
    std::lock_guard<std::mutex> lock(vyx_clients_mutex);
    // Swapped out so that the clients are destroyed without the mutex: the destructor of a
    // VyxClient joins its threads, which may be waiting for a remote reply.
    clients.swap(vyx_clients);
  }
  clients.clear();
  publisher_sides.clear();
}

void VyxConnectionManager::Init(VyxMemoryManager* mmgr, VyxLogger* vyx_logger, std::string uri_string,
                                std::string config) {
  memory_manager = mmgr;
  logger = vyx_logger;
  broker_uri = std::move(uri_string);
  config_file = std::move(config);
  stop_threads = false;
  thread_counter = 0;
  // Covers a null clock given by the caller, as heartbeats are timed through it without a further
  // check.
  if (!clock) clock = std::make_shared<VyxHeartbeatClock>();
  SetTopicBindHost();
}

void VyxConnectionManager::SetTopicBindHost() const {
  std::string host;
  try {
    host = network::uri(broker_uri).host();
  } catch (const std::exception&) {
    // not a URI: topics on every interface
  }
  VyxPublisher::set_bind_host(host);
}

void VyxConnectionManager::LogLine(int severity, const std::string& text) const {
  VyxLogger::writeToLogger(logger, severity, text);
}

void VyxConnectionManager::LoadDefaults() {
  shm_timeout = SHM_TIMEOUT_DEFAULT;
  waiting_time = WAITING_TIME_DEFAULT;
  reply_time = REPLY_TIME_DEFAULT;
  heartbeat_interval = HEARTBEAT_INTERVAL_DEFAULT;
  heartbeat_timeout = HEARTBEAT_TIMEOUT_DEFAULT;
}

std::string VyxConnectionManager::GetConfigPath() { return ConfigurationFolder(logger); }

void VyxConnectionManager::ReadIni() {
  // A file named by the broker's -o option must be there; the folder's may be missing.
  const bool named = !config_file.empty();
  // The path found is kept in the member, because the error text at the end of this method names
  // the file.
  if (!named) config_file = ConfigurationFile(logger, BROKER_CONFIG_FILE);
  const auto file = ReadBrokerConfigFile(logger, "VyxConnectionManager", config_file, named);
  // The folder has no file: the values of LoadDefaults stay in force, and the checks below are
  // skipped.
  if (!file) return;
  const UnusedSettings unused = FindUnusedSettings(*file, BROKER_CONFIG_FILE);
  // Logged before the error is thrown, so that the warnings are not lost when the broker stops.
  for (const std::string& warning : unused.warnings) LogLine(VyxLogger::VYX_WARN, warning);
  if (!unused.error.empty()) throw std::runtime_error(unused.error);
  const SettingCheck checks[] = {
      {shm_timeout, configuration::SHM_TIMEOUT, "shm_timeout should be at least 2s! Reset to default value (10s)."},
      {waiting_time, configuration::WAITING_TIME,
       "waiting_time should be at least 1000ms! Reset to default value (1000ms)."},
      {reply_time, configuration::BROKER_REPLY_TIME, "reply_time should be at least 2s! Reset to default value (6s)."},
      {heartbeat_interval, configuration::HEARTBEAT_INTERVAL,
       "heartbeat_interval should be at least 1s (or set to 0 if you want to switch the "
       "heartbeat off)! Reset to default value (1s)."},
      {heartbeat_timeout, configuration::HEARTBEAT_TIMEOUT,
       "heartbeat_timeout should be at least 3s! Reset to default value (10s)."},
  };
  // A key that is missing, not a whole number or above its maximum leaves the constructor: the
  // broker stops.
  for (const auto& check : checks) check.value = RequiredBrokerSetting(*file, check.key);
  // Runs after all keys have been read. A value below its minimum does not stop the broker, unlike
  // one above its maximum: a shm_timeout of 1 is replaced by the default of 10 with a warning,
  // while 2 is kept.
  for (const auto& check : checks) {
    if (check.value < check.key.minimum) {
      LogLine(VyxLogger::VYX_WARN, check.warning);
      check.value = check.key.default_value;
    }
  }
  // A call may take up to reply_time, so a client waiting for one reply could miss its heartbeat
  // time-out. Both values are replaced even if only one is unusual: a reply time of 8 with a
  // time-out of 5 becomes 6 and 10.
  if (reply_time >= heartbeat_timeout) {
    LogLine(VyxLogger::VYX_WARN,
            "heartbeat_timeout should be greater than reply_time! Reset to default values "
            "(10s | 6s).");
    heartbeat_timeout = HEARTBEAT_TIMEOUT_DEFAULT;
    reply_time = REPLY_TIME_DEFAULT;
  }
  // A client's next heartbeat is due one interval after its last: it must come before the
  // time-out, or the client is dropped between two of its heartbeats.
  if (heartbeat_interval > 0 && heartbeat_interval >= heartbeat_timeout) {
    // Tested after the corrections above, so on the values that will be used. An interval of 10
    // with a time-out of 10 is refused, while an interval of 0 switches heartbeats off and is not
    // compared.
    const ConfigurationKey& interval = configuration::HEARTBEAT_INTERVAL;
    const ConfigurationKey& timeout = configuration::HEARTBEAT_TIMEOUT;
    throw std::runtime_error(SettingText(config_file, interval.path, WithUnit(heartbeat_interval, interval)) +
                             " is not below " + SettingText(timeout.path, WithUnit(heartbeat_timeout, timeout)) +
                             ": clients would be dropped between two of their heartbeats");
  }
}

// Called after ReadIni, so the log shows the values in force after corrections and not those
// written in the file.
void VyxConnectionManager::PrintConfigValues() {
  LogLine(VyxLogger::VYX_DEBUG, "shm timeout [s]: " + std::to_string(shm_timeout));
  LogLine(VyxLogger::VYX_DEBUG, "waiting time [ms]: " + std::to_string(waiting_time));
  LogLine(VyxLogger::VYX_DEBUG, "reply time for QUIB clients [s]: " + std::to_string(reply_time));
  LogLine(VyxLogger::VYX_DEBUG, "heartbeat interval [s]: " + std::to_string(heartbeat_interval));
  LogLine(VyxLogger::VYX_DEBUG, "heartbeat timeout [s]: " + std::to_string(heartbeat_timeout));
}

void VyxConnectionManager::StartHeartbeat() {
  if (heartbeat_interval <= 0) {
    // Without this thread no client is dropped for missing heartbeats.
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Heartbeat not activated!");
    return;
  }
  PeriodicThread::Loop loop;
  loop.interval = [this] { return std::chrono::seconds(heartbeat_interval); };
  loop.tick = [this] { CheckHeartbeats(); };
  loop.on_start = [this] { LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: HeartbeatThread started"); };
  heartbeat->Start(std::move(loop));
}

void VyxConnectionManager::StopHeartbeat() {
  // True as well when an interval of 0 kept the thread from being started.
  if (!heartbeat->Running()) return;
  LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: Stop heartbeat thread...");
  heartbeat->Stop();
  LogLine(VyxLogger::VYX_DEBUG, "VyxConnectionManager: HeartbeatThread stopped");
}

// Drops the clients that have been silent for longer than heartbeat_timeout. A publisher is
// recorded under its stream identifier and a subscriber under its uuid, so the identifier alone
// decides which way it is unregistered.
void VyxConnectionManager::CheckHeartbeats() {
  std::map<std::string, VyxHeartbeatClock::TimePoint> clients;
  {
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    // A copy is checked, so that heartbeats can be recorded while clients are being unregistered.
    // It may be out of date by the time an entry is reached, hence the comparison at the end of
    // the loop.
    clients = heartbeats;
  }
  for (const auto& client : clients) {
    const std::string& identifier = client.first;
    // The age is counted in whole seconds and may equal the limit: with a time-out of 10 a client
    // is kept at 10 and dropped at 11.
    if (VyxHeartbeatClock::WholeSeconds(client.second, clock->now()) <= heartbeat_timeout) {
      continue;
    }
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Missing Heartbeat for client: " + identifier);
    LogLine(VyxLogger::VYX_WARN, "VyxConnectionManager: Unregister client now...");
    if (streams.Producer(identifier)) {
      DropPublisher(identifier, client.second);
    } else {
      SearchAndUnregSubscriber(identifier);
    }
    // A record that neither road removed (its registration is gone) is dropped as well,
    // unless the client has been heard of meanwhile.
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    auto it = heartbeats.find(identifier);
    // A different time means that the client has reported or registered again since the copy was
    // made; its new record must stay.
    if (it != heartbeats.end() && it->second == client.second) heartbeats.erase(it);
  }
}

// Renews an existing record and never creates one; RecordHeartbeat does that. Otherwise a late
// heartbeat would bring back a dropped client without its registration.
void VyxConnectionManager::UpdateHeartbeat(const std::string& identifier) {
  const auto now = clock->now();
  {
    std::lock_guard<std::mutex> lock(heartbeat_mutex);
    auto it = heartbeats.find(identifier);
    if (it != heartbeats.end()) {
      it->second = now;
      return;
    }
  }
  // The error reply tells a client that was dropped (its heartbeats came too late) to register
  // again. Nothing is recorded.
  throw tavo::quib::QuibException(UnknownClientReply(identifier));
}

// Creates the record or renews it, so that the client counts as alive from this moment and
// UpdateHeartbeat accepts its heartbeats.
void VyxConnectionManager::RecordHeartbeat(const std::string& identifier) {
  const auto now = clock->now();
  std::lock_guard<std::mutex> lock(heartbeat_mutex);
  heartbeats[identifier] = now;
}

int32_t VyxConnectionManager::get_heartbeat_interval() { return heartbeat_interval; }

int32_t VyxConnectionManager::get_heartbeat_timeout() { return heartbeat_timeout; }

int32_t VyxConnectionManager::get_notification_port(const std::string& data_stream_identifier) {
  const auto consumer = streams.Consumer(data_stream_identifier);
  // The shared pointer keeps the consumer alive during the call, even if the stream gives it up
  // meanwhile. A stream without a consumer answers -1.
  return consumer ? consumer->get_notification_port() : -1;
}

void VyxConnectionManager::CreateStatistics(const std::string& data_stream_identifier, int32_t number_of_samples) {
  streams.Visit(data_stream_identifier, [&](VyxStreamRecord& record) {
    // Existing statistics are kept, so a repeated call neither clears the counts nor changes the
    // capacity.
    if (record.statistics) return;
    record.statistics.emplace();
    record.statistics->queue_capacity = number_of_samples;
    record.statistics->originating_broker = broker_uri;
  });
}

void VyxConnectionManager::UpdateStatistics(const std::string& data_stream_identifier, int32_t datavec_size,
                                            uint64_t source_timestamp) {
  const VyxStatistics::TimePoint now = std::chrono::system_clock::now();
  streams.Visit(data_stream_identifier, [&](VyxStreamRecord& record) {
    // Samples are counted only between CreateStatistics and ResetStatistics; for a stream without
    // statistics nothing happens.
    if (record.statistics) CountSample(*record.statistics, now, datavec_size, source_timestamp);
  });
}

void VyxConnectionManager::ResetStatistics(const std::string& data_stream_identifier) {
  const auto consumer = streams.Consumer(data_stream_identifier);
  if (consumer) consumer->ResetStatistics();
  // The statistics are removed and not set to zero: UpdateStatistics counts nothing for the stream
  // until CreateStatistics is called again.
  streams.Visit(data_stream_identifier, [](VyxStreamRecord& record) { record.statistics.reset(); });
}

// For a stream published at this broker the record's own counts are used, otherwise those of the
// consumer. With neither, the text shows freshly constructed statistics.
std::vector<std::string> VyxConnectionManager::get_statistics(const std::string& data_stream_identifier) {
  VyxStatistics statistics;
  bool published_here = false;
  std::shared_ptr<VyxDataConsumer> consumer;
  streams.Visit(data_stream_identifier, [&](VyxStreamRecord& record) {
    published_here = record.publisher_registered;
    if (published_here && record.statistics) statistics = *record.statistics;
    // Copied out so that the consumer is asked after the visit has ended and still exists then.
    consumer = record.consumer;
  });
  if (!published_here && consumer) statistics = consumer->get_statistics();
  // Overwrites the number in either source, since only the consumer knows the subscribers at this
  // broker.
  statistics.num_subscribers = consumer ? consumer->get_number_of_subscribers() : 0;
  return StatisticsToText(statistics);
}

// Runs one notice and logs a standard exception from it, so that a failed notice does not break
// off the caller's remaining work. The name in where tells in the log which step failed.
void VyxConnectionManager::SendNotice(const std::string& where, const std::function<void()>& notice) {
  try {
    notice();
  } catch (const std::exception& e) {
    LogCaughtException(logger, VyxLogger::VYX_ERROR, e, "VyxConnectionManager: " + where + "()");
  }
}

}  // namespace vyx
