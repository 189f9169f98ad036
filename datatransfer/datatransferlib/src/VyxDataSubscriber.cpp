// Subscriber: construction, registration, reading, statistics and unregistration.
#include "vyx/VyxDataSubscriber.h"

#include "BrokerEndpoint.h"
#include "VyxMissedSamples.h"
#include "VyxTransferConfig.h"
#include "VyxUuid.h"
#include "vyx/PeriodicThread.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxSegment.h"
#include "vyx/VyxStatisticsClient.h"

namespace vyx {

VyxDataSubscriber::VyxDataSubscriber(VyxLogger* vyx_logger) : VyxDataTransferLib(vyx_logger) { Configure(); }

VyxDataSubscriber::VyxDataSubscriber(const log4cplus::Logger& log4cplus_logger) : VyxDataTransferLib(log4cplus_logger) {
  Configure();
}

void VyxDataSubscriber::Configure() {
  Init();
  LoadDefaults();
  ReadIni();
  PrintConfigValues();
}

// The threads end before the objects they use are destroyed. Unlike the publisher's destructor,
// this one does not unregister at the broker; a caller who wants that calls UnregisterSubscriber
// first.
VyxDataSubscriber::~VyxDataSubscriber() {
  StopThreads();
  memory_accessor.reset();
  notification_subscriber.reset();
  statistics_client.reset();
}

void VyxDataSubscriber::Init() {
  notification_thread = std::make_unique<PeriodicThread>();
  // Made once per object, so that repeated registrations name the same subscriber to the broker.
  subscriber_uuid = NewUuid();
  reading_interval = 0;
  connected_to_broker = false;
  event_active = false;
  registered = false;
}

void VyxDataSubscriber::LoadDefaults() {
  max_age_data_sample = configuration::MAX_AGE_DATA_SAMPLE.default_value;
  reply_time = configuration::TRANSFER_REPLY_TIME.default_value;
}

void VyxDataSubscriber::ReadIni() {
  const auto file = ReadTransferConfigFile(logger, "VyxDataSubscriber", GetConfigFilePath(), configuration_error);
  if (file) {
    ReadSetting(logger, *file, configuration::MAX_AGE_DATA_SAMPLE,
                "max_age_data_sample should be at least 2000ms! Reset to default value (10000ms).", max_age_data_sample,
                configuration_error);
    ReadSetting(logger, *file, configuration::TRANSFER_REPLY_TIME,
                "reply_time should be at least 2s! Reset to default value (6s).", reply_time, configuration_error);
  }
  CheckConfiguration("VyxDataSubscriber");
}

void VyxDataSubscriber::PrintConfigValues() {
  Log(VyxLogger::VYX_DEBUG, "max age data sample [ms]: " + std::to_string(max_age_data_sample));
  Log(VyxLogger::VYX_DEBUG, "reply time for QUIB clients [s]: " + std::to_string(reply_time));
}

// Connection handling goes first, so that no re-registration is under way while the reading
// threads end.
void VyxDataSubscriber::StopThreads() {
  StopConnectionHandling();
  StopReadingThreads();
}

// Ends the activity but keeps the memory_accessor object, which may also be null when a
// registration failed early.
void VyxDataSubscriber::StopReadingThreads() {
  EndNotificationThread();
  if (memory_accessor) memory_accessor->StopReading();
  StopHeartbeat();
}

// Returns 1 on success, otherwise a code, with the reason in registration_failure. The broker is
// asked to register twice: first to gain access to the shared memory, then in FollowNotifications
// once the notices are subscribed to.
int VyxDataSubscriber::RegisterSubscriber(std::string uri, std::string dsi, std::string remote_uri, int32_t interval) {
  // A second registration of this object first ends the first one.
  if (registered || memory_accessor) {
    // Comes before the members are overwritten, since it must name the old stream and report the
    // old counter's missed samples.
    UnregisterSubscriber();
    memory_accessor.reset();
  }
  {
    std::lock_guard<std::mutex> lock(missed_samples_mutex);
    // A fresh counter for each registration; otherwise the first index of the new stream would be
    // compared with the last one of the old.
    missed_samples = std::make_unique<VyxMissedSamples>();
  }
  broker_uri = std::move(uri);
  data_stream_identifier = std::move(dsi);
  remote_broker_uri = std::move(remote_uri);
  reading_interval = interval;
  registration_failure.clear();
  if (!CheckConfiguration("VyxDataSubscriber")) return RegistrationFailed(-1, "invalid transfer configuration");
  if (!IsValidStreamIdentifier(data_stream_identifier)) {
    Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: Invalid data stream identifier (" + StreamIdentifierRule() + ")!");
    return RegistrationFailed(-1, "invalid data stream identifier (" + StreamIdentifierRule() + ")");
  }
  if (!CheckPath()) return RegistrationFailed(-1, "invalid broker URI");
  Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: Broker URI: " + broker_uri);
  Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: Remote Broker URI: " + remote_broker_uri);
  // Compares the verified URIs, so CheckPath must come first. A remote host that does not resolve
  // counts as different, and the registration goes on.
  if (!remote_broker_uri.empty() && SameBrokerEndpoint(broker_uri, remote_broker_uri)) {
    Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: The remote Broker " + remote_broker_uri + " is the local Broker " +
                                  broker_uri +
                                  " itself: name as remote Broker the other Broker that publishes the stream, or "
                                  "none for a stream published here");
    return RegistrationFailed(-1, "the remote broker is the local broker itself");
  }
  // The steps before this can take time, as host names may be resolved; a cancellation that came
  // meanwhile ends here instead of opening a connection.
  if (BrokerClientClosed()) return RegistrationFailed(-1, "cancelled");
  const int connected = InitQUIB(broker_uri);
  if (connected != 1) return RegistrationFailed(connected, "the broker at " + broker_uri + " cannot be reached");
  // A reconnection handler waits until this registration has come to its end.
  std::lock_guard<std::mutex> lock(registration_mutex);
  try {
    if (CheckPublisher() != 1) return RegistrationFailed(-1, "no publisher of the stream " + data_stream_identifier);
    RegisterConnectionListener();
    LogSubscriberParameter();
    const int32_t answer =
        client->RegisterSubscriber(subscriber_uuid, data_stream_identifier, remote_broker_uri, latency, deadline);
    if (answer != 1) {
      const std::string reason = PrintErrorMessage(answer);
      return RegistrationFailed(answer, "the broker refused the subscriber (" + std::to_string(answer) + ")" +
                                            (reason.empty() ? "" : ": " + reason));
    }
    // The broker now counts this subscriber. If CreateAccessor fails or a later call throws, the
    // flag stays set, so that UnregisterSubscriber still tells the broker.
    registered = true;
    heartbeat_interval = client->get_heartbeat_interval();
    // Sends the subscriber's own id, where the publisher sends the stream's: the stream identifier
    // alone would not tell two subscribers apart.
    StartHeartbeat(heartbeat_interval, subscriber_uuid);
    shm_id = client->get_shm_id(data_stream_identifier);
    const int created = CreateAccessor();
    if (created != 1) return RegistrationFailed(created, "the stream's shared memory cannot be read");
    const int32_t joined = FollowNotifications();
    if (joined != 1) {
      // The broker has registered the subscriber anew and refused it (it had dropped it
      // meanwhile): it holds no registration.
      registered = false;
      // The heartbeat and the accessor's reading are already running at this point, and so is the
      // notification subscription.
      StopReadingThreads();
      const std::string refused = "the broker refused the registration that follows the notification subscription";
      return RegistrationFailed(joined, refused + " (" + std::to_string(joined) + ")");
    }
    if (BrokerClientClosed()) return RegistrationFailed(-1, "cancelled");
    {
      // A client of its own, made once the broker has answered: it connects without a long wait.
      auto statistics = std::make_unique<VyxStatisticsClient>(logger, broker_uri);
      // Locked only for the hand-over: the client is built before, so get_statistics in another
      // thread does not wait for its construction.
      std::lock_guard<std::mutex> statistics_lock(statistics_mutex);
      statistics_client = std::move(statistics);
    }
    Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: Subscriber registered");
    return 1;
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataSubscriber: RegisterSubscriber()");
    return RegistrationFailed(-1, e.what());
  }
}

