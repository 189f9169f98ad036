/*
 * Registers a data stream at a broker, writes its samples into shared memory and passes statistics
 * and announcements on to the broker. RegisterPublisher needs the sizes from SetBufferSize first;
 * it opens the memory and tries to open a second, asynchronous broker client. After that,
 * WriteData fills the ring and PublishData announces the stream's new data. Both send through one
 * bounded queue of pending replies, so a sample normally waits for no answer. The flags registered
 * and connected_to_broker gate both calls, and after a lost connection Reregister renews the
 * registration and reopens the memory in the same accessor.
 */
#include "vyx/VyxDataPublisher.h"

#include <boost/chrono.hpp>

#include <chrono>
#include <deque>
#include <limits>

#include "VyxTransferConfig.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxSegment.h"

namespace vyx {

namespace {
// The publisher never reads its ring: no age window, the reader's default tick.
const uint64_t NO_TIME_WINDOW = 0;
const int READING_INTERVAL_MS = 10;

// Wall-clock time, so that the stamp means the same in another process; a steady clock counts from
// an arbitrary start.
uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// Guards the casts to int32_t in WriteData: 2147483647 bytes pass, while one byte more would turn
// into a negative size.
bool FitsInt32(size_t size) { return size <= static_cast<size_t>(std::numeric_limits<int32_t>::max()); }
}  // namespace

// Calls of samples sent without waiting, oldest first, each with the name of its caller.
struct VyxDataPublisher::CallsInFlight {
  struct Call {
    tavo::quib::future<void> reply;
    // Only the pointer is kept and it is read when the reply is collected, long after the call, so
    // callers must pass a string literal.
    const char* where;
  };
  // Declared before the calls and therefore destroyed after them: no pending reply outlives its
  // client.
  std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationAsync> client;
  std::deque<Call> calls;
};

VyxDataPublisher::VyxDataPublisher(VyxLogger* vyx_logger) : VyxDataTransferLib(vyx_logger) { Configure(); }

VyxDataPublisher::VyxDataPublisher(const log4cplus::Logger& log4cplus_logger) : VyxDataTransferLib(log4cplus_logger) {
  Configure();
}

// The defaults must be in place before ReadIni, which leaves reply_time alone when there is no
// configuration file.
void VyxDataPublisher::Configure() {
  Init();
  LoadDefaults();
  ReadIni();
  PrintConfigValues();
}

// UnregisterPublisher comes first because it still needs the queue to collect replies, and because
// it ends the connection handling that could otherwise run Reregister on the accessor being
// destroyed.
VyxDataPublisher::~VyxDataPublisher() {
  UnregisterPublisher();
  calls_in_flight.reset();
  memory_accessor.reset();
}

void VyxDataPublisher::Init() {
  heartbeat_interval = 1;
  writer_index = -1;
  // Zero makes RegisterPublisher refuse until SetBufferSize has been called.
  max_data_sample_size = 0;
  number_of_samples = 0;
  compute_checksum = false;
  topic_id = 0;
  connected_to_broker = false;
  registered = false;
}

void VyxDataPublisher::LoadDefaults() { reply_time = configuration::TRANSFER_REPLY_TIME.default_value; }

void VyxDataPublisher::ReadIni() {
  const auto file = ReadTransferConfigFile(logger, "VyxDataPublisher", GetConfigFilePath(), configuration_error);
  if (file) {
    ReadSetting(logger, *file, configuration::TRANSFER_REPLY_TIME,
                "reply_time should be at least 2s! Reset to default value (6s).", reply_time, configuration_error);
  }
  // A constructor cannot return a code, so the result is dropped here; RegisterPublisher checks
  // again and returns -1 for a bad configuration.
  CheckConfiguration("VyxDataPublisher");
}

void VyxDataPublisher::PrintConfigValues() {
  Log(VyxLogger::VYX_DEBUG, "reply time for QUIB clients [s]: " + std::to_string(reply_time));
}

void VyxDataPublisher::PrintParameters() {
  Log(VyxLogger::VYX_INFO, "VyxDataPublisher: Broker URI: " + broker_uri);
  Log(VyxLogger::VYX_DEBUG, "VyxDataPublisher parameters:");
  Log(VyxLogger::VYX_DEBUG, "Data_stream_identifier: " + data_stream_identifier);
  Log(VyxLogger::VYX_DEBUG, "Latency: " + std::to_string(latency) + " [ms]");
  Log(VyxLogger::VYX_DEBUG, "Deadline: " + std::to_string(deadline) + " [s]");
  Log(VyxLogger::VYX_DEBUG, "Max_data_sample_size: " + std::to_string(max_data_sample_size));
  Log(VyxLogger::VYX_DEBUG, "Number_of_samples: " + std::to_string(number_of_samples));
}

// Stores the values unchecked; RegisterPublisher refuses any below 1. Reregister sends the current
// values too, so they should stay unchanged while a registration is held.
void VyxDataPublisher::SetBufferSize(int max_sample_size, int number_samples) {
  max_data_sample_size = max_sample_size;
  number_of_samples = number_samples;
}

void VyxDataPublisher::set_topic_id(int id) { topic_id = id; }

// Both flags are needed: the connection can be up although the broker refused the stream, and a
// registration can be held while the connection is down.
bool VyxDataPublisher::get_connected_to_broker() const { return connected_to_broker && registered; }

// Returns 1 on success, -1 when a check here fails or a call throws, and otherwise the code of
// InitQUIB or the broker. The checks that need no broker come first, so a wrong argument fails
// without a connection.
int VyxDataPublisher::RegisterPublisher(std::string uri, std::string dsi, bool compute_crc) {
  // A second registration of this object first ends the first one.
  if (registered || memory_accessor) {
    // Runs before the members below are overwritten, since the unregistration must still name the
    // old stream.
    UnregisterPublisher();
    calls_in_flight.reset();
    memory_accessor.reset();
  }
  broker_uri = std::move(uri);
  data_stream_identifier = std::move(dsi);
  compute_checksum = compute_crc;
  if (!CheckConfiguration("VyxDataPublisher")) return -1;
  if (!IsValidStreamIdentifier(data_stream_identifier)) {
    Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Invalid data stream identifier (" + StreamIdentifierRule() + ")!");
    return -1;
  }
  if (max_data_sample_size < 1 || number_of_samples < 1) {
    Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Error: Buffer size not set correctly");
    return -1;
  }
  broker_uri = VerifyPathInBrokerUri(broker_uri);
  if (broker_uri.empty()) return -1;
  PrintParameters();
  const int connected = InitQUIB(broker_uri);
  if (connected != 1) return connected;
  // A reconnection handler waits until this registration has come to its end.
  std::lock_guard<std::mutex> lock(registration_mutex);
  try {
    if (!client->CheckPubRegistrationPermitted(data_stream_identifier)) {
      Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Data stream identifier already in use!");
      return -1;
    }
    RegisterConnectionListener();
    return Register();
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataPublisher: RegisterPublisher()");
  }
  return -1;
}

// Returns 1 only when the broker has accepted the stream and its shared memory is open. Called
// with registration_mutex held.
int VyxDataPublisher::Register() {
  try {
    const int32_t answer = client->RegisterPublisher(data_stream_identifier, latency, deadline, max_data_sample_size,
                                                     number_of_samples, compute_checksum, "");
    if (answer != 1) {
      Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Error registering Publisher");
      // Serves only the messages below. If 10 samples are asked for and the broker answers 6, the
      // log names both numbers; the caller gets the broker's error code unchanged.
      const int32_t possible = client->GetMaxPossibleBufferSize(max_data_sample_size);
      if (answer == MEMORY_ERROR) {
        Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Not enough memory available!");
        Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Max possible buffer size: " + std::to_string(possible));
      } else if (answer == NO_FREE_PORT_ERROR) {
        Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: The Broker has no free port left for the stream's data topic");
      } else if (number_of_samples > possible) {
        Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: A ring of " + std::to_string(number_of_samples) + " samples of " +
                                      std::to_string(max_data_sample_size) + " bytes exceeds the broker's limit of " +
                                      std::to_string(possible) + " samples of that size");
      }
      return answer;
    }
    // Set as soon as the broker has agreed, not at the end: if a later step fails, this method
    // returns -1, but UnregisterPublisher still tells the broker and the heartbeat is still
    // stopped.
    registered = true;
    heartbeat_interval = client->get_heartbeat_interval();
    StartHeartbeat(heartbeat_interval, data_stream_identifier);
    // Kept for Reregister, which hands it back to the broker; a first registration has none to
    // give.
    publishing_uri = client->get_publishing_uri(data_stream_identifier);
    shm_id = client->get_shm_id(data_stream_identifier);
    CreateAccessor();
    if (memory_accessor) {
      Log(VyxLogger::VYX_DEBUG, "VyxDataPublisher: VyxMemoryAccessor created");
      OpenCallsInFlight();
      return 1;
    }
    Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: VyxMemoryAccessor not initialized");
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataPublisher: Register()");
  }
  return -1;
}

