#ifndef VYX_TRANSFER_TEST_SUPPORT_H
#define VYX_TRANSFER_TEST_SUPPORT_H

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/UniqueName.h"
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

// Ids of the "SAMPLE" lines of a subscribing peer's output, in order.
std::vector<int> SampleIdsIn(const std::string& output);

// A transfer-test-peer process ("publish" or "subscribe") of a broker.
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
  // The ids without the priming samples' (-1), and the wait until `count` of them arrived.
  std::vector<int> CountedSampleIds() const;
  bool WaitForCountedSamples(size_t count, milliseconds timeout = seconds(30));
  std::string Output() const { return process->output() + process->errors(); }
  ChildProcess& Process() { return *process; }

 private:
  std::unique_ptr<ChildProcess> process;
};

// Arguments of a publishing and of a subscribing peer.
struct PublisherArgs {
  std::string stream;
  int size = 4096;
  int ring = 32;
  int count = 24;
  int period_ms = 20;
  bool crc = false;
  int first_id = 0;
  std::string go_file;
  bool hold = false;
  bool forever = false;
  bool prime = false;  // samples with id -1 until the go file appears
};

struct SubscriberArgs {
  std::string stream;
  int size = 4096;
  int interval_ms = 2;
  std::string remote;
  int delay_first_read_ms = 0;
  int stall_after_first_ms = 0;
  int stats_after = 0;
  bool reuse = false;  // reads every sample into the same DataSample (ReadDataInto)
};

std::vector<std::string> Args(const TransferBroker& broker, const PublisherArgs& a);
std::vector<std::string> Args(const TransferBroker& broker, const SubscriberArgs& a);

// A peer that registered, or null (with the failure and its output) when it did not.
std::unique_ptr<Peer> Registered(const TransferBroker& broker, const std::string& mode, std::vector<std::string> args);

// One broker, a stream name and a go file that starts the publishing.
class DataRoad : public ::testing::Test {
 protected:
  explicit DataRoad(const TestBrokerSettings& settings = TransferBrokerSettings())
      : broker(settings), stream(UniqueName("road")), go_file(files.file("go")) {}

  void SetUp() override { ASSERT_TRUE(broker.Start()) << broker.Output(); }

  PublisherArgs Publisher() const {
    PublisherArgs a;
    a.stream = stream;
    a.go_file = go_file;
    return a;
  }
  SubscriberArgs Subscriber() const {
    SubscriberArgs a;
    a.stream = stream;
    return a;
  }
  void Go() { files.write("go", ""); }
  // Starts the publisher, then the subscriber, both registered, and lets the publisher go.
  bool StartRoad(const PublisherArgs& pa, const SubscriberArgs& sa) {
    publisher = Registered(broker, "publish", Args(broker, pa));
    if (publisher) subscriber = Registered(broker, "subscribe", Args(broker, sa));
    if (!subscriber) return false;
    Go();
    return true;
  }

  TempDir files;
  TransferBroker broker;
  std::string stream;
  std::string go_file;
  std::unique_ptr<Peer> publisher;
  std::unique_ptr<Peer> subscriber;
};

}  // namespace test
}  // namespace vyx

#endif
