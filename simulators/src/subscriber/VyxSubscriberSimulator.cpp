/*
 * Receives samples from a data stream and hands them to the handler of the chosen mode. Init
 * prepares options and the image library; Run checks the mode and enters RunTransfer, which
 * registers the subscriber, connects the mode's slot and waits for a stop signal. The slot goes
 * through RunSlot, which reads one sample and passes it to the handler. The flags accepting and
 * busy are shared between the slots and StopSlots, so that the subscriber is not taken down while
 * a sample is in work.
 */
#include "vyx/VyxSubscriberSimulator.h"

#include <chrono>
#include <thread>

#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/CaughtException.h"
#include "vyx/VyxLogger.h"
#include "vyx/simulator/ExitStatus.h"
#include "vyx/simulator/ProgramStart.h"
#include "vyx/simulator/StopSignal.h"

#ifdef VYX_SIMULATOR_HAS_INIT_HUX
#include "vyx/initHux.h"
#endif

namespace vyx {

namespace {

const int LATENCY = 10000;
const int DEADLINE = 10;
// Has to match the uint16_t that HandleMultiDimSample reads, since the shape check counts bytes
// with this size.
const uint32_t MULTIDIM_ELEMENT_SIZE = 2;

// EndImageLibrary tests the same macro, so start and end come from the same pair of functions.
// Change both together.
void StartImageLibrary() {
#ifdef VYX_SIMULATOR_HAS_INIT_HUX
  InitHux();
#else
  hux_init(HUX_INIT_DEFAULT);
#endif
}

void EndImageLibrary() {
#ifdef VYX_SIMULATOR_HAS_INIT_HUX
  EndHux();
#else
  hux_end();
#endif
}

// Slot and use case of a mode.
struct ModeSlot {
  const char* use_case;
  void (VyxSubscriberSimulator::*slot)();
};

// Modes count from 1 and the table from 0, so mode 2 gives slots[1]. Other numbers give null. The
// table is static, which keeps the returned pointer valid.
const ModeSlot* SlotOfMode(int mode) {
  static const ModeSlot slots[] = {
      {"Image Transfer", &VyxSubscriberSimulator::ProcessNewData},
      {"Oscilloscope use case", &VyxSubscriberSimulator::ProcessNewDataOsc},
      {"Multidimensional array use case", &VyxSubscriberSimulator::ProcessNewDataMultiDim}};
  return mode >= 1 && mode <= 3 ? &slots[mode - 1] : nullptr;
}

}  // namespace

VyxSubscriberSimulator::VyxSubscriberSimulator()
    : reading_interval(10),
      mode(1),
      statistics(false),
      dump_data(false),
      busy(false),
      element_size(MULTIDIM_ELEMENT_SIZE),
      accepting(false),
      image_library_started(false),
      exit_status(simulator::EXIT_NORMAL) {}

// Slots have to be finished before the subscriber they read from goes away. The image library ends
// last, and only if Init got as far as starting it.
VyxSubscriberSimulator::~VyxSubscriberSimulator() {
  StopSlots();
  subscriber.reset();
  logger.reset();
  parser_builder.reset();
  if (image_library_started) EndImageLibrary();
}

bool VyxSubscriberSimulator::Init(int argc, char** argv) {
  logger = simulator::StartSimulator("VyxSubscriberSimulator", argc, argv);
  parser_builder = std::make_unique<CommandLineParserBuilder>();
  CommandLineParser parser = parser_builder->buildSubscriberParser(
      broker_uri, data_stream, reading_interval, remote_broker_uri, mode, statistics, dump_data, dump_folder);
  const bool go_on = simulator::ParseCommandLine(parser, *logger, argc, argv, &exit_status);
  if (go_on) busy.store(false);
  // Runs even if the command line says not to go on; the flag set next makes the destructor end
  // the library in that case too.
  StartImageLibrary();
  image_library_started = true;
  return go_on;
}

int VyxSubscriberSimulator::Run() {
  // RunTransfer dereferences the table entry without a test and relies on this check.
  if (SlotOfMode(mode) == nullptr) return simulator::EXIT_USAGE;
  return RunTransfer();
}

int VyxSubscriberSimulator::RunTransfer() {
  const ModeSlot* mode_slot = SlotOfMode(mode);
  int status = simulator::EXIT_NORMAL;
  try {
    subscriber = VyxDataTransferFactory::CreateSubscriber(logger.get());
    subscriber->SetQoS(LATENCY, DEADLINE);
    if (subscriber->RegisterSubscriber(broker_uri, data_stream, remote_broker_uri, reading_interval) != 1) {
      Log(VyxLogger::VYX_ERROR, "VyxSubscriberSimulator: Error registering Subscriber");
      status = simulator::EXIT_STARTUP_FAILED;
    } else {
      logSimulatorStart(mode_slot->use_case);
      // Must be set before connecting, or a slot called right away would return without reading
      // its sample.
      accepting.store(true);
      const auto slot = mode_slot->slot;
      connection = subscriber->connect([this, slot] { (this->*slot)(); });
      while (!simulator::StopRequested()) std::this_thread::sleep_for(std::chrono::seconds(1));
      // No slot may still be reading when the subscriber is unregistered.
      StopSlots();
      subscriber->UnregisterSubscriber();
    }
  } catch (const std::exception& e) {
    // An exception skips the StopSlots call above; the destructor makes up for it.
    Log(VyxLogger::VYX_ERROR, ExceptionText(e));
    status = simulator::EXIT_STARTUP_FAILED;
  }
  Log(VyxLogger::VYX_INFO, "VyxSubscriberSimulator stopped");
  return status;
}

// Disconnecting comes first, then the flag turns away a call that is already on its way, and the
// loop waits for one in progress. Calling it twice does no harm.
void VyxSubscriberSimulator::StopSlots() {
  connection.disconnect();
  accepting.store(false);
  while (busy.load()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void VyxSubscriberSimulator::ProcessNewData() {
  RunSlot("VyxSubscriberSimulator received data sample:", "VyxSubscriberSimulator invalid data sample received:",
          &VyxSubscriberSimulator::HandleImageSample);
}

void VyxSubscriberSimulator::ProcessNewDataOsc() {
  RunSlot("VyxSubscriberSimulatorOsc received data sample:", "VyxSubscriberSimulatorOsc invalid data sample received:",
          &VyxSubscriberSimulator::HandleOscilloscopeSample);
}

void VyxSubscriberSimulator::ProcessNewDataMultiDim() {
  RunSlot(
      "VyxSubscriberSimulatorMultidim received data sample:",
      "VyxSubscriberSimulatorMultiDim invalid data sample received:", &VyxSubscriberSimulator::HandleMultiDimSample);
}

void VyxSubscriberSimulator::RunSlot(const char* received_line, const char* invalid_line, SampleWork work) {
  // Set before accepting is read. The other way round, StopSlots could find busy false just after
  // the slot had passed the test, and the subscriber could go while it is being read.
  busy.store(true);
  if (accepting.load()) {
    try {
      // The slot owns the sample and frees it when the handler is done; null counts as an invalid
      // sample.
      std::unique_ptr<DataSample> sample(subscriber->ReadData());
      if (!sample) {
        Log(VyxLogger::VYX_DEBUG, invalid_line);
      } else {
        Log(VyxLogger::VYX_DEBUG, received_line);
        (this->*work)(*sample);
      }
    } catch (...) {
      // Catches whatever the read or the handler throws, so one bad sample does not end the
      // program and busy is cleared below. If busy stayed true, StopSlots would wait forever.
      Log(VyxLogger::VYX_ERROR, CurrentExceptionText());
    }
  }
  busy.store(false);
}

// Produces lines such as: VyxSubscriberSimulatorOsc: sample 7 skipped: metadata could not be
// decoded.
void VyxSubscriberSimulator::SkipSample(const std::string& mode_name, const DataSample& sample,
                                        const std::string& reason) const {
  Log(VyxLogger::VYX_WARN, mode_name + ": sample " + std::to_string(sample.sample_id) + " skipped: " + reason);
}

void VyxSubscriberSimulator::Log(int severity, const std::string& text) const {
  VyxLogger::writeToLogger(logger.get(), severity, text);
}

}  // namespace vyx
