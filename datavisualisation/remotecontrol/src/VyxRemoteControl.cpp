/*
 * Hosts the service on a thread of its own and passes one command at a time to the owner.
 * HandleRemoteCommand stores a promise, emits the command signal and returns the future; the owner
 * answers through ProcessResponse, during the signal or later. CompleteCommand is the one place
 * that fulfils a promise and frees the server for the next command, whether the cause is a reply,
 * a failure, a withdrawal or the stop. Separate mutexes guard the server's life, the start report
 * and the pending promise, and the signals are emitted with none of them held.
 */
#include "vyx/VyxRemoteControl.h"

#include <quib/LoadQuib.h>
#include <quib/ServiceUri.h>
#include <quib/rr/qos/QoS.h>

#include <chrono>
#include <exception>
#include <network/uri.hpp>
#include <utility>

#include "RemoteCommandList.h"
#include "RemoteReplies.h"
#include "vyx/LoggableText.h"
#include "vyx/RemoteCommandBounds.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {

using tavo::vyx::remotecontrol::AsyncRemoteControlRegistration;

const char* const REPLY_STOPPED = "Remote command stopped. Remote server available.";

// A reply completed just before the server closes is sent by the middleware's threads after
// the completion returns; closing drops what is still on its way, so the server stays open
// this long after such a completion.
const std::chrono::milliseconds REPLY_SEND_TIME{200};

}  // namespace

VyxRemoteControl::VyxRemoteControl(const std::string& server_uri, VyxLogger* vyx_logger)
    : logger(nullptr), SERVICE("RemoteControl"), URI_PATH("/viewer") {
  Init(server_uri, vyx_logger);
}

VyxRemoteControl::~VyxRemoteControl() { StopRemoteControlServer(); }

void VyxRemoteControl::Init(const std::string& server_uri, VyxLogger* vyx_logger) {
  uri_string = tavo::quib::serviceUri(server_uri, URI_PATH);
  logger = vyx_logger;
  server.reset();
  server_busy = false;
  promise.reset();
}

void VyxRemoteControl::StartRemoteControlServer() {
  std::lock_guard<std::mutex> lock(server_mutex);
  // stopping is never cleared, so an object that was stopped cannot be started again.
  if (stopping || server_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> start_lock(start_mutex);
    // Set before the thread exists: its report counts only in this state, and a WaitForStart right
    // after the start must block.
    start_state = StartState::STARTING;
  }
  server_thread = std::thread([this] { ServerThread(); });
}

std::string VyxRemoteControl::WaitForStart() {
  std::unique_lock<std::mutex> lock(start_mutex);
  start_reported.wait(lock, [this] { return start_state != StartState::STARTING; });
  if (start_state == StartState::NOT_STARTED) return "the server was not started";
  return start_failure;
}

void VyxRemoteControl::ReportStart(const std::string& failure) {
  std::lock_guard<std::mutex> lock(start_mutex);
  // The first report wins: after SERVING, the closing report of ServerThread is dropped here.
  if (start_state != StartState::STARTING) return;
  start_state = failure.empty() ? StartState::SERVING : StartState::FAILED;
  start_failure = failure;
  start_reported.notify_all();
}

void VyxRemoteControl::ServerThread() {
  try {
    Serve();
  } catch (const std::exception& e) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, std::string("VyxRemoteControl: EXCEPTION: ") + e.what());
    ReportStart(e.what());
  }
  // Counts only when Serve returned early because of a stop; without it WaitForStart would block
  // for good.
  ReportStart("the server was stopped before it served");
}

void VyxRemoteControl::Serve() {
  auto factory = tavo::quib::loadQuibForUri(uri_string, {});
  const network::uri uri(uri_string);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Remote Control Server URI :" + uri_string);
  auto created = factory->getQuib(uri)->createServer(uri, tavo::quib::rr::qos::QoS::DEFAULT, {});
  tavo::quib::rr::Server* serving = nullptr;
  {
    std::lock_guard<std::mutex> lock(server_mutex);
    if (stopping) return;  // stopped before serving: the new server closes here
    server = std::move(created);
    serving = server.get();
    // The server refers to this object without owning it, until the service is unregistered.
    std::shared_ptr<AsyncRemoteControlRegistration> self(static_cast<AsyncRemoteControlRegistration*>(this),
                                                         [](AsyncRemoteControlRegistration*) {});
    // Registered under the same lock that checked stopping, so a stop finds either no server at
    // all or one whose service is registered.
    serving->registerService<AsyncRemoteControlRegistration>(SERVICE, self);
    service_registered = true;
  }
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Remote Control Server ready");
  ReportStart("");
  // Blocks this thread while the server serves; StopRemoteControlServer closes the server before
  // it joins.
  serving->run();
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "Remote Control Server finished");
}

