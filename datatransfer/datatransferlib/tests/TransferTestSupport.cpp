#include "TransferTestSupport.h"

#include <signal.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include <quib/Quib.hpp>

#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/SharedMemory.h"

namespace vyx {
namespace test {

namespace {
// Broker port plus the topic ports of its range.
const int PORTS_PER_BROKER = 8;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
}  // namespace

TransferBroker::TransferBroker(const BrokerSettings& s)
    : config("vyx-transfer-broker"), port(FreePortRange(PORTS_PER_BROKER)) {
  std::ostringstream broker_ini;
  broker_ini << "[databroker]\n"
             << "shm_timeout=" << s.shm_timeout << "\n"
             << "waiting_time=" << s.waiting_time << "\n"
             << "reply_time=" << s.reply_time << "\n"
             << "heartbeat_interval=" << s.heartbeat_interval << "\n"
             << "heartbeat_timeout=" << s.heartbeat_timeout << "\n"
             << "min_port=" << port + 1 << "\n"
             << "max_port=" << port + PORTS_PER_BROKER - 1 << "\n";
  config.write("databroker.ini", broker_ini.str());
  std::ostringstream transfer_ini;
  transfer_ini << "[datatransferlib]\n"
               << "reply_time=" << s.transfer_reply_time << "\n"
               << "max_age_data_sample=" << s.max_age_data_sample << "\n";
  config.write("datatransferlib.ini", transfer_ini.str());
  // Every line reaches the output file at once (a test waits for it).
  const std::string properties = "log4cplus.rootLogger=" + s.log_level +
                                 ", STDOUT\n"
                                 "log4cplus.appender.STDOUT=log4cplus::ConsoleAppender\n"
                                 "log4cplus.appender.STDOUT.ImmediateFlush=true\n"
                                 "log4cplus.appender.STDOUT.layout=log4cplus::PatternLayout\n"
                                 "log4cplus.appender.STDOUT.layout.ConversionPattern=%p - %m%n\n";
  config.write("log4cplus_vyxbroker.properties", properties);
  config.write("log4cplus_transfer_test_peer.properties", properties);
}

TransferBroker::~TransferBroker() {
  Stop();
  RemoveSegmentsWithPrefix("vyx-" + std::to_string(port) + "_");
}

bool TransferBroker::Start() {
  Stop();
  process = std::make_unique<ChildProcess>(ChildProcess::OutputDir() + "/vyxBroker",
                                           std::vector<std::string>{Uri()}, Env());
  // Serving once its service answers (whatever its log level).
  const network::uri uri(Uri() + "/broker/Broker1");
  auto probe = tavo::quib::loadQuibForUri(uri, {})
                   ->getClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(
                       uri, {tavo::quib::rr::qos::ReplyTime(1000)}, {});
  return WaitUntil([&] {
           if (!process->running()) return true;
           try {
             probe->get_heartbeat_interval();
             return true;
           } catch (const std::exception&) {
             return false;
           }
         }) &&
         process->running();
}

void TransferBroker::Stop() {
  if (!process) return;
  process->stop(seconds(15));
  earlier_output += process->output() + process->errors();
  process.reset();
}

std::string TransferBroker::Uri() const { return "rux.rr://127.0.0.1:" + std::to_string(port); }

std::vector<std::string> TransferBroker::Env() const {
  return {"VYX_TRANSFERCONFIG_PATH=" + config.path(), "VYX_LOGCONFIG_PATH=" + config.path()};
}

std::string TransferBroker::SegmentPath(const std::string& stream) const {
  return "/dev/shm/vyx-" + std::to_string(port) + "_" + stream;
}

std::string TransferBroker::Output() const {
  return earlier_output + (process ? process->output() + process->errors() : "");
}

bool TransferBroker::WaitForOutput(const std::string& text, milliseconds timeout) const {
  return WaitUntil([&] { return Output().find(text) != std::string::npos; }, timeout);
}

Peer::Peer(const TransferBroker& broker, const std::string& mode, std::vector<std::string> args) {
  args.insert(args.begin(), mode);
  process = std::make_unique<ChildProcess>(TRANSFER_TEST_PEER, args, broker.Env());
}

Peer::~Peer() { process->stop(seconds(30)); }

bool Peer::WaitFor(const std::string& text, milliseconds timeout) {
  return process->waitForOutput(text, timeout);
}

std::vector<int> Peer::SampleIds() const {
  std::vector<int> ids;
  for (const auto& line : Lines(process->output())) {
    if (line.rfind("SAMPLE ", 0) == 0) ids.push_back(std::stoi(line.substr(7)));
  }
  return ids;
}

bool Peer::AllIntact() const {
  for (const auto& line : Lines(process->output())) {
    if (line.rfind("SAMPLE ", 0) == 0 && line.back() != '1') return false;
  }
  return true;
}

bool Peer::WaitForSamples(size_t count, milliseconds timeout) {
  return WaitUntil([&] { return SampleIds().size() >= count; }, timeout);
}

}  // namespace test
}  // namespace vyx
