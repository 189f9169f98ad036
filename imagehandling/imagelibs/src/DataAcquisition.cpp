/*
 * Attaches to one data stream at a time and passes its samples and events on as signals.
 * AttachDataStream splits the identifier into URIs, registers a new subscriber and connects
 * handlers that forward to the two signals; each new sample is then read in ProcessNewData and
 * announced. Another thread can cancel a registration in progress: cancel_mutex guards the cancel
 * flag and the pointer to the registering subscriber. A failed or cancelled attach leaves its
 * reason in attach_failure.
 */
#include "vyx/DataAcquisition.h"

#include <exception>
#include <vector>

#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {

namespace {

const int QOS_LATENCY = 10000;
const int QOS_DEADLINE = 10;
const int READING_INTERVAL_MS = 10;

// Tokens separated by runs of blanks; leading and trailing blanks are ignored.
std::vector<std::string> blankSeparatedTokens(const std::string& text) {
  std::vector<std::string> tokens;
  std::string::size_type start = text.find_first_not_of(' ');
  while (start != std::string::npos) {
    const std::string::size_type end = text.find(' ', start);
    // For the last token end is npos: substr then takes the rest of the text, and the search from
    // npos finds nothing, which ends the loop.
    tokens.push_back(text.substr(start, end - start));
    start = text.find_first_not_of(' ', end);
  }
  return tokens;
}

}  // namespace

std::unique_ptr<DataAcquisition> CreateDataAcquisition() {
  return std::unique_ptr<DataAcquisition>(new DataAcquisition);
}

DataAcquisition::DataAcquisition() : logger(nullptr), data_sample(nullptr), attached_to_stream(false) {}

DataAcquisition::~DataAcquisition() {
  if (attached_to_stream) DetachDataStream(current_stream_id);
}

void DataAcquisition::set_logger(VyxLogger* in_logger) { logger = in_logger; }

signal_t* DataAcquisition::DataAvailableSignal() { return &data_available_signal; }

stream_event_signal_t* DataAcquisition::StreamEventSignal() { return &stream_event_signal; }

std::string DataAcquisition::get_AttachFailure() const { return attach_failure; }

// Non-null only while data_available_signal is being emitted, so handlers must fetch the sample
// during the call.
DataSample* DataAcquisition::get_DataSample() { return data_sample; }

bool DataAcquisition::get_AttachedToStream() const { return attached_to_stream; }

std::string DataAcquisition::get_CurrentStreamId() const { return current_stream_id; }

// Success is visible as attached_to_stream, failure as a non-empty attach_failure. A wrong number
// of tokens returns before the current stream is touched; with valid tokens the old stream is
// detached before the new one is tried.
void DataAcquisition::AttachDataStream(std::string data_stream_id) {
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "DataAcquisition: Attaching data stream: " + data_stream_id);
  const std::vector<std::string> tokens = blankSeparatedTokens(data_stream_id);
  attach_failure.clear();
  if (tokens.size() < 2 || tokens.size() > 3) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_WARN,
                             "Wrong number of arguments given to connect to data stream: <broker-uri> "
                             "<data-stream-id> <remote-broker-uri>");
    attach_failure = "expected <broker URI> <data stream> [<remote broker URI>]";
    return;
  }
  const std::string& broker_uri = tokens[0];
  const std::string& stream_id = tokens[1];
  const std::string remote_broker_uri = tokens.size() == 3 ? tokens[2] : std::string();
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Connect data stream:");
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Broker URI: " + broker_uri);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Data Stream Identifier: " + stream_id);
  if (tokens.size() == 3) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Remote Broker URI: " + remote_broker_uri);
  }

  if (attached_to_stream) DetachDataStream(current_stream_id);
  try {
    subscriber = VyxDataTransferFactory::CreateSubscriber(logger);
    subscriber->SetQoS(QOS_LATENCY, QOS_DEADLINE);
    beginRegistration(subscriber.get());
    int result = -1;
    try {
      result = subscriber->RegisterSubscriber(broker_uri, stream_id, remote_broker_uri, READING_INTERVAL_MS);
    } catch (...) {
      // Withdraws the subscriber before the exception travels on, so CancelAttach can no longer
      // reach one that is about to be dropped.
      endRegistration();
      throw;
    }
    // A cancel outranks the result: even a registration that succeeded is dropped if the cancel
    // came before this point.
    if (endRegistration()) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "DataAcquisition: Attach cancelled: " + data_stream_id);
      attach_failure = "cancelled";
    } else if (result >= 0) {
      attached_to_stream = true;
      current_stream_id = data_stream_id;
      connection = subscriber->connect([this] { ProcessNewData(); });
      event_connection = subscriber->connectStreamEvents([this](StreamEvent event) { stream_event_signal(event); });
      return;
    } else {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "Error registering subscriber.");
      attach_failure = subscriber->get_RegistrationFailure();
    }
  } catch (const std::exception& e) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, std::string("Exception: ") + e.what());
    attach_failure = e.what();
  }
  // Covers a failed registration or an exception that gave no text, so a failure always has a
  // reason.
  if (attach_failure.empty()) attach_failure = "the subscriber could not register";
  attached_to_stream = false;
  current_stream_id.clear();
  dropSubscriber();
}

