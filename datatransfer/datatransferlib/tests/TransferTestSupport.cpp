/*
 * Starts peer processes against a test broker and turns their text output into results a test can
 * check. Argument structs become key=value strings, a peer is launched with them in the broker's
 * environment, and from then on its captured output is the only source for the sample queries
 * here. Those queries keep no state of their own: each call parses the whole output again, so a
 * later call can see more samples than an earlier one.
 */
#include "TransferTestSupport.h"

#include <signal.h>

#include <algorithm>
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

// Where a "SAMPLE <id> <intact>" line of the peer starts in `line`, npos for none: the peer
// writes it whole, with its line end, but a log line of another thread may have begun before.
size_t SampleLineAt(const std::string& line) { return line.find("SAMPLE "); }
}  // namespace

TestBrokerSettings TransferBrokerSettings() {
  TestBrokerSettings settings;
  settings.reply_time = 2;
  settings.heartbeat_timeout = 5;
  settings.transfer_reply_time = 3;
  settings.logged_programs = {"transfer-test-peer"};
  return settings;
}

TransferBroker::TransferBroker(const TestBrokerSettings& settings) : TestBroker(settings) {
  // The outer function builds the client once, and the probe it returns reuses that client for
  // each attempt. The URI is captured by value, so the function does not depend on this object
  // when it runs.
  SetReadyProbe([uri = network::uri(ClientUri())]() -> ReadyProbe {
    std::shared_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> probe =
        tavo::quib::loadQuibForUri(uri, {})->getClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(
            uri, {tavo::quib::rr::qos::ReplyTime(1000)}, {});
    return [probe] {
      try {
        // The returned interval is dropped; a call that comes back without an exception is the
        // sign of readiness.
        probe->get_heartbeat_interval();
        return true;
      } catch (const std::exception&) {
        return false;
      }
    };
  });
}

Peer::Peer(const TestBroker& broker, const std::string& mode, std::vector<std::string> args) {
  // The mode has to come first, ahead of the key=value arguments.
  args.insert(args.begin(), mode);
  process = std::make_unique<ChildProcess>(TRANSFER_TEST_PEER, args, broker.Env());
}

Peer::~Peer() { process->stop(seconds(30)); }

bool Peer::WaitFor(const std::string& text, milliseconds timeout) { return process->waitForOutput(text, timeout); }

std::vector<int> SampleIdsIn(const std::string& output) {
  std::vector<int> ids;
  for (const auto& line : Lines(output)) {
    const size_t at = SampleLineAt(line);
    // The 7 skips "SAMPLE " and stoi stops at the space after the id, so "log text SAMPLE 12 1"
    // gives 12. Text that is not a number there makes stoi throw.
    if (at != std::string::npos) ids.push_back(std::stoi(line.substr(at + 7)));
  }
  return ids;
}

std::vector<int> Peer::SampleIds() const { return SampleIdsIn(process->output()); }

bool Peer::AllIntact() const {
  for (const auto& line : Lines(process->output())) {
    // The intact flag is the last character of the line: "SAMPLE 12 0" fails the check. Output
    // without samples passes, so wait for samples first.
    if (SampleLineAt(line) != std::string::npos && line.back() != '1') return false;
  }
  return true;
}

bool Peer::WaitForSamples(size_t count, milliseconds timeout) {
  return WaitUntil([&] { return SampleIds().size() >= count; }, timeout);
}

std::vector<int> Peer::CountedSampleIds() const {
  std::vector<int> ids = SampleIds();
  // Samples with id -1 are not counted; the rest keep their order, so -1, 0, 1 becomes 0, 1.
  ids.erase(std::remove(ids.begin(), ids.end(), -1), ids.end());
  return ids;
}

bool Peer::WaitForCountedSamples(size_t count, milliseconds timeout) {
  return WaitUntil([&] { return CountedSampleIds().size() >= count; }, timeout);
}

std::vector<std::string> Args(const TransferBroker& broker, const PublisherArgs& a) {
  return {"broker=" + broker.Uri(),
          "stream=" + a.stream,
          "size=" + std::to_string(a.size),
          "ring=" + std::to_string(a.ring),
          "count=" + std::to_string(a.count),
          "period_ms=" + std::to_string(a.period_ms),
          "crc=" + std::string(a.crc ? "1" : "0"),
          "first_id=" + std::to_string(a.first_id),
          "go_file=" + a.go_file,
          "hold=" + std::string(a.hold ? "1" : "0"),
          "forever=" + std::string(a.forever ? "1" : "0"),
          "prime=" + std::string(a.prime ? "1" : "0")};
}

std::vector<std::string> Args(const TransferBroker& broker, const SubscriberArgs& a) {
  return {"broker=" + broker.Uri(),
          "stream=" + a.stream,
          "size=" + std::to_string(a.size),
          "interval_ms=" + std::to_string(a.interval_ms),
          "remote=" + a.remote,
          "delay_first_read_ms=" + std::to_string(a.delay_first_read_ms),
          "stall_after_first_ms=" + std::to_string(a.stall_after_first_ms),
          "stats_after=" + std::to_string(a.stats_after),
          "reuse=" + std::string(a.reuse ? "1" : "0")};
}

std::unique_ptr<Peer> Registered(const TransferBroker& broker, const std::string& mode, std::vector<std::string> args) {
  auto peer = std::make_unique<Peer>(broker, mode, std::move(args));
  // On failure the test is marked failed but goes on, so callers must check for null. The peer's
  // output is logged before the return destroys and stops it.
  if (peer->WaitFor("REGISTERED 1")) return peer;
  ADD_FAILURE() << mode << " did not register:\n" << peer->Output() << broker.Output();
  return nullptr;
}

}  // namespace test
}  // namespace vyx