// Assigns memory_accessor as the last step, so a segment that could not be opened leaves it null,
// which is what Register tests.
void VyxDataPublisher::CreateAccessor() {
  auto accessor =
      std::make_unique<VyxMemoryAccessor>(shm_id, data_stream_identifier, logger, NO_TIME_WINDOW, READING_INTERVAL_MS);
  accessor->SetSizeConstraints(max_data_sample_size, ADDITIONAL_SPACE);
  if (!accessor->get_is_initialized()) return;
  if (compute_checksum) accessor->set_compute_checksum(true);
  accessor->PopulatePages();
  memory_accessor = std::move(accessor);
}

bool VyxDataPublisher::WriteData(int32_t sample_id, const std::vector<unsigned char>& datavec,
                                 const std::vector<unsigned char>& metadatavec) {
  if (!FitsInt32(datavec.size()) || !FitsInt32(metadatavec.size())) {
    Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Sample too large: not written");
    return false;
  }
  return WriteData(sample_id, datavec.data(), static_cast<int32_t>(datavec.size()), metadatavec.data(),
                   static_cast<int32_t>(metadatavec.size()));
}

// True means that the sample lies in the ring, not that the broker has taken note of it or that
// readers were told: replies are looked at later by CollectReplies, and the announcement is up to
// PublishData.
bool VyxDataPublisher::WriteData(int32_t sample_id, const uint8_t* data, int32_t data_size, const uint8_t* metadata,
                                 int32_t metadata_size) {
  if (!get_connected_to_broker() || !memory_accessor) return false;
  // Taken once, so that the slot and the broker's statistics carry the same time.
  const uint64_t timestamp = NowMs();
  if (!memory_accessor->WriteData(writer_index, topic_id, sample_id, data, data_size, metadata, metadata_size,
                                  timestamp)) {
    return false;
  }
  // The same call is given twice because the asynchronous client returns a future and the
  // synchronous one blocks; Send invokes one of them before it returns, so capturing locals by
  // reference holds.
  Send(
      "VyxDataPublisher: WriteData()",
      [&](auto& broker) { return broker.UpdateStatistics(data_stream_identifier, data_size, timestamp); },
      [&](auto& broker) { broker.UpdateStatistics(data_stream_identifier, data_size, timestamp); });
  return true;
}