// Hands the result back unchanged so that callers can return in one statement. A cancellation
// during a broker call surfaces there as an exception; the reason then reads "cancelled" instead
// of the exception's text, while the result stays -1.
int VyxDataSubscriber::RegistrationFailed(int result, const std::string& reason) {
  // A cancelled registration fails where its closed client made it fail.
  registration_failure = BrokerClientClosed() ? "cancelled" : reason;
  return result;
}

// Meant for another thread while RegisterSubscriber is at work. It does not take
// registration_mutex, which the registration holds during its broker calls and would release only
// at its end.
void VyxDataSubscriber::CancelRegistration() { CloseBrokerClient(); }

boost::signals2::connection VyxDataSubscriber::connectStreamEvents(const stream_event_slot_type& listener) {
  return stream_event_signal.connect(listener);
}

// Listeners run in the calling thread before this returns. From FollowNotifications that is while
// RegisterSubscriber holds registration_mutex, so a listener must not start a registration itself.
void VyxDataSubscriber::ReportStreamEvent(StreamEvent event) { stream_event_signal(event); }

// Replaces both URIs by their verified form. An empty remote URI is valid and means a stream
// published at the local broker; an empty result of the verification means failure.
bool VyxDataSubscriber::CheckPath() {
  broker_uri = VerifyPathInBrokerUri(broker_uri);
  if (broker_uri.empty()) return false;
  if (remote_broker_uri.empty()) return true;
  remote_broker_uri = VerifyPathInBrokerUri(remote_broker_uri);
  return !remote_broker_uri.empty();
}

