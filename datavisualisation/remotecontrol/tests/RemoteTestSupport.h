#ifndef VYX_REMOTE_TEST_SUPPORT_H
#define VYX_REMOTE_TEST_SUPPORT_H

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {

// "rux.rr://127.0.0.1:<port>": a viewer's remote-control server URI on loopback.
std::string LoopbackServerUri(int port);

// The 16 lines of the "list_commands" reply, written out.
std::string ExpectedCommandList();

// One request as the test server printed it.
struct RecordedRequest {
  std::string widget;
  std::string command;
  std::vector<std::string> arguments;
};

// The test server program on a free loopback port, with its scripted handler
// ("reply", "never", "delay" with a delay in ms, or "die"); stopped by the destructor.
class TestServerProcess {
 public:
  explicit TestServerProcess(const std::string& mode, int delay_ms = 0);

  const std::string& uri() const { return uri_; }
  std::vector<RecordedRequest> requests() const;
  // Waits until the server has received a request with this command word.
  bool waitForRequest(const std::string& command);
  bool cancelled() const;
  std::string output() const { return process_->output(); }

 private:
  std::string uri_;
  std::unique_ptr<ChildProcess> process_;
};

// vyxRemoteClient with its log lines on standard error (its standard output holds only what
// the program itself prints).
class RemoteClientRunner {
 public:
  RemoteClientRunner();
  std::unique_ptr<ChildProcess> start(const std::vector<std::string>& args) const;
  // The line the logger prints about its configuration.
  std::string configurationLine() const;

 private:
  TempDir log_config_;
};

// The output of a finished run.
struct ClientRun {
  int status;
  std::string out;
  std::string err;
};
ClientRun Finish(ChildProcess& client, std::chrono::milliseconds timeout = std::chrono::seconds(60));

}  // namespace test
}  // namespace vyx

#endif
