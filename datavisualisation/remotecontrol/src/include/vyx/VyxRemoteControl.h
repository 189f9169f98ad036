#ifndef VYX_REMOTE_CONTROL_H
#define VYX_REMOTE_CONTROL_H

#include <quib/Future.h>
#include <quib/rr/Server.h>

#include <atomic>
#include <boost/signals2/signal.hpp>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "vyx/icd/remotecontrol/AsyncRemoteControlRegistration.h"

namespace vyx {

class VyxLogger;

// The remote-control service a viewer hosts: "/viewer/RemoteControl" below the server URI. It
// handles one command at a time: "list_commands" and "stop_remote" are answered here, every
// other command is handed to the owner through remote_command_signal, and its reply comes back
// through ProcessResponse.
class VyxRemoteControl : public virtual tavo::vyx::remotecontrol::AsyncRemoteControlRegistration {
 public:
  using signal_remote =
      boost::signals2::signal<void(const std::string& image_widget_name, const std::string& command_name,
                                   const std::vector<std::string>& command_arguments)>;
  using signal_cancel = boost::signals2::signal<void()>;

  // The logger is not owned; a null logger silences the object. Touches no network.
  VyxRemoteControl(const std::string& server_uri, VyxLogger* logger);
  // Stops the server (StopRemoteControlServer) before anything of the object goes.
  ~VyxRemoteControl() override;
  VyxRemoteControl(const VyxRemoteControl&) = delete;
  VyxRemoteControl& operator=(const VyxRemoteControl&) = delete;

  // Starts serving on a thread of the object's own and returns at once; once per object.
  void StartRemoteControlServer();
  // Waits until the server thread serves (gives the empty text) or has failed to start (gives
  // the failure, as logged). Returns at once when no server thread was started.
  std::string WaitForStart();
  // Completes a pending command with an empty reply, unregisters the service, ends the server
  // thread and joins it. Idempotent; also safe while the thread has not created its server
  // yet. A class that derives from this one calls it in its own destructor.
  void StopRemoteControlServer();

  tavo::quib::future<std::string> HandleRemoteCommand(const std::string& image_widget_name,
                                                      const std::string& command_name,
                                                      const std::vector<std::string>& command_arguments) override;

  // The reply of the command in process; dropped when none is in process.
  void ProcessResponse(const std::string& response);

  // A handed-over command waits for its reply.
  bool is_busy() const { return server_busy.load(); }
  // The service is registered: from here on requests reach HandleRemoteCommand. A request that
  // reaches the server before is refused by the middleware.
  bool is_serving() const { return service_registered.load(); }
  const std::string& get_uri_string() const { return uri_string; }

  // Emitted once for each accepted command, inside the request, on the request's thread.
  signal_remote remote_command_signal;
  // Emitted when "stop_remote" withdraws a pending command, before its reply is completed, so
  // that the owner drops the command and its late reply cannot answer a later command.
  signal_cancel remote_cancel_signal;

 private:
  void Init(const std::string& server_uri, VyxLogger* logger);
  std::string ListCommands() const;
  void ServerThread();
  void Serve();
  // Records the server thread's start: served (empty failure) or failed; only the first report.
  void ReportStart(const std::string& failure);
  // Completes the pending command when it is the one numbered `command` (0: whichever is
  // pending); true when one was completed.
  bool CompleteCommand(std::uint64_t command, const std::string& response);
  void WithdrawCommand();

  VyxLogger* logger;
  std::string uri_string;
  std::unique_ptr<tavo::quib::rr::Server> server;  // guarded by server_mutex until joined
  const std::string SERVICE;
  const std::string URI_PATH;

  std::mutex promise_mutex;  // guards promise and pending_command
  std::unique_ptr<tavo::quib::promise<std::string>> promise;
  std::uint64_t pending_command = 0;  // number of the command behind promise
  std::uint64_t last_command = 0;
  std::atomic<bool> server_busy{false};
  std::atomic<bool> service_registered{false};

  std::mutex server_mutex;  // guards server (while the thread runs), stopping, server_thread
  bool stopping = false;
  std::thread server_thread;

  enum class StartState { NOT_STARTED, STARTING, SERVING, FAILED };
  std::mutex start_mutex;  // guards start_state and start_failure
  std::condition_variable start_reported;
  StartState start_state = StartState::NOT_STARTED;
  std::string start_failure;
};

}  // namespace vyx

#endif