// Names only the stream, not a sample, so it belongs after the WriteData whose sample it
// announces. Without a connection it does nothing and reports nothing.
void VyxDataPublisher::PublishData() {
  if (!get_connected_to_broker()) return;
  try {
    Send(
        "VyxDataPublisher: PublishData()", [&](auto& broker) { return broker.PublishData(data_stream_identifier); },
        [&](auto& broker) { broker.PublishData(data_stream_identifier); });
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataPublisher: PublishData()");
  }
}

// A failure here does not fail the registration: the queue object is stored without a client, and
// Send then takes the synchronous way for every call.
void VyxDataPublisher::OpenCallsInFlight() {
  auto calls = std::make_unique<CallsInFlight>();
  try {
    calls->client = CreateAsyncClient(broker_uri);
    auto connected = calls->client->asyncConnect();
    if (connected.wait_for(boost::chrono::seconds(WAIT_FOR_CONNECTION)) != boost::future_status::ready) {
      calls->client.reset();
    }
  } catch (const std::exception& e) {
    LogException(e.what(), "VyxDataPublisher: OpenCallsInFlight()");
    calls->client.reset();
  }
  if (!calls->client) Log(VyxLogger::VYX_WARN, "VyxDataPublisher: sample calls wait for their replies");
  calls_in_flight = std::move(calls);
}