// The flag stays set until AllowAttach, so later attaches are cancelled as well, not just the one
// in progress.
void DataAcquisition::CancelAttach() {
  std::lock_guard<std::mutex> lock(cancel_mutex);
  attach_cancelled = true;
  if (registering != nullptr) registering->CancelRegistration();
}

void DataAcquisition::AllowAttach() {
  std::lock_guard<std::mutex> lock(cancel_mutex);
  attach_cancelled = false;
}

void DataAcquisition::beginRegistration(VyxDataSubscriber* registering_subscriber) {
  std::lock_guard<std::mutex> lock(cancel_mutex);
  registering = registering_subscriber;
  // Catches a cancel that arrived before the subscriber was known, when CancelAttach had nothing
  // to call.
  if (attach_cancelled) registering->CancelRegistration();
}

// Clears the pointer and reads the flag under one lock, so a cancel either shows in the result or
// finds no subscriber to act on.
bool DataAcquisition::endRegistration() {
  std::lock_guard<std::mutex> lock(cancel_mutex);
  registering = nullptr;
  return attach_cancelled;
}

// A subscriber that failed to register may still hold a heartbeat or a broker entry: it is
// unregistered before it goes.
void DataAcquisition::dropSubscriber() {
  if (!subscriber) return;
  connection.disconnect();
  event_connection.disconnect();
  try {
    subscriber->UnregisterSubscriber();
  } catch (const std::exception& e) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, std::string("Exception: ") + e.what());
  }
  subscriber.reset();
}

// The parameter is a by-value copy and serves only the log message. Callers pass
// current_stream_id, which is cleared here, so a reference would lose its text.
void DataAcquisition::DetachDataStream(std::string data_stream_id) {
  if (!attached_to_stream) return;
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Detaching from data stream: " + data_stream_id);
  attached_to_stream = false;
  current_stream_id.clear();
  // The handlers are disconnected before unregistering, so stream events raised by that step are
  // not forwarded.
  connection.disconnect();
  event_connection.disconnect();
  subscriber->UnregisterSubscriber();
}

void DataAcquisition::ProcessNewData() {
  // One sample object is created on first use and refilled for each packet, so a handler that
  // needs the data later must copy it.
  if (!kept_sample) kept_sample.reset(new DataSample(0, 0, 0));
  const bool read = subscriber->ReadDataInto(kept_sample.get());
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "DataAcquisition: Received new data sample");
  if (!read) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "DataAcquisition: Data packet not available");
    return;
  }
  // Published only after a successful read and withdrawn after the signal, so get_DataSample does
  // not offer an old sample between packets.
  data_sample = kept_sample.get();
  data_available_signal();
  data_sample = nullptr;
}

}  // namespace vyx