// The question goes to the local broker in both cases; for a remote stream it is given the other
// broker's URI.
bool VyxDataSubscriber::PublisherExists() {
  return remote_broker_uri.empty() ? client->CheckPublisherExists(data_stream_identifier)
                                   : client->CheckRemotePublisherExists(remote_broker_uri, data_stream_identifier);
}

int VyxDataSubscriber::CheckPublisher() {
  if (PublisherExists()) return 1;
  Log(VyxLogger::VYX_WARN, remote_broker_uri.empty()
                               ? "VyxDataSubscriber: No local Publisher for this data stream exists"
                               : "VyxDataSubscriber: No remote Publisher for this data stream exists");
  return -1;
}

void VyxDataSubscriber::LogSubscriberParameter() {
  Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber parameters:");
  Log(VyxLogger::VYX_DEBUG, "subscriber_uuid: " + subscriber_uuid);
  Log(VyxLogger::VYX_DEBUG, "data_stream_identifier: " + data_stream_identifier);
  Log(VyxLogger::VYX_DEBUG, "remote_broker_uri: " + remote_broker_uri);
  Log(VyxLogger::VYX_DEBUG, "latency [ms]: " + std::to_string(latency));
  Log(VyxLogger::VYX_DEBUG, "deadline [s]: " + std::to_string(deadline));
}

// Returns an empty text for codes without a branch here and logs nothing for them. The callers add
// the number themselves, so an unknown code still appears in their messages.
std::string VyxDataSubscriber::PrintErrorMessage(int result) {
  std::string reason;
  if (result == STREAM_ID_ERROR) {
    reason = "Data stream identifier already in use!";
    // Asked for a remote stream, the local broker refuses it for a publisher of its own.
    if (!remote_broker_uri.empty()) {
      reason += " The local Broker has a Publisher of its own for " + data_stream_identifier +
                " and takes no stream of that name from a remote Broker";
    }
  } else if (result == MEMORY_ERROR) {
    reason = "Not enough memory available!";
  } else if (result == REMOTE_BROKERS_ERROR) {
    reason = "The local Broker receives from as many remote Brokers as it may. Subscriber refused";
  } else if (result == NO_FREE_PORT_ERROR) {
    reason = "A Broker has no free port left in its range for the stream's topics. Subscriber refused";
  }
  if (!reason.empty()) Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: " + reason);
  return reason;
}

// Sets memory_accessor only once the segment is open, so the null checks elsewhere also cover a
// failed registration. The age limit goes where the publisher passes 0 for no window. Reading
// starts here, before the notices are subscribed to; FollowNotifications closes that gap.
int VyxDataSubscriber::CreateAccessor() {
  auto accessor = std::make_unique<VyxMemoryAccessor>(shm_id, data_stream_identifier, logger,
                                                      static_cast<uint64_t>(max_age_data_sample), reading_interval);
  if (!accessor->get_is_initialized()) {
    Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: VyxMemoryAccessor not initialized");
    return -1;
  }
  accessor->PopulatePages();
  memory_accessor = std::move(accessor);
  Log(VyxLogger::VYX_DEBUG, "VyxDataSubscriber: VyxMemoryAccessor created");
  Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: Start reading...");
  memory_accessor->StartReading();
  return 1;
}

// Subscribes to the stream's notices and then makes up for those sent before the subscription took
// hold. Needs the accessor from CreateAccessor. Returns 1 or the code with which the broker
// refused the second registration.
int32_t VyxDataSubscriber::FollowNotifications() {
  BeforeNotificationSubscription();
  const int32_t port = client->get_notification_port(data_stream_identifier);
  InitializeNotificationSubscriber(data_stream_identifier, port);
  StartNotificationSubscription();
  // Answered once the broker's notification topic has the subscription: every notice from
  // now on arrives. What was announced before may not have.
  const int32_t answer =
      client->RegisterSubscriber(subscriber_uuid, data_stream_identifier, remote_broker_uri, latency, deadline);
  if (answer != 1) {
    const std::string reason = PrintErrorMessage(answer);
    Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: Registration after the notification subscription refused (" +
                                  std::to_string(answer) + ")" + (reason.empty() ? "" : ": " + reason));
    return answer;
  }
  // The publisher was there when RegisterSubscriber checked, but may have left before notices
  // arrived; without this second look its departure would go unnoticed.
  if (!PublisherExists()) {
    Log(VyxLogger::VYX_INFO, "VyxDataSubscriber: The Publisher left while the Subscriber joined");
    memory_accessor->set_pub_unreg(true);
    ReportStreamEvent(StreamEvent::PUBLISHER_LEFT);
  }
  // Samples written before the subscription took hold may have no notice of their own. This must
  // follow the broker's confirmation: done earlier, a sample written in between would be neither
  // counted here nor announced.
  memory_accessor->CountWrittenAsAnnounced();
  return 1;
}

