/*
 * Runs the node-opcua script as a child process and learns from its printed output what the server
 * has done. A start counts as successful once the READY line with the chosen port appears. The
 * queries scan the whole output of the current process each time, so their results begin again
 * from nothing after a restart. Port, certificate folder and settings belong to the object, which
 * is why a restarted peer comes back at the same endpoint.
 */
#include "OpcUaPeer.h"

#include <vyx/testsupport/Loopback.h>
#include <vyx/testsupport/WaitUntil.h>

#include <sys/stat.h>

#include <chrono>
#include <sstream>
#include <stdexcept>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

namespace {

const std::string PEER_SCRIPT = std::string(QUIB_OPCUA_PEER_DIR) + "/peer.js";

// Checked before any start, so that a missing installation is reported with its remedy instead of
// as a peer that failed to start.
void requireInstalled() {
  struct stat info;
  if (::stat(QUIB_OPCUA_NODE, &info) != 0 ||
      ::stat((std::string(QUIB_OPCUA_PEER_DIR) + "/node_modules/node-opcua").c_str(), &info) != 0) {
    throw std::runtime_error(std::string("node (") + QUIB_OPCUA_NODE + ") or node-opcua in " + QUIB_OPCUA_PEER_DIR +
                             " is missing: run scripts/install-deps.sh");
  }
}

}  // namespace

OpcUaPeer::OpcUaPeer(OpcUaPeerSettings settings) : pki_("quib-opcua-pki"), settings_(settings) {
  requireInstalled();
  for (int attempt = 0; attempt < 3; ++attempt) {
    // Another program can take the port between this call and the peer's bind, so each attempt
    // asks for a new one.
    port_ = vyx::test::FreePort();
    if (start()) {
      return;
    }
  }
  throw std::runtime_error("the OPC UA test peer did not start: " + (process_ ? process_->errors() : std::string()));
}

OpcUaPeer::~OpcUaPeer() { stop(); }

bool OpcUaPeer::start() {
  std::vector<std::string> args{PEER_SCRIPT, std::to_string(port_), pki_.path()};
  const std::pair<const char*, int> options[] = {
      {"--max-sessions", settings_.maxSessions},
      {"--max-subscriptions-per-session", settings_.maxSubscriptionsPerSession},
      {"--token-lifetime", settings_.tokenLifetimeMs}};
  for (const auto& [name, value] : options) {
    // Zero leaves the option out; maxSessions = 5 adds "--max-sessions" and "5" as two arguments.
    if (value > 0) {
      args.insert(args.end(), {name, std::to_string(value)});
    }
  }
  if (!settings_.listedSecurity.empty()) {
    args.insert(args.end(), {"--listed-security", settings_.listedSecurity});
  }
  const std::pair<const char*, bool> switches[] = {{"--sign-and-encrypt", settings_.signAndEncryptOnly},
                                                   {"--no-anonymous", settings_.anonymousRefused},
                                                   {"--ignore-message-limits", settings_.messageLimitsIgnored}};
  for (const auto& [name, on] : switches) {
    if (on) {
      args.push_back(name);
    }
  }
  // The new process is launched before the assignment destroys the old object, so a start on the
  // same port needs stop() first, as restart() does.
  process_ = std::make_unique<vyx::test::ChildProcess>(QUIB_OPCUA_NODE, args);
  return process_->waitForOutput("READY " + std::to_string(port_), std::chrono::seconds(60)) &&
         process_->output().find("READY " + std::to_string(port_)) != std::string::npos;
}

std::vector<std::string> OpcUaPeer::linesStartingWith(const std::string& prefix) const {
  std::vector<std::string> lines;
  std::istringstream out(process_ ? process_->output() : std::string());
  for (std::string line; std::getline(out, line);) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      lines.push_back(line);
    }
  }
  return lines;
}

std::string OpcUaPeer::calls() const {
  std::string lines;
  for (const std::string& line : linesStartingWith("CALL ")) {
    lines += line + "\n";
  }
  return lines;
}

int OpcUaPeer::reads(const std::string& nodeId) const {
  int count = 0;
  for (const std::string& line : linesStartingWith("READ ")) {
    std::istringstream ids(line.substr(5));
    for (std::string id; ids >> id;) {
      if (id == nodeId) {
        ++count;
        // Counts requests, not mentions: "READ i=2258 i=2258" adds 1.
        break;
      }
    }
  }
  return count;
}

void OpcUaPeer::stop() {
  // The stopped process object is kept, so its output can still be read.
  if (process_) {
    process_->stop();
  }
}

void OpcUaPeer::restart() {
  stop();
  // The port may linger briefly: tried again until it serves.
  if (!vyx::test::WaitUntil([this] { return start(); }, std::chrono::seconds(60), std::chrono::milliseconds(250))) {
    throw std::runtime_error("the OPC UA test peer did not restart on port " + std::to_string(port_));
  }
}

std::string OpcUaPeer::statusCodeListing() {
  // Being static, this does not pass through the constructor and makes the check itself.
  requireInstalled();
  vyx::test::ChildProcess listing(QUIB_OPCUA_NODE, {PEER_SCRIPT, "--status-codes"});
  listing.wait(std::chrono::seconds(60));
  return listing.output();
}

OpcUaPeer& sharedPeer() {
  // If the constructor throws, the static stays uninitialised and the next call tries again.
  static OpcUaPeer peer;
  return peer;
}

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