void VyxRemoteControl::StopRemoteControlServer() {
  tavo::quib::rr::Server* serving = nullptr;
  std::thread thread;
  {
    std::lock_guard<std::mutex> lock(server_mutex);
    if (stopping) return;
    stopping = true;
    service_registered = false;
    serving = server.get();
    // Moved out so that the join happens without server_mutex: Serve takes that mutex, and joining
    // while holding it could deadlock.
    thread = std::move(server_thread);
  }
  bool completed = CompleteCommand(0, "");
  if (serving != nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "VyxRemoteControl: Stopping Remote Control Server...");
    serving->unregisterService(SERVICE);
  }
  // A command accepted before the unregistration ended.
  completed = CompleteCommand(0, "") || completed;
  if (serving != nullptr) {
    // Both completions count: the wait is needed if either of them sent a reply, and is skipped
    // when no command was pending.
    if (completed) std::this_thread::sleep_for(REPLY_SEND_TIME);
    serving->close();
  }
  if (thread.joinable()) thread.join();
  if (serving != nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_INFO, "VyxRemoteControl: Remote Control Server stopped");
  }
}

tavo::quib::future<std::string> VyxRemoteControl::HandleRemoteCommand(
    const std::string& image_widget_name, const std::string& command_name,
    const std::vector<std::string>& command_arguments) {
  // This command and "stop_remote" are answered ahead of the busy check, so they work while
  // another command is pending.
  if (command_name == "list_commands") return tavo::quib::makeReadyFuture(ListCommands());
  if (command_name == "stop_remote") {
    WithdrawCommand();
    return tavo::quib::makeReadyFuture(std::string(REPLY_STOPPED));
  }
  // Refused before it is accepted: it never reaches the viewer.
  std::string refusal = RemoteTextBeyondBound("Image widget name", image_widget_name);
  if (refusal.empty()) refusal = RemoteCommandBeyondBounds(command_name, command_arguments);
  if (!refusal.empty()) return tavo::quib::makeReadyFuture(refusal);
  // Test and set are one atomic step, so of two simultaneous requests only one goes on. From here
  // the flag stays set until CompleteCommand clears it.
  if (server_busy.exchange(true)) return tavo::quib::makeReadyFuture(std::string(REMOTE_REPLY_BUSY));

  tavo::quib::future<std::string> reply;
  std::uint64_t command = 0;
  {
    std::lock_guard<std::mutex> lock(promise_mutex);
    promise = std::make_unique<tavo::quib::promise<std::string>>();
    // Numbers start at 1, which leaves 0 free to mean whichever command is pending.
    command = ++last_command;
    pending_command = command;
    // Taken before the signal is emitted: a slot may call ProcessResponse at once, which moves the
    // promise away and destroys it.
    reply = promise->get_future();
  }
  bool failed = true;
  std::string failure = "unknown exception";
  try {
    // Emitted without promise_mutex, because a slot that answers directly takes that mutex in
    // CompleteCommand.
    remote_command_signal(image_widget_name, command_name, command_arguments);
    failed = false;
  } catch (const std::exception& e) {
    failure = e.what();
  } catch (...) {
  }
  if (failed) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                             "VyxRemoteControl: command " + LoggableText(command_name) + " failed: " + failure);
    // Only this command's own reply: another one may have been accepted meanwhile.
    CompleteCommand(command, "ERROR: " + failure);
  }
  return reply;
}

void VyxRemoteControl::ProcessResponse(const std::string& response) { CompleteCommand(0, response); }

bool VyxRemoteControl::CompleteCommand(std::uint64_t command, const std::string& response) {
  std::unique_ptr<tavo::quib::promise<std::string>> pending;
  {
    std::lock_guard<std::mutex> lock(promise_mutex);
    // If command 4 was already answered and 5 accepted when the slot of 4 throws, the numbers
    // differ and 5 keeps its promise.
    if (!promise || (command != 0 && command != pending_command)) return false;
    pending = std::move(promise);
    pending_command = 0;
  }
  // The promise was moved out under the lock, so competing callers cannot set its value twice.
  pending->set_value(response);
  pending.reset();
  // Cleared last, so that no new command is accepted before this one has its answer.
  server_busy = false;
  return true;
}

void VyxRemoteControl::WithdrawCommand() {
  bool pending = false;
  {
    std::lock_guard<std::mutex> lock(promise_mutex);
    pending = promise != nullptr;
  }
  // The cancel signal is only for a command in process; a "stop_remote" on an idle server does not
  // reach the owner.
  if (pending) {
    try {
      remote_cancel_signal();
    } catch (const std::exception& e) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR,
                               std::string("VyxRemoteControl: cancelling failed: ") + e.what());
    } catch (...) {
      VyxLogger::writeToLogger(logger, VyxLogger::VYX_ERROR, "VyxRemoteControl: cancelling failed: unknown exception");
    }
  }
  // Runs even when a cancel slot threw, so the server becomes available again. It does nothing if
  // the command was answered in the meantime.
  CompleteCommand(0, "");
}

std::string VyxRemoteControl::ListCommands() const { return RemoteCommandList(); }

}  // namespace vyx
