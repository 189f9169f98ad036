#ifndef VYX_TRANSFER_TEST_SUPPORT_H
#define VYX_TRANSFER_TEST_SUPPORT_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Settings of a test broker ("databroker.ini") and of the library ("datatransferlib.ini") in
// the broker's private configuration folder.
struct BrokerSettings {
  int shm_timeout = 10;
  int waiting_time = 1000;
  int reply_time = 2;
  int heartbeat_interval = 1;
  int heartbeat_timeout = 5;
  int transfer_reply_time = 3;
  int max_age_data_sample = 10000;
  std::string log_level = "TRACE";  // of the broker and the peers (log4cplus level name)
};

// A vyxBroker on 127.0.0.1 with its own configuration folder and a private free port range.
// The destructor stops it and removes the segments it left.
class TransferBroker {
 public:
  explicit TransferBroker(const BrokerSettings& settings = BrokerSettings());
  ~TransferBroker();
  TransferBroker(const TransferBroker&) = delete;
  TransferBroker& operator=(const TransferBroker&) = delete;

  // Starts it (again) and waits until it serves; false when it did not come up.
  bool Start();
  void Stop();
  // "rux.rr://127.0.0.1:<port>"
  std::string Uri() const;
  // The configuration and logging folders for the programs that use this broker.
  std::vector<std::string> Env() const;
  const std::string& ConfigFolder() const { return config.path(); }
  std::string SegmentPath(const std::string& stream) const;
  // Everything the broker wrote, over all its runs.
  std::string Output() const;
  bool WaitForOutput(const std::string& text, milliseconds timeout = seconds(30)) const;

 private:
  TempDir config;
  int port;
  std::unique_ptr<ChildProcess> process;
  std::string earlier_output;
};

// A transfer_test_peer process ("publish" or "subscribe") of a broker.
class Peer {
 public:
  Peer(const TransferBroker& broker, const std::string& mode, std::vector<std::string> args);
  ~Peer();

  bool WaitFor(const std::string& text, milliseconds timeout = seconds(30));
  // Ids of the "SAMPLE" lines in order, and whether every one of them was intact.
  std::vector<int> SampleIds() const;
  bool AllIntact() const;
  // Waits until at least `count` samples arrived.
  bool WaitForSamples(size_t count, milliseconds timeout = seconds(30));
  std::string Output() const { return process->output() + process->errors(); }
  ChildProcess& Process() { return *process; }

 private:
  std::unique_ptr<ChildProcess> process;
};

}  // namespace test
}  // namespace vyx

#endif
