// Test server of the remote client program's tests: hosts VyxRemoteControl at the given URI with
// a scripted command handler and prints every request it receives, until SIGTERM or SIGINT.
//
//   remotecontrol-test-server <server URI> reply|never|delay|die [delay in ms]
//
// reply: answers at once, inside the hand-over; never: never answers; delay: answers from
// another thread after the delay; die: the process ends at the first command, unanswered. The answer is "OK: <widget>
// <command> <arguments...>". Output lines: "request: <widget>|<command>|<argument>,<argument>..." for each request
// (also "list_commands" and "stop_remote"), "cancelled" when "stop_remote" withdraws a command.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "vyx/VyxLogger.h"
#include "vyx/VyxRemoteControl.h"

namespace {

std::mutex output_mutex;

void PrintLine(const std::string& line) {
  std::lock_guard<std::mutex> lock(output_mutex);
  std::cout << line << std::endl;
}

std::string Joined(const std::vector<std::string>& items, const std::string& separator) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : separator) + items[i];
  return text;
}

// Prints each request before the server handles it.
class RecordingRemoteControl : public vyx::VyxRemoteControl {
 public:
  using VyxRemoteControl::VyxRemoteControl;
  ~RecordingRemoteControl() override { StopRemoteControlServer(); }

  tavo::quib::future<std::string> HandleRemoteCommand(const std::string& widget, const std::string& command,
                                                      const std::vector<std::string>& arguments) override {
    PrintLine("request: " + widget + "|" + command + "|" + Joined(arguments, ","));
    return VyxRemoteControl::HandleRemoteCommand(widget, command, arguments);
  }
};

// The viewer's part: answers handed-over commands as the mode says.
class ScriptedHandler {
 public:
  ScriptedHandler(vyx::VyxRemoteControl& server, std::string mode, int delay_ms)
      : server_(server), mode_(std::move(mode)), delay_(delay_ms) {}
  ~ScriptedHandler() {
    for (auto& thread : replies_) thread.join();
  }

  void operator()(const std::string& widget, const std::string& command, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{widget, command};
    words.insert(words.end(), arguments.begin(), arguments.end());
    const std::string answer = "OK: " + Joined(words, " ");
    if (mode_ == "reply") {
      server_.ProcessResponse(answer);
    } else if (mode_ == "die") {
      std::_Exit(70);
    } else if (mode_ == "delay") {
      std::lock_guard<std::mutex> lock(mutex_);
      replies_.emplace_back([this, answer] {
        std::this_thread::sleep_for(delay_);
        server_.ProcessResponse(answer);
      });
    }
  }

 private:
  vyx::VyxRemoteControl& server_;
  const std::string mode_;
  const std::chrono::milliseconds delay_;
  std::mutex mutex_;
  std::vector<std::thread> replies_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: remotecontrol-test-server <server URI> reply|never|delay|die [delay in ms]\n";
    return 2;
  }
  // Output reaches the test's file as it is written.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  vyx::VyxLogger logger("RemoteTestServer");
  RecordingRemoteControl server(argv[1], &logger);
  {
    ScriptedHandler handler(server, argv[2], argc > 3 ? std::atoi(argv[3]) : 0);
    server.remote_command_signal.connect(
        [&handler](const std::string& widget, const std::string& command, const std::vector<std::string>& arguments) {
          handler(widget, command, arguments);
        });
    server.remote_cancel_signal.connect([] { PrintLine("cancelled"); });
    server.StartRemoteControlServer();

    int signal = 0;
    sigwait(&stop_signals, &signal);
    server.StopRemoteControlServer();
  }
  PrintLine("test server stopped");
  return 0;
}