// Keeps at most MAX_CALLS_IN_FLIGHT replies pending. With the queue full it waits for the oldest,
// up to reply_time + 1 seconds (7 s with the default of 6 s). If that brings no answer, the oldest
// is logged and dropped, which leaves room for exactly the new call.
void VyxDataPublisher::Send(
    const char* where,
    const std::function<tavo::quib::future<void>(tavo::vyx::datatransfer::DataBrokerRegistrationAsync&)>& call,
    const std::function<void(tavo::vyx::datatransfer::DataBrokerRegistrationSync&)>& wait_call) {
  if (!calls_in_flight || !calls_in_flight->client) {
    wait_call(*client);
    return;
  }
  CollectReplies(false);
  auto& calls = calls_in_flight->calls;
  if (calls.size() >= MAX_CALLS_IN_FLIGHT) {
    // Answered or timed out by the middleware within the reply time.
    calls.front().reply.wait_for(boost::chrono::seconds(reply_time + 1));
    // Removes the call just waited for and any answered ones directly behind it.
    CollectReplies(false);
    if (calls.size() >= MAX_CALLS_IN_FLIGHT) {
      LogException("no reply within the reply time", calls.front().where);
      calls.pop_front();
    }
  }
  calls.push_back({call(*calls_in_flight->client), where});
}

// Works from the oldest call on. With all false it never waits and stops at the first unanswered
// call, so an answered one behind it stays queued until later. With all true it empties the queue
// and waits anew for each call: three calls without an answer could hold it for 3 x 7 s at worst.
void VyxDataPublisher::CollectReplies(bool all) {
  if (!calls_in_flight) return;
  auto& calls = calls_in_flight->calls;
  while (!calls.empty()) {
    auto& oldest = calls.front();
    if (all) oldest.reply.wait_for(boost::chrono::seconds(reply_time + 1));
    if (!oldest.reply.is_ready()) {
      if (!all) return;
      LogException("no reply within the reply time", oldest.where);
    } else {
      try {
        // The reply has no value; get() is called because it rethrows the call's error, which
        // would otherwise go unnoticed.
        oldest.reply.get();
      } catch (const std::exception& e) {
        LogException(e.what(), oldest.where);
      }
    }
    calls.pop_front();
  }
}

// Returns the broker's answer, or -1 when nothing was registered, the connection is down or the
// call threw. The accessor stays open; RegisterPublisher and the destructor release it.
int VyxDataPublisher::UnregisterPublisher() {
  // No re-registration may run (or start) while the registration ends.
  StopConnectionHandling();
  // The samples' calls reach the broker before the unregistration (another connection).
  CollectReplies(true);
  int result = -1;
  if (registered && connected_to_broker) {
    try {
      result = client->UnregisterPublisher(data_stream_identifier);
    } catch (const std::exception& e) {
      LogException(e.what(), "VyxDataPublisher: UnregisterPublisher()");
      result = -1;
    }
  }
  // Cleared even if the broker could not be told, so that WriteData and PublishData refuse from
  // now on and a second call sends nothing.
  registered = false;
  StopHeartbeat();
  return result;
}

// Leaves registered set, so that HoldsRegistration still answers true and the stream can be
// registered again.
void VyxDataPublisher::OnConnectionLost() {
  Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Broker connection aborted");
  StopHeartbeat();
}

// The accessor counts too, because Reregister uses it without a null check.
bool VyxDataPublisher::HoldsRegistration() const { return registered && memory_accessor; }

VyxDataTransferLib::RetryEnd VyxDataPublisher::Reregister() {
  Log(VyxLogger::VYX_INFO, "VyxDataPublisher: Reregister at Broker...");
  // A refusal is final; an error (the broker's service not there yet, no reply) is retried.
  return RetryWhileConnected(REREGISTER_ATTEMPTS, [this] {
    try {
      const int32_t answer = client->RegisterPublisher(data_stream_identifier, latency, deadline, max_data_sample_size,
                                                       number_of_samples, compute_checksum, publishing_uri);
      if (answer != 1) {
        // Stops further writes, and HoldsRegistration answers false from here on.
        registered = false;
        Log(VyxLogger::VYX_ERROR, "VyxDataPublisher: Error reregistering Publisher");
        // True ends the retries, after a refusal as after a success; false asks for another
        // attempt.
        return true;
      }
      heartbeat_interval = client->get_heartbeat_interval();
      StartHeartbeat(heartbeat_interval, data_stream_identifier);
      connected_to_broker = true;
      // The broker may have made the segment anew: open it again (the publisher never reads).
      memory_accessor->CloseSharedMemory();
      memory_accessor->OpenSharedMemory();
      memory_accessor->PopulatePages();
      Log(VyxLogger::VYX_INFO, "VyxDataPublisher: proceeding");
      return true;
    } catch (const std::exception& e) {
      LogException(e.what(), "VyxDataPublisher: Reregister()");
    }
    // Reached only after an exception. The next attempt repeats all steps, including a
    // registration that the broker may already have accepted.
    return false;
  });
}

}  // namespace vyx
