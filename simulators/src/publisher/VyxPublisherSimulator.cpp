/*
 * Sets up the publisher simulator and holds the steps its modes share. Init prepares the logger
 * and the options, and Run picks the transfer method for the mode number. RunMode wraps the body
 * of a mode in start and stop log lines and turns a standard exception into an exit status.
 * PublishingLoop calls a pass again and again until a stop signal, and SendSample writes and
 * publishes one encoded sample. RegisterOrQuit has to succeed before the loop starts, because the
 * loop and SendSample use the publisher created there.
 */
#include "vyx/VyxPublisherSimulator.h"

#include <vyx/VyxEncDec.h>

#include <chrono>
#include <thread>

#include "PublisherTexts.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/CaughtException.h"
#include "vyx/VyxLogger.h"
#include "vyx/simulator/ExitStatus.h"
#include "vyx/simulator/ProgramStart.h"
#include "vyx/simulator/StopSignal.h"

namespace vyx {

namespace {

const int LATENCY = 10000;
const int DEADLINE = 10;
// One below the largest 32-bit int, so sample_id + 1 in NextSampleId cannot overflow.
const int LAST_SAMPLE_ID = 2147483646;

// Pause between loop passes: up to 1000 ms in one sleep, longer pauses in 100 ms steps that
// end early on a stop signal. A sleep that a signal interrupts goes on for the rest of its time.
void WaitFor(int ms) {
  // Zero or a negative interval means no pause at all.
  if (ms <= 0) return;
  while (!simulator::StopRequested()) {
    // A pause of 2500 ms takes 15 steps of 100 ms, which brings ms down to 1000, and then one last
    // sleep of 1000 ms.
    if (ms <= 1000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ms -= 100;
  }
}

}  // namespace

VyxPublisherSimulator::VyxPublisherSimulator()
    : interval(0),
      buffer_size(4),
      image_folder("."),
      mode(1),
      checksum(true),
      latency(LATENCY),
      deadline(DEADLINE),
      exit_status(simulator::EXIT_NORMAL) {}

// The publisher was given the raw logger pointer, so it is released while the logger still exists.
VyxPublisherSimulator::~VyxPublisherSimulator() {
  publisher.reset();
  logger.reset();
  parser_builder.reset();
}

bool VyxPublisherSimulator::Init(int argc, char** argv) {
  logger = simulator::StartSimulator("VyxPublisherSimulator", argc, argv);
  parser_builder = std::make_unique<CommandLineParserBuilder>();
  CommandLineParser parser = parser_builder->buildPublisherParser(broker_uri, data_stream, interval, buffer_size,
                                                                  image_folder, mode, checksum);
  // Writes the status for the process into exit_status; a false result tells the caller not to go
  // on.
  return simulator::ParseCommandLine(parser, *logger, argc, argv, &exit_status);
}

int VyxPublisherSimulator::Run() {
  switch (mode) {
    case 1:
      return RunImageTransfer();
    case 2:
      return RunOscilloscopeTransfer();
    case 3:
      return RunMultiDimensionalArrayTransfer();
    case 4:
      return RunNumericalSampleArrayTransfer();
    case 5:
      return RunSegmentedImageTransfer();
    case 6:
      return RunUnsignedIntegerTransfer(16);
    case 7:
      return RunUnsignedIntegerTransfer(32);
    default:
      return simulator::EXIT_USAGE;
  }
}

// Counts up to 2147483646 and then starts again at 0. A negative id also leads to 0.
int VyxPublisherSimulator::NextSampleId(int sample_id) {
  return sample_id >= LAST_SAMPLE_ID || sample_id < 0 ? 0 : sample_id + 1;
}

int VyxPublisherSimulator::CreateAndRegPublisher(int max_data_sample_size) {
  publisher = VyxDataTransferFactory::CreatePublisher(logger.get());
  publisher->SetQoS(latency, deadline);
  publisher->SetBufferSize(max_data_sample_size, buffer_size);
  return publisher->RegisterPublisher(broker_uri, data_stream, checksum);
}

// Only a registration result of 1 counts as success. On any other value the quit line is logged,
// and the caller is expected to leave its mode.
bool VyxPublisherSimulator::RegisterOrQuit(int max_data_sample_size) {
  if (CreateAndRegPublisher(max_data_sample_size) == 1) return true;
  Log(VyxLogger::VYX_ERROR, publisher_texts::QUIT);
  return false;
}

// The id moves on only when a pass returns true, so an unsent sample keeps its number for the next
// try. An empty where lets exceptions leave the loop and reach RunMode; otherwise they are logged
// with that text and the loop continues.
void VyxPublisherSimulator::PublishingLoop(const PublishPass& pass, const std::string& where) {
  int sample_id = 0;
  for (;;) {
    if (!publisher->get_connected_to_broker()) {
      Log(VyxLogger::VYX_WARN, "waiting for broker...");
    } else if (where.empty()) {
      if (pass(sample_id)) sample_id = NextSampleId(sample_id);
    } else {
      try {
        if (pass(sample_id)) sample_id = NextSampleId(sample_id);
      } catch (const std::exception& e) {
        Log(VyxLogger::VYX_WARN, ExceptionText(e) + " - thrown in VyxPublisherSimulator: " + where);
      }
    }
    WaitFor(interval);
    // Checked after the pass and the pause, so the loop body runs once even if a stop was
    // requested beforehand.
    if (simulator::StopRequested()) return;
  }
}

// The parameter encoded is the encoder's result, and anything but 1 drops the sample before the
// publisher is touched. PublishData follows only a successful WriteData. False means the sample
// was not written.
bool VyxPublisherSimulator::SendSample(int encoded, const VyxEncDec& encoder, int sample_id,
                                       const std::vector<unsigned char>& data, bool step_lines,
                                       const std::string& extra_line) {
  if (encoded != 1) {
    Log(VyxLogger::VYX_WARN,
        "Metadata of sample " + std::to_string(sample_id) + " does not fit its buffer: sample not sent");
    return false;
  }
  Log(VyxLogger::VYX_DEBUG, "Metadata time: " + encoder.get_utc_timestamp());
  const std::vector<unsigned char> meta_data = encoder.get_meta_data();
  if (step_lines) Log(VyxLogger::VYX_DEBUG, "Writing data sample.");
  if (!extra_line.empty()) Log(VyxLogger::VYX_DEBUG, extra_line);
  if (!publisher->WriteData(sample_id, data, meta_data)) {
    Log(VyxLogger::VYX_DEBUG, "Data sample not written.");
    return false;
  }
  if (step_lines) Log(VyxLogger::VYX_DEBUG, "Publishing data sample.");
  publisher->PublishData();
  return true;
}

void VyxPublisherSimulator::Log(int severity, const std::string& text) const {
  VyxLogger::writeToLogger(logger.get(), severity, text);
}

int VyxPublisherSimulator::RunMode(const std::string& use_case, const std::string& second_line, int stop_severity,
                                   const std::function<int()>& body) {
  Log(VyxLogger::VYX_INFO, "Starting VyxPublisherSimulator (" + use_case + ")...");
  Log(VyxLogger::VYX_INFO, second_line);
  // Stays in force if body throws, so an exception ends the mode with the startup failure status.
  // The stop line is logged in both cases.
  int status = simulator::EXIT_STARTUP_FAILED;
  try {
    status = body();
  } catch (const std::exception& e) {
    Log(VyxLogger::VYX_ERROR, ExceptionText(e));
  }
  Log(stop_severity, publisher_texts::STOPPED);
  return status;
}

int VyxPublisherSimulator::RunGeneratedMode(const std::string& use_case, const std::function<int()>& body) {
  return RunMode(use_case, "Number of samples in shared memory: " + std::to_string(buffer_size), VyxLogger::VYX_DEBUG,
                 body);
}

}  // namespace vyx