// The listener hangs on the current accessor's signal. RegisterSubscriber replaces the accessor,
// so listeners must be connected again after each new registration. Without one, the returned
// connection is empty and its connected() is false.
boost::signals2::connection VyxDataSubscriber::connect(const slot_type& event_listener) {
  if (!memory_accessor) {
    Log(VyxLogger::VYX_ERROR, "VyxDataSubscriber: No data stream to connect to (not registered)");
    return boost::signals2::connection();
  }
  return memory_accessor->DataAvailableSignal().connect(event_listener);
}

// The caller owns the returned sample and must delete it. Null means that there is no registration
// or nothing to read, and the missed-sample count is then left alone.
DataSample* VyxDataSubscriber::ReadData() {
  if (!memory_accessor) return nullptr;
  DataPacketRead read = memory_accessor->ReadDataPacket();
  if (read.sample) FollowWriterIndex(read.writer_index);
  return read.sample.release();
}

// Fills the caller's sample instead of handing out a new one; the index is followed only after a
// successful read.
bool VyxDataSubscriber::ReadDataInto(DataSample* sample) {
  int64_t writer_index = 0;
  if (!memory_accessor || !memory_accessor->ReadDataInto(sample, &writer_index)) return false;
  FollowWriterIndex(writer_index);
  return true;
}

// The report is taken under the lock but logged after it, so a slow logger does not hold up other
// readers.
void VyxDataSubscriber::FollowWriterIndex(int64_t writer_index) {
  std::string report;
  {
    std::lock_guard<std::mutex> lock(missed_samples_mutex);
    if (missed_samples) report = missed_samples->Follow(writer_index, VyxMissedSamples::Clock::now());
  }
  if (!report.empty()) Log(VyxLogger::VYX_WARN, "VyxDataSubscriber: " + report);
}

// Fetches what was counted but not yet reported; it would be lost when the next registration
// replaces missed_samples.
void VyxDataSubscriber::LogUnreportedMissedSamples() {
  std::string report;
  {
    std::lock_guard<std::mutex> lock(missed_samples_mutex);
    if (missed_samples) report = missed_samples->TakeUnreported();
  }
  if (!report.empty()) Log(VyxLogger::VYX_WARN, "VyxDataSubscriber: " + report);
}

// Returns default-constructed statistics when there is no connection or client, or when the call
// fails; the failed call is logged. The lock is held during the broker call, so
// UnregisterSubscriber cannot destroy the client in use but waits for the answer.
VyxStatistics VyxDataSubscriber::get_statistics() {
  VyxStatistics statistics;
  std::lock_guard<std::mutex> lock(statistics_mutex);
  if (!connected_to_broker || !statistics_client) return statistics;
  try {
    statistics = statistics_client->GetStatistics(data_stream_identifier);
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataSubscriber: get_statistics()");
    statistics = VyxStatistics();
  }
  return statistics;
}

// Returns 1 in every case, even if the connection is down or the broker's call throws, so the
// result does not tell whether the broker was reached. The accessor stays, with its reading
// stopped, until the next registration or the destructor.
int VyxDataSubscriber::UnregisterSubscriber() {
  // No re-registration may run (or start) while the registration ends.
  StopConnectionHandling();
  StopNotificationSubscription();
  if (memory_accessor) memory_accessor->StopReading();
  if (registered && connected_to_broker) {
    try {
      client->UnregisterSubscriber(data_stream_identifier, subscriber_uuid);
    } catch (const std::exception& e) {
      LogException(e.what(), "VyxDataSubscriber: UnregisterSubscriber()");
    }
  }
  // Cleared after a failed call too, so that a second call sends nothing to the broker.
  registered = false;
  {
    std::lock_guard<std::mutex> lock(statistics_mutex);
    statistics_client.reset();
  }
  StopHeartbeat();
  LogUnreportedMissedSamples();
  return 1;
}

}  // namespace vyx
