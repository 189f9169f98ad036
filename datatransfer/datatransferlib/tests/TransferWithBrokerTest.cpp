// Publisher, subscriber and statistics client of this process against a vyxBroker process.
#include <log4cplus/logger.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TransferTestSupport.h"
#include "vyx/VyxDataPublisher.h"
#include "vyx/VyxDataSubscriber.h"
#include "vyx/VyxDataTransferFactory.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxStatisticsClient.h"
#include "vyx/testsupport/LogCapture.h"
#include "vyx/testsupport/TempDir.h"
#include "vyx/testsupport/UniqueName.h"

namespace vyx {
namespace test {
namespace {

using ::testing::Contains;
using ::testing::Not;

const int SAMPLE_SIZE = 64;

class TransferWithBroker : public ::testing::Test {
 protected:
  TransferWithBroker()
      : log(log4cplus::Logger::getInstance(UniqueName("transfer"))),
        logger((log.setLogLevel(0), log)),
        capture(log),
        stream(UniqueName("inproc")) {}

  void SetUp() override {
    ASSERT_TRUE(broker.Start()) << broker.Output();
    setenv("VYX_TRANSFERCONFIG_PATH", broker.ConfigFolder().c_str(), 1);
  }
  void TearDown() override { unsetenv("VYX_TRANSFERCONFIG_PATH"); }

  std::unique_ptr<VyxDataPublisher> RegisteredPublisher(int expected = 1) {
    auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
    publisher->SetBufferSize(SAMPLE_SIZE, 4);
    EXPECT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, false), expected) << capture.dump();
    return publisher;
  }

  std::vector<std::string> RegisteredStreams() {
    VyxStatisticsClient statistics(&logger, broker.Uri());
    return statistics.GetRegisteredStreams();
  }

  log4cplus::Logger log;
  VyxLogger logger;
  LogCapture capture;
  TransferBroker broker;
  std::string stream;
};

TEST_F(TransferWithBroker, RefusedPublisherLeavesTheLiveStreamAlone) {
  auto live = RegisteredPublisher();
  auto refused = RegisteredPublisher(-1);
  EXPECT_TRUE(capture.contains("VyxDataPublisher: Data stream identifier already in use!"));
  EXPECT_EQ(refused->UnregisterPublisher(), -1);
  refused.reset();

  EXPECT_THAT(RegisteredStreams(), Contains(stream));
  const std::vector<unsigned char> data(SAMPLE_SIZE, 7);
  EXPECT_TRUE(live->WriteData(1, data, {}));
  EXPECT_EQ(live->UnregisterPublisher(), 1);
}

TEST_F(TransferWithBroker, UnregisteredPublisherDoesNotUnregisterItsSuccessor) {
  auto first = RegisteredPublisher();
  EXPECT_EQ(first->UnregisterPublisher(), 1);
  EXPECT_EQ(first->UnregisterPublisher(), -1);
  auto successor = RegisteredPublisher();
  first.reset();  // its destructor must not end the successor's registration

  EXPECT_THAT(RegisteredStreams(), Contains(stream));
  EXPECT_TRUE(successor->get_connected_to_broker());
}

TEST_F(TransferWithBroker, RefusedSampleIsNeitherCountedNorAnnounced) {
  auto publisher = RegisteredPublisher();
  VyxStatisticsClient statistics(&logger, broker.Uri());

  const std::vector<unsigned char> too_large(SAMPLE_SIZE + 1, 1);
  EXPECT_FALSE(publisher->WriteData(1, too_large, {}));
  const std::vector<unsigned char> too_much_metadata(2000, 1);
  EXPECT_FALSE(publisher->WriteData(2, {1, 2, 3}, too_much_metadata));
  EXPECT_EQ(statistics.GetStatistics(stream).total_samples, 0u);

  EXPECT_TRUE(publisher->WriteData(3, std::vector<unsigned char>(SAMPLE_SIZE, 1), {}));
  // The count goes out without waiting for its reply; the publisher's calls keep their order,
  // so a refused sample would have been counted before it.
  VyxStatistics counted;
  EXPECT_TRUE(WaitUntil([&] {
    counted = statistics.GetStatistics(stream);
    return counted.total_samples > 0;
  }));
  EXPECT_EQ(counted.total_samples, 1u);
  EXPECT_EQ(counted.total_bytes, static_cast<uint64_t>(SAMPLE_SIZE));
  EXPECT_EQ(counted.queue_capacity, 4);
}

TEST_F(TransferWithBroker, SubscriberQueriesAndStatisticsFollowItsRegistration) {
  auto publisher = RegisteredPublisher();
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_EQ(subscriber->ReadData(), nullptr);
  EXPECT_EQ(subscriber->get_statistics().total_samples, 0u);
  ASSERT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, "", 5), 1) << capture.dump();
  EXPECT_TRUE(capture.contains("VyxDataSubscriber: Subscriber registered"));

  ASSERT_TRUE(publisher->WriteData(5, std::vector<unsigned char>(SAMPLE_SIZE, 9), {}));
  VyxStatistics statistics;  // the count goes out without waiting for its reply
  EXPECT_TRUE(WaitUntil([&] {
    statistics = subscriber->get_statistics();
    return statistics.total_samples > 0;
  }));
  EXPECT_EQ(statistics.total_samples, 1u);
  EXPECT_EQ(statistics.num_subscribers, 1);
  EXPECT_EQ(statistics.originating_broker.rfind(broker.Uri(), 0), 0u) << statistics.originating_broker;

  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
  EXPECT_TRUE(capture.contains("VyxDataSubscriber: NotificationSubscription already stopped"));
  EXPECT_EQ(subscriber->get_statistics().total_samples, 0u);
}

