#include "vyx/VyxRemoteClient.h"

#include <quib/LoadQuib.h>
#include <quib/QuibException.h>
#include <quib/ServiceUri.h>
#include <quib/rr/qos/QoS.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <iostream>
#include <network/uri.hpp>
#include <thread>
#include <utility>

#include "RemoteReplies.h"
#include "vyx/CommandLineParser.h"
#include "vyx/CommandLineParserBuilder.h"
#include "vyx/InterruptWatcher.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxLogger.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationAsync.h"

namespace vyx {

namespace {

using tavo::vyx::remotecontrol::RemoteControlRegistrationAsync;

const char* const MODULE_NAME = "VyxRemoteClient";
const char* const STOP_COMMAND = "stop_remote";
const char* const TEXT_TIMEOUT = "Configured timeout elapsed";
const char* const TEXT_NOT_WAITING = "Command sent, not waiting for server response";
const char* const TEXT_REFUSED = "Command refused: ";

// Longest wait for the reply to "stop_remote", whatever the reply time: the withdrawal must
// not hold up the end of the program.
const boost::chrono::seconds WITHDRAWAL_WAIT{WAIT_FOR_CONNECT};

// The middleware sends requests from its own threads and drops what is still unsent when the
// client closes. A withdrawal that got no reply (with a reply time of 0 it never gets one)
// keeps the connection open this long, so that the command and "stop_remote" reach the server.
const std::chrono::milliseconds REQUEST_SEND_TIME{200};

}  // namespace

VyxRemoteClient::VyxRemoteClient() : SERVER_PATH("/viewer/RemoteControl") {}

VyxRemoteClient::~VyxRemoteClient() {
  interrupts.reset();  // no interrupt sequence from here on
  client.reset();
  FreeResources();
}

void VyxRemoteClient::FreeResources() {
  logger.reset();
  builder.reset();
}

bool VyxRemoteClient::Init(int argc, char** argv) {
  interrupts = std::make_unique<InterruptWatcher>();
  infinite = false;
  logger = std::make_unique<VyxLogger>(MODULE_NAME, argc > 0 ? argv[0] : MODULE_NAME);
  logger->configure(MODULE_NAME);
  if (!ParseCommandLine(argc, argv)) return false;

  server_uri = tavo::quib::serviceUri(server_uri, SERVER_PATH);
  logger->write(VyxLogger::VYX_INFO, "VyxRemoteClient: Server URI: " + server_uri);
  try {
    if (Connect()) {
      logger->write(VyxLogger::VYX_INFO, "VyxRemoteClient: Server connection established");
      interrupts->Arm([this](int signal) { Interrupt(signal); });
      return true;
    }
    logger->write(VyxLogger::VYX_ERROR, "VyxRemoteClient: Server connection failed");
  } catch (const std::exception& e) {
    logger->write(VyxLogger::VYX_ERROR, std::string("EXCEPTION: ") + e.what());
    logger->write(VyxLogger::VYX_ERROR, "thrown in VyxRemoteClient: Init()");
  }
  client.reset();
  exit_status = EXIT_STARTUP_FAILED;
  return false;
}

bool VyxRemoteClient::ParseCommandLine(int argc, char** argv) {
  builder = std::make_unique<CommandLineParserBuilder>();
  CommandLineParser parser =
      builder->buildRemoteClientParser(server_uri, image_widget, command, arguments, timeout, infinite);
  const int parsed = parser.parse(argc, argv);
  if (parsed < 0) {
    exit_status = parser.showedHelp() ? EXIT_NORMAL : EXIT_USAGE;
    return false;
  }
  if (timeout < 0) {
    CommandLineParser::ReportError("timeout must not be negative");
    exit_status = EXIT_USAGE;
    return false;
  }
  if (parsed == 1) logger->setLogLevel(VyxLogger::VYX_DEBUG);
  return true;
}

bool VyxRemoteClient::Connect() {
  auto factory = tavo::quib::loadQuibForUri(server_uri, {});
  const network::uri uri(server_uri);
  if (infinite) timeout = REPLY_TIME_INFINITE;
  const tavo::quib::rr::qos::QoSList qos{tavo::quib::rr::qos::ReplyTime(static_cast<std::int64_t>(timeout) * 1000)};
  client = factory->getQuib(uri)->getClient<RemoteControlRegistrationAsync>(uri, qos, {});
  auto connected = client->asyncConnect();
  if (connected.wait_for(boost::chrono::seconds(WAIT_FOR_CONNECTION)) != boost::future_status::ready) return false;
  connected.get();  // a server that refused the connection says why
  return true;
}

std::string VyxRemoteClient::Run() {
  tavo::quib::future<std::string> reply;
  bool sent = false;
  {
    std::lock_guard<std::mutex> lock(interrupt_mutex);
    // Sent under the lock: an interrupt's "stop_remote" always follows the command, and
    // nothing is sent once an interrupt arrived.
    if (!sig_int) {
      try {
        reply = client->HandleRemoteCommand(image_widget, command, arguments);
      } catch (const std::exception&) {
      }
      command_outstanding = true;
      sent = true;
    }
  }
  if (!sent) AwaitInterruptEnd();
  VyxLogger::writeToLogger(logger.get(), VyxLogger::VYX_INFO, "Waiting for response...");
  std::string result;
  bool settled = false;  // answered, or refused: nothing to withdraw
  try {
    if (reply.valid()) {
      result = reply.get();
      settled = true;
      const std::string reason = RemoteRefusalReason(result);
      if (!reason.empty()) result = Refused(reason);
    }
  } catch (const tavo::quib::RefusedException& e) {
    result = Refused(e.what());
    settled = true;
  } catch (const std::exception&) {
  }
  // Blocks for good once an interrupt sequence runs: that one ends the process.
  std::lock_guard<std::mutex> lock(interrupt_mutex);
  if (!settled) {
    result = timeout != 0 ? TEXT_TIMEOUT : TEXT_NOT_WAITING;
    // With a reply time of 0 no reply was asked for.
    if (timeout != 0) exit_status = EXIT_NO_REPLY;
    WithdrawCommand();
  }
  command_outstanding = false;
  return result;
}

std::string VyxRemoteClient::Refused(const std::string& reason) {
  exit_status = EXIT_REFUSED;
  const std::string result = TEXT_REFUSED + reason;
  VyxLogger::writeToLogger(logger.get(), VyxLogger::VYX_ERROR, "VyxRemoteClient: " + result);
  return result;
}

void VyxRemoteClient::AwaitInterruptEnd() {
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

std::string VyxRemoteClient::WithdrawCommand() {
  try {
    auto reply = client->HandleRemoteCommand(image_widget, STOP_COMMAND, arguments);
    if (reply.wait_for(WITHDRAWAL_WAIT) == boost::future_status::ready) return reply.get();
  } catch (const std::exception&) {
  }
  std::this_thread::sleep_for(REQUEST_SEND_TIME);
  return std::string();
}

void VyxRemoteClient::Interrupt(int signal) {
  std::cout << "\nInterrupt signal: " << signal << std::endl;
  sig_int = true;
  {
    std::lock_guard<std::mutex> lock(interrupt_mutex);  // held until the process ends
    VyxLogger::writeToLogger(logger.get(), VyxLogger::VYX_INFO, "SIGINT signal received");
    if (command_outstanding) {
      VyxLogger::writeToLogger(logger.get(), VyxLogger::VYX_INFO, WithdrawCommand());
    }
    std::cout << "Exit now" << std::endl;
    std::cerr.flush();
    ::_exit(EXIT_NORMAL);
  }
}

}  // namespace vyx
