#ifndef VYX_TRANSFER_TEST_SUPPORT_H
#define VYX_TRANSFER_TEST_SUPPORT_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The settings of the transfer tests' brokers: short reply and heartbeat times, every line
// logged, by the broker and by the peers.
TestBrokerSettings TransferBrokerSettings();

// A test broker that counts as started once its service answers (whatever its log level).
class TransferBroker : public TestBroker {
 public:
  explicit TransferBroker(const TestBrokerSettings& settings = TransferBrokerSettings());
};

// A transfer_test_peer process ("publish" or "subscribe") of a broker.
class Peer {
 public:
  Peer(const TestBroker& broker, const std::string& mode, std::vector<std::string> args);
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
