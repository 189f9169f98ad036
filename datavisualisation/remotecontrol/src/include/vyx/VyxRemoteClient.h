#ifndef VYX_REMOTE_CLIENT_H
#define VYX_REMOTE_CLIENT_H

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavo {
namespace vyx {
namespace remotecontrol {
class RemoteControlRegistrationAsync;
}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo

namespace vyx {

class CommandLineParserBuilder;
class InterruptWatcher;
class VyxLogger;

// The client of the remote client program: reads its command line, connects to a viewer's
// service "/viewer/RemoteControl" below the server URI (an "opc.rr" URI names the method in its
// fragment and is taken as given), sends one command and waits for the reply within the reply
// time. A command without a reply, or one interrupted by SIGINT, SIGTERM or SIGHUP, is withdrawn
// with "stop_remote"; a command that was refused is reported with the reason.
class VyxRemoteClient {
 public:
  // Exit statuses of the program.
  static constexpr int EXIT_NORMAL = 0;          // ended in order, or help shown
  static constexpr int EXIT_STARTUP_FAILED = 1;  // no connection, bad URI, middleware missing
  static constexpr int EXIT_USAGE = 2;           // bad command line
  static constexpr int EXIT_NO_REPLY = 3;        // the command got no reply within the reply time
  static constexpr int EXIT_REFUSED = 4;         // the command was refused, not carried out

  VyxRemoteClient();
  virtual ~VyxRemoteClient();
  VyxRemoteClient(const VyxRemoteClient&) = delete;
  VyxRemoteClient& operator=(const VyxRemoteClient&) = delete;

  // Takes the interrupt signals first (see InterruptWatcher: call it before any other thread
  // starts), reads the command line, connects. True: connected and ready for Run; false: the
  // program ends with get_exit_status().
  bool Init(int argc, char** argv);
  // Sends the command and returns the reply, or the text that says why none came (the exit
  // status then becomes EXIT_NO_REPLY, unless the reply time is 0). A command that was not
  // carried out gives "Command refused: <reason>" and EXIT_REFUSED: an error reply ("ERROR: ..."
  // of the viewer, also for a cancelled interactive command), the busy reply, the empty reply of
  // a withdrawn command, or a refusal of the middleware. Once, after a successful Init.
  std::string Run();
  // Deletes the logger and the builder; harmless twice.
  void FreeResources();

  int get_exit_status() const { return exit_status; }
  const std::string& get_server_uri() const { return server_uri; }
  int get_timeout() const { return timeout; }

 private:
  bool ParseCommandLine(int argc, char** argv);
  bool Connect();
  // "Command refused: <reason>", logged; the exit status becomes EXIT_REFUSED.
  std::string Refused(const std::string& reason);
  // On the watching thread: the interrupt sequence, which ends the process.
  void Interrupt(int signal);
  // Waits until the interrupt sequence that is under way ends the process.
  [[noreturn]] static void AwaitInterruptEnd();
  // Sends "stop_remote" with the command's widget and arguments and waits a bounded time;
  // the reply text, empty when none came.
  std::string WithdrawCommand();

  std::unique_ptr<VyxLogger> logger;
  std::unique_ptr<CommandLineParserBuilder> builder;
  std::unique_ptr<tavo::vyx::remotecontrol::RemoteControlRegistrationAsync> client;
  std::string server_uri;
  std::string image_widget;
  std::string command;
  std::vector<std::string> arguments;
  int timeout = 0;
  bool infinite = false;
  const std::string SERVER_PATH;
  int exit_status = EXIT_NORMAL;

  std::atomic<bool> sig_int{false};  // an interrupt signal arrived
  // Held by Run while it sends or withdraws and by the interrupt sequence until the process
  // ends, so that a command is withdrawn once, after it was sent.
  std::mutex interrupt_mutex;
  bool command_outstanding = false;  // sent, and neither answered nor withdrawn
  std::unique_ptr<InterruptWatcher> interrupts;
};

}  // namespace vyx

#endif
