#include "TransferTestSupport.h"

#include <signal.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include <quib/Quib.hpp>

#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"

namespace vyx {
namespace test {

namespace {
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
}  // namespace

TestBrokerSettings TransferBrokerSettings() {
  TestBrokerSettings settings;
  settings.reply_time = 2;
  settings.heartbeat_timeout = 5;
  settings.transfer_reply_time = 3;
  settings.logged_programs = {"transfer_test_peer"};
  return settings;
}

TransferBroker::TransferBroker(const TestBrokerSettings& settings) : TestBroker(settings) {
  SetReadyProbe([uri = network::uri(ClientUri())]() -> ReadyProbe {
    std::shared_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> probe =
        tavo::quib::loadQuibForUri(uri, {})->getClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(
            uri, {tavo::quib::rr::qos::ReplyTime(1000)}, {});
    return [probe] {
      try {
        probe->get_heartbeat_interval();
        return true;
      } catch (const std::exception&) {
        return false;
      }
    };
  });
}

Peer::Peer(const TestBroker& broker, const std::string& mode, std::vector<std::string> args) {
  args.insert(args.begin(), mode);
  process = std::make_unique<ChildProcess>(TRANSFER_TEST_PEER, args, broker.Env());
}

Peer::~Peer() { process->stop(seconds(30)); }

bool Peer::WaitFor(const std::string& text, milliseconds timeout) { return process->waitForOutput(text, timeout); }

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