TEST_F(TransferWithBroker, SubscriberOfAStreamWithoutPublisherIsRefused) {
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, "", 5), -1);
  EXPECT_TRUE(capture.contains("VyxDataSubscriber: No local Publisher for this data stream exists"));
  EXPECT_FALSE(capture.contains("HeartbeatThread started"));
}

TEST_F(TransferWithBroker, StreamPublishedHereCannotBeTakenFromARemoteBroker) {
  auto publisher = RegisteredPublisher();
  TransferBroker other;
  ASSERT_TRUE(other.Start()) << other.Output();
  // The other broker also publishes the stream, so that the remote check passes.
  setenv("VYX_TRANSFERCONFIG_PATH", other.ConfigFolder().c_str(), 1);
  auto remote_publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  remote_publisher->SetBufferSize(SAMPLE_SIZE, 4);
  ASSERT_EQ(remote_publisher->RegisterPublisher(other.Uri(), stream, false), 1);

  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, other.Uri(), 5), -3);
  EXPECT_TRUE(
      capture.contains("VyxDataSubscriber: Data stream identifier already in use! The local Broker has a "
                       "Publisher of its own for " +
                       stream + " and takes no stream of that name from a remote Broker"))
      << capture.dump();
}

// A remote broker that is the local broker itself, however its URI spells it, is refused with
// that mistake before the broker is asked.
TEST_F(TransferWithBroker, RemoteBrokerThatIsTheLocalOneIsRefusedBeforeRegistering) {
  auto publisher = RegisteredPublisher();
  const std::string port = broker.Uri().substr(broker.Uri().rfind(':') + 1);
  for (const std::string& remote :
       {broker.Uri(), "rux.rr://localhost:" + port, broker.Uri() + "/broker/Broker1", "rux.rr://127.0.0.1:0" + port}) {
    SCOPED_TRACE(remote);
    capture.clear();
    auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
    EXPECT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, remote, 5), -1);
    EXPECT_EQ(subscriber->get_RegistrationFailure(), "the remote broker is the local broker itself");
    EXPECT_TRUE(capture.contains("VyxDataSubscriber: The remote Broker "));
    EXPECT_TRUE(capture.contains(" is the local Broker " + broker.Uri() +
                                 "/broker/Broker1 itself: name as remote Broker the other Broker that publishes the "
                                 "stream, or none for a stream published here"))
        << capture.dump();
    EXPECT_FALSE(capture.contains("already in use")) << capture.dump();
  }
  EXPECT_EQ(broker.Output().find("Local Subscriber with uuid"), std::string::npos) << broker.Output();
}

