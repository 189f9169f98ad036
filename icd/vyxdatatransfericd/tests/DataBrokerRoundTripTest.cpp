// Every operation of the broker service travels over loopback through the framework with the
// real plug-in: arguments reach the service unchanged, results reach the client unchanged.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BrokerServiceFixture.h"
#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImplWrapper.h"

namespace vyx {
namespace test {
namespace {

using tavo::vyx::datatransfer::AsyncDataBrokerRegistration;
using tavo::vyx::datatransfer::AsyncDataBrokerRegistrationImplWrapper;
using tavo::vyx::datatransfer::DataBrokerRegistrationAsync;
using ::testing::Return;

// 18446744073709551610, which needs all 64 bits: a passage through a double would round it to
// 2^64, and 32 bits would cut it off.
constexpr std::uint64_t BIG_TIMESTAMP = std::numeric_limits<std::uint64_t>::max() - 5;
// -2147483648, the lowest deadline the type can hold; it has no positive counterpart.
constexpr std::int32_t MIN_INT = std::numeric_limits<std::int32_t>::min();

class DataBrokerRoundTripTest : public BrokerServiceFixture {};

// Each operation is expected once, also those without a WillOnce, since an expectation with no
// action or count means exactly one call. A dropped, changed or swapped argument matches no
// expectation and fails the test. The calls may come in any order as far as the mock is concerned.
TEST_F(DataBrokerRoundTripTest, EveryOperationRoundTripsThroughTheSynchronousClient) {
  // The empty middle entry and the slash in "cam/3" would reveal a transport that drops empty
  // items or splits and joins texts.
  const StringList statistics = {"Last received: now", "", "Number of subscribers: 2"};
  const StringList streams = {"cam1", "cam2", "cam/3"};
  const StringList brokers = {"rux.rr://10.0.0.1:12081/broker"};

  EXPECT_CALL(*service_, UpdateHeartbeat("uuid-1"));
  EXPECT_CALL(*service_, RegisterPublisher("cam1", 10000, 10, 4096, 100, true, "rux.ps://*:5100/cam1"))
      .WillOnce(Return(1));
  // Negative results are ordinary values here and must reach the client as such, not as
  // exceptions. The values differ between neighbouring operations, so a mix-up would show.
  EXPECT_CALL(*service_, UnregisterPublisher("cam1")).WillOnce(Return(-1));
  EXPECT_CALL(*service_, PublishData("cam1"));
  EXPECT_CALL(*service_, RegisterSubscriber("uuid-1", "cam1", "rux.rr://remote:1/broker", -7, 0)).WillOnce(Return(-3));
  EXPECT_CALL(*service_, RegisterRemoteSubscriber("broker-a", "uuid-2", "cam1", 5, MIN_INT)).WillOnce(Return(-2));
  // Stream first, then subscriber, the reverse of RegisterSubscriber above. Both are strings, so
  // the compiler would not notice a swap, but this expectation does.
  EXPECT_CALL(*service_, UnregisterSubscriber("cam1", "uuid-1")).WillOnce(Return(1));
  EXPECT_CALL(*service_, get_max_data_sample_size("cam1")).WillOnce(Return(1 << 20));
  EXPECT_CALL(*service_, get_number_of_samples("cam1")).WillOnce(Return(16));
  EXPECT_CALL(*service_, get_publishing_uri("cam1")).WillOnce(Return("rux.ps://*:5101/cam1"));
  EXPECT_CALL(*service_, get_notification_port("cam1")).WillOnce(Return(5100));
  EXPECT_CALL(*service_, get_statistics("cam1")).WillOnce(Return(statistics));
  EXPECT_CALL(*service_, get_heartbeat_interval()).WillOnce(Return(2));
  EXPECT_CALL(*service_, get_heartbeat_timeout()).WillOnce(Return(6));
  EXPECT_CALL(*service_, get_compute_checksum("cam1")).WillOnce(Return(true));
  EXPECT_CALL(*service_, get_shm_id("cam1")).WillOnce(Return("vyx-12081_cam1"));
  EXPECT_CALL(*service_, CheckPubRegistrationPermitted("cam1")).WillOnce(Return(false));
  EXPECT_CALL(*service_, CheckPublisherExists("cam1")).WillOnce(Return(true));
  EXPECT_CALL(*service_, CheckRemotePublisherExists("rux.rr://remote:1/broker", "cam1")).WillOnce(Return(true));
  EXPECT_CALL(*service_, UpdateStatistics("cam1", 1 << 20, BIG_TIMESTAMP));
  EXPECT_CALL(*service_, GetMaxPossibleBufferSize(4096)).WillOnce(Return(12345));
  EXPECT_CALL(*service_, GetRegisteredStreams()).WillOnce(Return(streams));
  EXPECT_CALL(*service_, GetConnectedBrokers()).WillOnce(Return(brokers));

  serveMock();
  client_->UpdateHeartbeat("uuid-1");
  EXPECT_EQ(1, client_->RegisterPublisher("cam1", 10000, 10, 4096, 100, true, "rux.ps://*:5100/cam1"));
  EXPECT_EQ(-1, client_->UnregisterPublisher("cam1"));
  client_->PublishData("cam1");
  EXPECT_EQ(-3, client_->RegisterSubscriber("uuid-1", "cam1", "rux.rr://remote:1/broker", -7, 0));
  EXPECT_EQ(-2, client_->RegisterRemoteSubscriber("broker-a", "uuid-2", "cam1", 5, MIN_INT));
  EXPECT_EQ(1, client_->UnregisterSubscriber("cam1", "uuid-1"));
  EXPECT_EQ(1 << 20, client_->get_max_data_sample_size("cam1"));
  EXPECT_EQ(16, client_->get_number_of_samples("cam1"));
  EXPECT_EQ("rux.ps://*:5101/cam1", client_->get_publishing_uri("cam1"));
  EXPECT_EQ(5100, client_->get_notification_port("cam1"));
  EXPECT_EQ(statistics, client_->get_statistics("cam1"));
  EXPECT_EQ(2, client_->get_heartbeat_interval());
  EXPECT_EQ(6, client_->get_heartbeat_timeout());
  EXPECT_TRUE(client_->get_compute_checksum("cam1"));
  EXPECT_EQ("vyx-12081_cam1", client_->get_shm_id("cam1"));
  EXPECT_FALSE(client_->CheckPubRegistrationPermitted("cam1"));
  EXPECT_TRUE(client_->CheckPublisherExists("cam1"));
  EXPECT_TRUE(client_->CheckRemotePublisherExists("rux.rr://remote:1/broker", "cam1"));
  client_->UpdateStatistics("cam1", 1 << 20, BIG_TIMESTAMP);
  EXPECT_EQ(12345, client_->GetMaxPossibleBufferSize(4096));
  EXPECT_EQ(streams, client_->GetRegisteredStreams());
  EXPECT_EQ(brokers, client_->GetConnectedBrokers());
}

// An empty list and a list of two empty texts must stay different: the first arrives with no
// entries, the second with two.
TEST_F(DataBrokerRoundTripTest, EmptyTextsAndListsRoundTrip) {
  EXPECT_CALL(*service_, get_shm_id("")).WillOnce(Return(""));
  EXPECT_CALL(*service_, GetRegisteredStreams()).WillOnce(Return(StringList{}));
  EXPECT_CALL(*service_, get_statistics("")).WillOnce(Return(StringList{"", ""}));

  serveMock();
  EXPECT_EQ("", client_->get_shm_id(""));
  EXPECT_TRUE(client_->GetRegisteredStreams().empty());
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ((StringList{"", ""}), client_->get_statistics(""));
}

// Starts three requests before it takes a result, so each answer has to find its own future. The
// operation without a result also gives a future, and get() on it would rethrow a failure.
// serveMock connects a synchronous client too, which stays idle here.
TEST_F(DataBrokerRoundTripTest, AsynchronousClientDeliversResultsAsFutures) {
  EXPECT_CALL(*service_, get_number_of_samples("s")).WillOnce(Return(8));
  EXPECT_CALL(*service_, GetConnectedBrokers()).WillOnce(Return(StringList{"b1", "b2"}));
  EXPECT_CALL(*service_, PublishData("s"));
  serveMock();
  auto client = makeClient<DataBrokerRegistrationAsync>(REPLY_TIME_MS);

  auto samples = client->get_number_of_samples("s");
  auto brokers = client->GetConnectedBrokers();
  auto published = client->PublishData("s");
  EXPECT_EQ(8, samples.get());
  EXPECT_EQ((StringList{"b1", "b2"}), brokers.get());
  published.get();
}

TEST_F(DataBrokerRoundTripTest, ReplyTimeBeyondThirtyTwoBitsIsKept) {
  EXPECT_CALL(*service_, get_heartbeat_timeout()).WillOnce(Return(6));
  serveMock();
  // 5e9 ms wraps to a negative 32-bit number, which would time out at once.
  auto client = makeClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(5000000000LL);
  EXPECT_EQ(6, client->get_heartbeat_timeout());
}

// An asynchronous service whose get_shm_id answers later, from another thread.
class LateShmService : public AsyncDataBrokerRegistrationImplWrapper {
 public:
  using AsyncDataBrokerRegistrationImplWrapper::AsyncDataBrokerRegistrationImplWrapper;
  // Destroying a std::thread that is still joinable terminates the program, so the destructor
  // waits for the worker, about 200 ms at most.
  ~LateShmService() override {
    if (worker_.joinable()) worker_.join();
  }
  // Returns a future that is not ready yet; the worker fulfils it about 200 ms later. There is one
  // worker_ member, so call this once per object: assigning a new thread over a joinable one
  // terminates the program.
  tavo::quib::future<std::string> get_shm_id(const std::string& stream) override {
    // Shared between this function and the worker, so the promise lives until both have finished
    // with it. The stream is copied into the lambda too, because the caller's string may be gone
    // when the worker wakes up.
    auto promise = std::make_shared<tavo::quib::promise<std::string>>();
    worker_ = std::thread([promise, stream] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      promise->set_value("late-" + stream);
    });
    return promise->get_future();
  }

 private:
  std::thread worker_;
};

// Covers both kinds of operation in one service: get_shm_id answers late from its own thread,
// while get_heartbeat_interval is inherited and goes through the wrapper to the mock. The delay of
// 200 ms is far below the reply time of 10000 ms, so the client simply waits.
TEST_F(DataBrokerRoundTripTest, AsynchronousServiceAnswersWhenItsFutureIsReady) {
  EXPECT_CALL(*service_, get_heartbeat_interval()).WillOnce(Return(3));
  auto service = std::make_shared<LateShmService>(service_);
  startServer();
  server_->registerService<AsyncDataBrokerRegistration>("Broker1", service);
  auto client = makeClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync>(REPLY_TIME_MS);

  EXPECT_EQ("late-cam", client->get_shm_id("cam"));
  EXPECT_EQ(3, client->get_heartbeat_interval());
  // Client and server are shut down here and not left to TearDown, because the local service can
  // be checked for remaining owners only after the server is closed. The service in turn holds
  // service_, and it is destroyed at the end of this body, before TearDown checks that one.
  client.reset();
  server_->close();
  EXPECT_TRUE(waitUntilSoleOwner(service));
}

}  // namespace
}  // namespace test
}  // namespace vyx
