#ifndef VYX_BROKERTEST_BROKER_TEST_SUPPORT_H
#define VYX_BROKERTEST_BROKER_TEST_SUPPORT_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "quib/ps/Subscriber.h"
#include "vyx/VyxHeartbeatClock.h"
#include "vyx/icd/datatransfer/DataBrokerRegistration.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/icd/datatransfer/NotificationSample.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/TestBroker.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
class VyxMemoryAccessor;
namespace test {

using tavo::vyx::datatransfer::DataBrokerRegistration;
using tavo::vyx::datatransfer::NEW_DATA;
using tavo::vyx::datatransfer::NotificationType;
using tavo::vyx::datatransfer::PUB_REG;
using tavo::vyx::datatransfer::PUB_UNREG;
using tavo::vyx::datatransfer::SHM_DEL;

// The settings of a "databroker.ini"; the broker's default port range unless changed.
struct BrokerIni : TestBrokerSettings {
  BrokerIni() {
    min_port = 5100;
    max_port = 5500;
  }
  std::string Text() const { return DataBrokerIniText(*this); }
};

// A client of a test broker, connected (or null after 10 s).
std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> Connect(const TestBroker& broker);

// A private configuration folder holding a "databroker.ini".
class BrokerConfigFolder {
 public:
  explicit BrokerConfigFolder(const BrokerIni& ini);
  const std::string& path() const { return dir.path(); }
  std::string file() const { return dir.file("databroker.ini"); }
  // Makes it this process's configuration folder (VYX_TRANSFERCONFIG_PATH).
  void Use() const;
  // Writes another file into the folder.
  void Write(const std::string& name, const std::string& content) const { dir.write(name, content); }

 private:
  TempDir dir;
};

// A heartbeat clock that the test moves forward.
class FakeHeartbeatClock : public VyxHeartbeatClock {
 public:
  TimePoint now() const override;
  void Advance(std::chrono::seconds by) { offset_s += by.count(); }

 private:
  std::atomic<long long> offset_s{0};
};

// Waits until a publishing socket of this process at `uri` ("rux.ps://<host>:<port>/<topic>") counts
// at least `count` subscriptions of the topic: a subscriber receives only what is published after
// its subscription reached the publisher. False after the time-out, or when no socket of this
// process publishes there.
bool WaitForSubscriptions(const std::string& uri, std::size_t count);

// Records the notifications of a stream at "rux.ps://127.0.0.1:<port>/<stream>".
class NotificationRecorder {
 public:
  NotificationRecorder(int port, const std::string& stream,
                       std::function<void(NotificationType)> on_notification = nullptr);
  ~NotificationRecorder();
  bool WaitFor(NotificationType type, int count = 1,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
  int Count(NotificationType type) const;
  std::vector<NotificationType> Types() const;

 private:
  using Subscriber = tavo::quib::ps::Subscriber<tavo::vyx::datatransfer::NotificationSample>;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  std::vector<NotificationType> types;
  std::function<void(NotificationType)> callback;
  std::unique_ptr<Subscriber> subscriber;
  std::unique_ptr<tavo::quib::ps::Subscription> subscription;
};

// The publishing program's part: registers a stream and writes samples into its segment.
class TestPublisher {
 public:
  TestPublisher(DataBrokerRegistration& broker, std::string stream, int max_sample_size, int number_of_samples,
                bool checksum = false);
  ~TestPublisher();
  // RegisterPublisher, then opens the segment (when the answer is 1).
  int32_t Register(const std::string& publishing_uri = "");
  // Writes one sample, accounts it and announces it.
  void Write(int sample_id, const std::string& bytes);
  const std::string& stream() const { return stream_name; }

 private:
  DataBrokerRegistration& broker;
  std::string stream_name;
  int max_sample_size;
  int number_of_samples;
  bool checksum;
  std::unique_ptr<VyxMemoryAccessor> writer;
};

// The subscribing program's part: registers, follows the notification topic and reads the
// samples out of the segment of its broker.
class TestSubscriber {
 public:
  TestSubscriber(DataBrokerRegistration& broker, std::string uuid, std::string stream,
                 std::string remote_broker_uri = "");
  ~TestSubscriber();
  // RegisterSubscriber; on 1 opens the segment and subscribes to the notifications.
  int32_t Register();
  // The next sample's bytes (valid length), or false after the time-out.
  bool NextSample(std::string* bytes, std::chrono::milliseconds timeout = std::chrono::seconds(20));
  const NotificationRecorder& notifications() const { return *recorder; }
  const std::string& uuid() const { return uuid_; }

 private:
  void OnNotification(NotificationType type);

  DataBrokerRegistration& broker;
  std::string uuid_;
  std::string stream_name;
  std::string remote_broker_uri;
  std::mutex reader_mutex;
  std::unique_ptr<VyxMemoryAccessor> reader;
  std::unique_ptr<NotificationRecorder> recorder;
};

// Names of the segments of a broker port in /dev/shm.
bool SegmentExists(const std::string& shm_id);

}  // namespace test
}  // namespace vyx

#endif
