/*
 * Helpers for broker tests: connecting, configuration, a movable clock, and a publisher and
 * subscriber that act like real clients. Samples pass through shared memory, while notifications
 * only tell the subscriber that something changed. TestPublisher writes a sample and then has the
 * broker announce it; the recorder of TestSubscriber receives the notification and passes it to
 * the reader. NextSample() polls that reader from the test's thread, so the reader is guarded by a
 * mutex.
 */
#include "vyx/brokertest/BrokerTestSupport.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>

#include <gtest/gtest.h>

#include "quib/LoadQuib.h"
#include "vyx/VyxBrokerClient.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxPublisher.h"

namespace vyx {
namespace test {

namespace {
const int REPLY_TIME_S = 6;
const int CONNECT_WAIT_S = 10;

uint64_t NowMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}
}  // namespace

std::unique_ptr<tavo::vyx::datatransfer::DataBrokerRegistrationSync> Connect(const TestBroker& broker) {
  auto client = CreateBrokerClient(broker.ClientUri(), REPLY_TIME_S);
  if (!WaitForConnection(*client, CONNECT_WAIT_S)) return nullptr;
  return client;
}

BrokerConfigFolder::BrokerConfigFolder(const BrokerIni& ini) : dir("vyx-broker-config") {
  dir.write("databroker.ini", ini.Text());
}

void BrokerConfigFolder::Use() const { ::setenv("VYX_TRANSFERCONFIG_PATH", path().c_str(), 1); }

// Real steady time plus an adjustable offset. Adding 60 to the offset makes a minute pass at once,
// while time still runs on between calls.
FakeHeartbeatClock::TimePoint FakeHeartbeatClock::now() const {
  return std::chrono::steady_clock::now() + std::chrono::seconds(offset_s.load());
}

bool WaitForSubscriptions(const std::string& uri, std::size_t count) {
  // A URI without a count is treated as having zero subscriptions, so the wait goes on until the
  // topic exists.
  return WaitUntil([&] { return VyxPublisher::SubscriptionCount(uri).value_or(0) >= count; });
}

NotificationRecorder::NotificationRecorder(int port, const std::string& stream,
                                           std::function<void(NotificationType)> on_notification)
    : callback(std::move(on_notification)) {
  const std::string text = "rux.ps://127.0.0.1:" + std::to_string(port) + "/" + stream;
  const network::uri uri(text);
  const auto quib = tavo::quib::loadQuibForUri(uri, {})->getQuib(uri);
  // A subscriber receives only what is published after its subscription reached the publisher.
  // A broker service of this process publishes here: wait until its topic has taken it in.
  const auto before = VyxPublisher::SubscriptionCount(text);
  subscriber =
      quib->getSubscriber<tavo::vyx::datatransfer::NotificationSample>(uri, tavo::quib::ps::qos::QoSList(), {});
  subscription = subscriber->subscribeAsync(
      tavo::quib::ps::DataEventFilter<tavo::vyx::datatransfer::NotificationSample>(),
      [this](Subscriber&, const tavo::quib::ps::DataEvent<tavo::vyx::datatransfer::NotificationSample>& event) {
        // Events without valid data carry no notification type to read.
        if (!event.hasValidData()) return;
        const NotificationType type = event.getData()->getNotification_type();
        // Runs before the type is recorded, so once WaitFor() sees a notification its callback has
        // finished. It also runs outside the recorder's lock, so it may take locks of its own.
        if (callback) callback(type);
        std::lock_guard<std::mutex> lock(mutex);
        types.push_back(type);
        changed.notify_all();
      });
  // The count is empty when no topic of this process serves the URI, as with a broker in a child
  // process; there is then nothing to wait for. Otherwise one more than before is expected.
  if (before && !WaitForSubscriptions(text, *before + 1)) {
    ADD_FAILURE() << "the subscription to " << text << " did not reach the broker's topic";
  }
}

// Ended first, while the mutex and the list used by its callback still exist.
NotificationRecorder::~NotificationRecorder() { subscription.reset(); }

bool NotificationRecorder::WaitFor(NotificationType type, int count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  // Counts from the start of the recording, so notifications that came before the call also
  // satisfy it. False means the timeout passed first.
  return changed.wait_for(lock, timeout, [&] {
    int seen = 0;
    for (auto t : types) seen += t == type ? 1 : 0;
    return seen >= count;
  });
}

int NotificationRecorder::Count(NotificationType type) const {
  std::lock_guard<std::mutex> lock(mutex);
  int seen = 0;
  for (auto t : types) seen += t == type ? 1 : 0;
  return seen;
}

std::vector<NotificationType> NotificationRecorder::Types() const {
  std::lock_guard<std::mutex> lock(mutex);
  return types;
}

TestPublisher::TestPublisher(DataBrokerRegistration& registration, std::string stream, int max_size, int samples,
                             bool with_checksum)
    : broker(registration),
      stream_name(std::move(stream)),
      max_sample_size(max_size),
      number_of_samples(samples),
      checksum(with_checksum) {}

TestPublisher::~TestPublisher() = default;

// Only the answer 1 creates the writer, because the segment's id comes from the broker. Write()
// needs that writer, so it may be called only after a successful registration.
int32_t TestPublisher::Register(const std::string& publishing_uri) {
  const int32_t answer =
      broker.RegisterPublisher(stream_name, 10000, 10, max_sample_size, number_of_samples, checksum, publishing_uri);
  if (answer != 1) return answer;
  writer = std::make_unique<VyxMemoryAccessor>(broker.get_shm_id(stream_name), stream_name, nullptr, 0, 10);
  writer->SetSizeConstraints(max_sample_size, ADDITIONAL_SPACE);
  writer->set_compute_checksum(checksum);
  return answer;
}

void TestPublisher::Write(int sample_id, const std::string& bytes) {
  const std::string meta = "meta-" + std::to_string(sample_id);
  const uint64_t timestamp = NowMs();
  // The data goes into memory before PublishData() announces it, since a subscriber reads as soon
  // as it is notified. Sample 7 with "abc" is stored with 3 data bytes and the 6 bytes of
  // "meta-7".
  writer->WriteData(-1, 0, sample_id, reinterpret_cast<const uint8_t*>(bytes.data()),
                    static_cast<int32_t>(bytes.size()), reinterpret_cast<const uint8_t*>(meta.data()),
                    static_cast<int32_t>(meta.size()), timestamp);
  broker.UpdateStatistics(stream_name, static_cast<int32_t>(bytes.size()), timestamp);
  broker.PublishData(stream_name);
}

TestSubscriber::TestSubscriber(DataBrokerRegistration& registration, std::string id, std::string stream,
                               std::string remote)
    : broker(registration),
      uuid_(std::move(id)),
      stream_name(std::move(stream)),
      remote_broker_uri(std::move(remote)) {}

TestSubscriber::~TestSubscriber() {
  // The recorder goes before the reader and outside the lock, because its callback takes
  // reader_mutex itself.
  recorder.reset();
  std::lock_guard<std::mutex> lock(reader_mutex);
  reader.reset();
}

int32_t TestSubscriber::Register() {
  const int32_t answer = broker.RegisterSubscriber(uuid_, stream_name, remote_broker_uri, 10000, 10);
  if (answer != 1) return answer;
  {
    // The reader exists before the recorder, so the first notification already finds it. The lock
    // is released before the recorder is built, as that constructor may wait while notifications
    // arrive.
    std::lock_guard<std::mutex> lock(reader_mutex);
    reader = std::make_unique<VyxMemoryAccessor>(broker.get_shm_id(stream_name), stream_name, nullptr, 0, 1);
    reader->StartReading();
  }
  recorder = std::make_unique<NotificationRecorder>(broker.get_notification_port(stream_name), stream_name,
                                                    [this](NotificationType type) { OnNotification(type); });
  return answer;
}

void TestSubscriber::OnNotification(NotificationType type) {
  std::lock_guard<std::mutex> lock(reader_mutex);
  if (!reader) return;
  switch (type) {
    case tavo::vyx::datatransfer::NEW_DATA:
      reader->NewData();
      break;
    case tavo::vyx::datatransfer::PUB_REG:
      // A returning publisher may have a new segment, so it is opened before the reader's state is
      // reset and reading starts again.
      reader->OpenSharedMemory();
      reader->set_pub_unreg(false);
      reader->Reset();
      reader->StartReading();
      break;
    case tavo::vyx::datatransfer::PUB_UNREG:
      reader->set_pub_unreg(true);
      break;
    case tavo::vyx::datatransfer::SHM_DEL:
      // Reading stops before the memory is closed, so the reader is not left active on a closed
      // segment.
      reader->StopReading();
      reader->CloseSharedMemory();
      break;
  }
}

bool TestSubscriber::NextSample(std::string* bytes, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [&] {
        // Locked anew for each attempt, so OnNotification() can get in between two polls and make
        // data available.
        std::lock_guard<std::mutex> lock(reader_mutex);
        if (!reader || !reader->get_data_available()) return false;
        const DataPacketRead read = reader->ReadDataPacket();
        if (!read.sample) return false;
        // Copies just the sample_length bytes of the sample, so the result does not depend on the
        // packet or the reader.
        bytes->assign(read.sample->data.begin(), read.sample->data.begin() + read.sample_length);
        return true;
      },
      timeout);
}

bool SegmentExists(const std::string& shm_id) {
  struct stat info {};
  // Linux shows POSIX shared memory as files in this folder, so the check needs no mapping and
  // does not create the segment.
  return ::stat(("/dev/shm/" + shm_id).c_str(), &info) == 0;
}

}  // namespace test
}  // namespace vyx
