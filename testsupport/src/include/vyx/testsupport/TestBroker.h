#ifndef VYX_TESTSUPPORT_TEST_BROKER_H
#define VYX_TESTSUPPORT_TEST_BROKER_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TempDir.h"

namespace vyx {
namespace test {

// Settings of a test broker: its "databroker.ini", the "datatransferlib.ini" of the programs
// that use it, and its log level.
struct TestBrokerSettings {
  // The host of the broker's URI (a loopback address; an IPv6 one in brackets, "[::1]").
  std::string host = "127.0.0.1";
  int shm_timeout = 10;
  int waiting_time = 1000;
  int reply_time = 6;
  int heartbeat_interval = 1;
  int heartbeat_timeout = 10;
  // Topic ports; 0 and 0: the ports after the broker's own port (a private free range).
  int min_port = 0;
  int max_port = 0;
  int transfer_reply_time = 6;
  int max_age_data_sample = 10000;
  // log4cplus level name of the broker and of the programs in `logged_programs`.
  std::string log_level = "TRACE";
  // Programs (by name, e.g. "transfer-test-peer") that log with the broker's properties.
  std::vector<std::string> logged_programs;
  // Further environment entries of the broker's process ("NAME=value").
  std::vector<std::string> env;
};

// The text of a "databroker.ini" with these settings (the ports as given).
std::string DataBrokerIniText(const TestBrokerSettings& settings);

// A vyxBroker of the build on loopback (127.0.0.1 unless the settings name another address), on
// a port of a private free port range, with its own configuration folder. Started by Start
// (again after Stop); stopped, and the segments it left removed, by the destructor.
class TestBroker {
 public:
  // The broker's port and the topic ports after it.
  static const int PORTS = 8;

  // `args` replace the broker's URI argument when given.
  explicit TestBroker(const TestBrokerSettings& settings = TestBrokerSettings(), std::vector<std::string> args = {});
  ~TestBroker();
  TestBroker(const TestBroker&) = delete;
  TestBroker& operator=(const TestBroker&) = delete;

  // How Start sees that the broker serves: by default the line "Server ready" (which needs a
  // log level of INFO or below). Otherwise Start makes a probe for the run and polls it.
  using ReadyProbe = std::function<bool()>;
  void SetReadyProbe(std::function<ReadyProbe()> make_probe);
  // Starts the broker (a running one is stopped first) and waits until it serves; false when it
  // ended or did not come up.
  bool Start();
  // Stops it (SIGTERM, SIGKILL after the time-out); its exit status, or -1 when none ran.
  int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(15));

  int port() const { return port_; }
  // "rux.rr://<host>:<port>", with "/broker" and with "/broker/Broker1".
  std::string Uri() const;
  std::string BrokerUri() const;
  std::string ClientUri() const;
  // The configuration and logging folders for the programs that use this broker.
  std::vector<std::string> Env() const;
  const std::string& ConfigFolder() const { return config.path(); }
  // The segment of a stream in /dev/shm.
  std::string SegmentPath(const std::string& stream) const;
  // Everything the broker wrote, over all its runs.
  std::string Output() const;
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  // The current (or last) run; Start first.
  ChildProcess& process() { return *child; }
  // Whether a sanitizer of a sanitizer build reported an error on standard error.
  bool SanitizerReported() const;

 private:
  TempDir config;
  std::string host_;
  int port_;
  std::vector<std::string> args;
  std::vector<std::string> process_env;
  std::function<ReadyProbe()> make_ready_probe;
  std::unique_ptr<ChildProcess> child;
  bool output_saved = false;  // the run's output is in earlier_output
  std::string earlier_output;
};

}  // namespace test
}  // namespace vyx

#endif