TEST_F(TransferWithBroker, DestroyedSubscriberStopsItsHeartbeat) {
  auto publisher = RegisteredPublisher();
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  ASSERT_EQ(subscriber->RegisterSubscriber(broker.Uri(), stream, "", 5), 1) << capture.dump();
  int slot_calls = 0;
  subscriber->connect([&] {
    ++slot_calls;
    delete subscriber->ReadData();
  });
  subscriber.reset();  // without unregistering: the broker drops it by its missing heartbeat

  ASSERT_TRUE(publisher->WriteData(1, std::vector<unsigned char>(SAMPLE_SIZE, 1), {}));
  publisher->PublishData();
  EXPECT_TRUE(broker.WaitForOutput("Missing Heartbeat for client: ")) << broker.Output();
  EXPECT_EQ(slot_calls, 0);
}

TEST_F(TransferWithBroker, ReplyTimeIsLoweredBelowTheBrokerHeartbeatTimeout) {
  // The broker's heartbeat time-out is 5 s; the library's reply time 6 s.
  TempDir config;
  config.write("datatransferlib.ini", "[datatransferlib]\nreply_time=6\n");
  setenv("VYX_TRANSFERCONFIG_PATH", config.path().c_str(), 1);
  auto publisher = RegisteredPublisher();
  EXPECT_TRUE(capture.contains("heartbeat_timeout has to be greater than reply_time!"));
  EXPECT_TRUE(capture.contains("heartbeat timeout [s]: 5"));
  EXPECT_TRUE(capture.contains("new reply time [s]: 4"));
}

// A reader far behind when its publisher left still has samples to read when the broker deletes
// the segment (after its time-out): it is told which ones it misses.
TEST_F(TransferWithBroker, ReaderBehindAtTheSegmentsDeletionIsToldWhatItMisses) {
  TestBrokerSettings settings = TransferBrokerSettings();
  settings.shm_timeout = 2;
  TransferBroker quick(settings);
  ASSERT_TRUE(quick.Start()) << quick.Output();
  setenv("VYX_TRANSFERCONFIG_PATH", quick.ConfigFolder().c_str(), 1);
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetBufferSize(SAMPLE_SIZE, 16);
  ASSERT_EQ(publisher->RegisterPublisher(quick.Uri(), stream, false), 1) << capture.dump();
  auto subscriber = VyxDataTransferFactory::CreateSubscriber(&logger);
  ASSERT_EQ(subscriber->RegisterSubscriber(quick.Uri(), stream, "", 1000), 1) << capture.dump();  // 1 sample/s
  std::atomic<int> read{0};
  subscriber->connect([&] {
    std::unique_ptr<DataSample> sample(subscriber->ReadData());
    if (sample) ++read;
  });
  for (int id = 0; id < 10; ++id) {
    ASSERT_TRUE(publisher->WriteData(id, std::vector<unsigned char>(SAMPLE_SIZE, 1), {}));
    publisher->PublishData();
  }
  EXPECT_EQ(publisher->UnregisterPublisher(), 1);
  // Logged once the reader has stopped: no sample is read after it.
  ASSERT_TRUE(capture.waitFor("VyxDataSubscriber: Shared memory deleted before ", seconds(20))) << capture.dump();
  const int missed = 10 - read;
  ASSERT_GT(missed, 0);
  EXPECT_TRUE(capture.contains("VyxDataSubscriber: Shared memory deleted before " + std::to_string(missed) +
                               " written sample(s) were read (writer indices " + std::to_string(10 - missed) +
                               " to 9)"))
      << capture.dump();
  EXPECT_EQ(subscriber->UnregisterSubscriber(), 1);
}

// A publisher or subscriber whose heartbeat the test stops and starts again, as the heartbeat
// of a process that was stopped for a while.
template <class Client>
class PausableHeartbeat : public Client {
 public:
  using Client::Client;
  void PauseHeartbeat() { this->StopHeartbeat(); }
  void ResumeHeartbeat(const std::string& client_id) { this->StartHeartbeat(1, client_id); }
};

// The identifier that a subscriber's heartbeat sends (its uuid), from its debug line.
std::string SubscriberUuid(const LogCapture& capture) {
  const std::string label = "subscriber_uuid: ";
  for (const auto& message : capture.messages()) {
    const size_t at = message.find(label);
    if (at != std::string::npos) return message.substr(at + label.size());
  }
  return "";
}

// Writes a sample and announces it every 20 ms until destroyed.
class Writing {
 public:
  explicit Writing(VyxDataPublisher& publisher)
      : thread([this, &publisher] {
          const std::vector<unsigned char> data(SAMPLE_SIZE, 3);
          for (int id = 0; !stop; ++id) {
            if (publisher.WriteData(id, data, {})) publisher.PublishData();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
          }
        }) {}
  ~Writing() {
    stop = true;
    thread.join();
  }

 private:
  std::atomic<bool> stop{false};
  std::thread thread;
};

class DroppedByTheBroker : public TransferWithBroker, public ::testing::WithParamInterface<bool> {};

// A client whose heartbeats stop for longer than the broker's time-out is dropped by the broker.
// Once its heartbeats go out again, the broker's answer tells it so, and it registers again
// (with a log line) while the stream goes on: the subscriber receives again.
TEST_P(DroppedByTheBroker, ClientRegistersAgainAndTheSubscriberKeepsReceiving) {
  const bool publisher_dropped = GetParam();
  PausableHeartbeat<VyxDataPublisher> publisher(&logger);
  publisher.SetBufferSize(SAMPLE_SIZE, 16);
  ASSERT_EQ(publisher.RegisterPublisher(broker.Uri(), stream, false), 1) << capture.dump();
  PausableHeartbeat<VyxDataSubscriber> subscriber(&logger);
  ASSERT_EQ(subscriber.RegisterSubscriber(broker.Uri(), stream, "", 2), 1) << capture.dump();
  std::atomic<int> received{0};
  subscriber.connect([&] {
    std::unique_ptr<DataSample> sample(subscriber.ReadData());
    if (sample) ++received;
  });
  const std::string identifier = publisher_dropped ? stream : SubscriberUuid(capture);
  ASSERT_FALSE(identifier.empty()) << capture.dump();
  {
    Writing writing(publisher);
    ASSERT_TRUE(WaitUntil([&] { return received >= 3; })) << capture.dump();
    publisher_dropped ? publisher.PauseHeartbeat() : subscriber.PauseHeartbeat();
    ASSERT_TRUE(broker.WaitForOutput("Missing Heartbeat for client: " + identifier)) << broker.Output();
    publisher_dropped ? publisher.ResumeHeartbeat(identifier) : subscriber.ResumeHeartbeat(identifier);
    EXPECT_TRUE(capture.waitFor("VyxDataTransferLib: The Broker has dropped " + identifier +
                                " (a heartbeat came too late): registering again"))
        << capture.dump();
    const std::string proceeding = publisher_dropped ? "VyxDataPublisher: proceeding" : "VyxDataSubscriber: proceeding";
    ASSERT_TRUE(capture.waitFor(proceeding, seconds(20))) << capture.dump();
    const int before = received;
    EXPECT_TRUE(WaitUntil([&] { return received >= before + 5; })) << capture.dump() << broker.Output();
  }
  EXPECT_EQ(subscriber.UnregisterSubscriber(), 1);
  EXPECT_EQ(publisher.UnregisterPublisher(), 1);
}

INSTANTIATE_TEST_SUITE_P(Client, DroppedByTheBroker, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           return std::string(param_info.param ? "Publisher" : "Subscriber");
                         });

// A subscriber that holds its joining step until the test lets it go on: registered and
// reading, it has not subscribed to the stream's notifications yet.
class HeldJoiningSubscriber : public VyxDataSubscriber {
 public:
  using VyxDataSubscriber::VyxDataSubscriber;
  // Lets the joining step go on (once; later calls do nothing).
  void Release() {
    std::call_once(released, [this] { release.set_value(); });
  }
  std::promise<void> joining;

 protected:
  void BeforeNotificationSubscription() override {
    if (held) return;
    held = true;
    joining.set_value();
    release.get_future().wait();
  }

 private:
  bool held = false;
  std::promise<void> release;
  std::once_flag released;
};

class JoiningSubscriber : public TransferWithBroker, public ::testing::WithParamInterface<bool> {};

// The stream ends while a subscriber joins it: the broker announces the last samples (and the
// publisher's leaving) before the subscriber's notification subscription is in place, so that
// these announcements never reach it. It reads every sample written before the end all the
// same, whether the publisher leaves or stays. A subscriber registered before witnesses that
// the announcements have gone out.
TEST_P(JoiningSubscriber, ReadsEverySampleWrittenBeforeTheEnd) {
  const bool publisher_leaves = GetParam();
  auto publisher = VyxDataTransferFactory::CreatePublisher(&logger);
  publisher->SetBufferSize(SAMPLE_SIZE, 16);
  ASSERT_EQ(publisher->RegisterPublisher(broker.Uri(), stream, false), 1) << capture.dump();
  const auto write = [&](int id) {
    ASSERT_TRUE(publisher->WriteData(id, std::vector<unsigned char>(SAMPLE_SIZE, 5), {}));
    publisher->PublishData();
  };
  auto witness = VyxDataTransferFactory::CreateSubscriber(&logger);
  ASSERT_EQ(witness->RegisterSubscriber(broker.Uri(), stream, "", 1), 1) << capture.dump();
  std::atomic<int> witnessed{-1};
  witness->connect([&] {
    std::unique_ptr<DataSample> sample(witness->ReadData());
    if (sample) witnessed = sample->sample_id;
  });
  write(0);
  ASSERT_TRUE(WaitUntil([&] { return witnessed == 0; })) << capture.dump();

  HeldJoiningSubscriber late(&logger);
  std::mutex ids_mutex;
  std::vector<int> ids;
  auto registered =
      std::async(std::launch::async, [&] { return late.RegisterSubscriber(broker.Uri(), stream, "", 1); });
  // Released when the test ends early as well, before the registration's thread is waited for.
  const std::unique_ptr<HeldJoiningSubscriber, void (*)(HeldJoiningSubscriber*)> releasing(
      &late, [](HeldJoiningSubscriber* held) { held->Release(); });
  ASSERT_EQ(late.joining.get_future().wait_for(seconds(20)), std::future_status::ready) << capture.dump();
  const int last = 10;
  for (int id = 1; id <= last; ++id) write(id);
  ASSERT_TRUE(WaitUntil([&] { return witnessed == last; })) << capture.dump();
  if (publisher_leaves) {
    EXPECT_EQ(publisher->UnregisterPublisher(), 1);
    ASSERT_TRUE(capture.waitFor("VyxDataSubscriber: PUB_UNREG notification received")) << capture.dump();
  }
  late.Release();
  ASSERT_EQ(registered.get(), 1) << capture.dump();
  late.connect([&] {
    std::unique_ptr<DataSample> sample(late.ReadData());
    std::lock_guard<std::mutex> lock(ids_mutex);
    if (sample) ids.push_back(sample->sample_id);
  });
  const auto read = [&] {
    std::lock_guard<std::mutex> lock(ids_mutex);
    return ids;
  };
  EXPECT_TRUE(WaitUntil([&] { return !read().empty() && read().back() == last; }, seconds(10))) << capture.dump();
  std::vector<int> expected;
  for (int id = 0; id <= last; ++id) expected.push_back(id);
  EXPECT_EQ(read(), expected);
  EXPECT_EQ(capture.contains("VyxDataSubscriber: The Publisher left while the Subscriber joined"), publisher_leaves);
  EXPECT_EQ(late.UnregisterSubscriber(), 1);
  EXPECT_EQ(witness->UnregisterSubscriber(), 1);
}

INSTANTIATE_TEST_SUITE_P(Publisher, JoiningSubscriber, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param_info) {
                           return std::string(param_info.param ? "Leaves" : "Stays");
                         });

}  // namespace
}  // namespace test
}  // namespace vyx
