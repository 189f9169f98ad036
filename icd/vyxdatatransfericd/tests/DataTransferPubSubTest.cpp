// NotificationSample and DataPacket on publish/subscribe topics through the framework with the
// real plug-in: across processes (1 MiB blobs) and with exact topics and instance filters.

#include <gtest/gtest.h>
#include <quib/ps/Subscriber.h>
#include <quib/rux/RuxDataEntity.h>
#include <quib/rux/RuxQuib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <quib/Quib.hpp>
#include <string>
#include <vector>

#include "PubSubPattern.h"
#include "vyx/icd/datatransfer/Vyxdatatransfericd.h"
#include "vyx/testsupport/ChildProcess.h"
#include "vyx/testsupport/Loopback.h"
#include "vyx/testsupport/UniqueName.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {
namespace {

using namespace tavo::vyx::datatransfer;
namespace ps = tavo::quib::ps;

constexpr std::size_t ONE_MIB = 1 << 20;
// Converts without loss to the milliseconds that waitForCount takes. It is an upper limit: the
// waits end as soon as their condition holds.
constexpr auto PATIENCE = std::chrono::seconds(30);

std::shared_ptr<tavo::quib::Quib> quibFor(const std::string& uri) {
  return tavo::quib::loadQuibForUri(uri, {})->getQuib(network::uri(uri));
}

std::string topicUri(int port, const std::string& topic) {
  return "rux.ps://127.0.0.1:" + std::to_string(port) + "/" + topic;
}

// Serializes a sample so that two of them can be compared as a whole instead of field by field.
// The cast to a reference throws std::bad_cast if the value does not come from the rux plug-in.
template <class T>
std::string bytesOf(const T& value) {
  std::string bytes;
  dynamic_cast<const ps::RuxDataEntity<T>&>(value).toByteArray(bytes);
  return bytes;
}

// Keeps what a subscription delivers, for checks from the test thread.
template <class T>
class Received {
 public:
  // The listener keeps a pointer to this object, so the object must stay at its address for as
  // long as the subscription can deliver.
  typename ps::Subscriber<T>::Listener listener() {
    return [this](ps::Subscriber<T>&, const ps::DataEvent<T>& event) {
      // An event can come without a sample; skipping it keeps the count to real data.
      if (!event.hasValidData()) return;
      std::lock_guard<std::mutex> lock(mutex_);
      values_.push_back(event.getData());
      changed_.notify_all();
    };
  }
  // Returns false on time-out. The predicate is checked before waiting, so samples that came
  // earlier count, and again after each wake-up. More samples than asked for also satisfy it, so
  // exact numbers have to be checked on values().
  bool waitForCount(std::size_t count, std::chrono::milliseconds timeout = PATIENCE) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return values_.size() >= count; });
  }
  // Copies the list of pointers under the lock, so the test can walk through it while further
  // samples arrive; the samples themselves are shared.
  std::vector<std::shared_ptr<T>> values() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return values_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::shared_ptr<T>> values_;
};

// Members are destroyed from last to first: the handle goes before the received samples its
// listener writes to, and the subscriber goes last. Keep this order.
template <class T>
struct Subscription {
  std::unique_ptr<ps::Subscriber<T>> subscriber;
  Received<T> received;
  std::unique_ptr<ps::Subscription> handle;
};

// A subscription of the topic; with a key, only that instance's samples.
template <class T>
std::unique_ptr<Subscription<T>> subscribe(const std::string& uri, const std::string& key = "") {
  // On the heap because the listener stores the address of received; moving the returned pointer
  // does not move the object.
  auto s = std::make_unique<Subscription<T>>();
  s->subscriber = quibFor(uri)->getSubscriber<T>(network::uri(uri), ps::qos::QoS::DEFAULT, {});
  ps::DataEventFilter<T> filter;
  if (!key.empty()) {
    // The filter takes its key from a sample in which just the stream identifier is set. Without a
    // key, the default filter stays and samples of every instance come through.
    auto keySample = s->subscriber->createDataEntity();
    keySample->setData_stream_identifier(key);
    filter = ps::DataEventFilter<T>(keySample, ps::ALIVE, {ps::CREATED, ps::UPDATED});
  }
  s->handle = s->subscriber->subscribeAsync(filter, s->received.listener());
  return s;
}

std::string peerProgram() { return ChildProcess::OutputDir() + "/vyxdatatransfericd-test-peer"; }

// The peer process already publishes when the subscription starts, so the first sequence number to
// arrive is unknown. The test therefore reads the number from each packet and rebuilds the packet
// that must belong to it.
TEST(DataTransferPubSubTest, DataPacketsWithOneMebibyteCrossProcesses) {
  const int port = FreePort();
  const std::string stream = UniqueName("packets");
  const std::string uri = topicUri(port, stream);
  ChildProcess peer(peerProgram(), {"publish-packets", uri, stream, std::to_string(ONE_MIB)});
  ASSERT_TRUE(peer.waitForOutput("publishing")) << peer.errors();

  auto subscription = subscribe<DataPacket>(uri, stream);
  ASSERT_TRUE(subscription->received.waitForCount(2)) << peer.output() << peer.errors();

  auto expected = quibFor(uri)->createDataEntity<DataPacket>();
  expected->setData_stream_identifier(stream);
  for (const auto& packet : subscription->received.values()) {
    const std::int32_t sequence = packet->getSample()->getSample_id();
    // One entity is refilled for every packet, so fillPacket has to overwrite all that depends on
    // the sequence number.
    fillPacket(*expected, sequence, ONE_MIB);
    EXPECT_EQ(stream, packet->getData_stream_identifier());
    EXPECT_EQ(ONE_MIB, packet->getSample()->getData()->getBlob().size());
    EXPECT_EQ(packetMetaData(sequence), packet->getSample()->getMeta_data()->getBlob());
    // EXPECT_TRUE instead of EXPECT_EQ, because a mismatch would otherwise print two texts of over
    // 1 MiB. The separate checks above say more about what differs.
    EXPECT_TRUE(bytesOf(*expected) == bytesOf(*packet)) << "packet " << sequence << " differs";
  }
}

// The reverse direction of the packet test: this process publishes and the peer subscribes, so
// success is read from the peer's output.
TEST(DataTransferPubSubTest, NotificationsCrossProcesses) {
  const int port = FreePort();
  const std::string stream = UniqueName("notes");
  const std::string uri = topicUri(port, stream);
  auto publisher = quibFor(uri)->getPublisher<NotificationSample>(
      network::uri(uri), {ps::qos::Latency(10000), ps::qos::Deadline(10000)}, {});
  auto notification = publisher->createDataEntity();
  // The instance is made from this sample, so the identifier is set first; the notification type
  // is filled in later, before publishing.
  notification->setData_stream_identifier(stream);
  auto instance = publisher->createInstancePublisher(notification);
  ChildProcess peer(peerProgram(), {"subscribe-notifications", uri, stream});
  ASSERT_TRUE(peer.waitForOutput("subscribed")) << peer.errors();

  notification->setNotification_type(SHM_DEL);
  const std::string expected = "received " + stream + " 3";
  // Published again until the peer's subscription has reached the publisher and it received one.
  EXPECT_TRUE(WaitUntil(
      [&] {
        // Runs on each poll, about every 100 ms, until the peer reports the sample or PATIENCE
        // runs out.
        instance->publish(1.0, notification, 3000);
        return peer.output().find(expected) != std::string::npos;
      },
      PATIENCE, std::chrono::milliseconds(100)))
      << peer.output() << peer.errors();
}

// ZeroMQ matches subscriptions by prefix, so neighbouring topics are the critical case. If the
// topic were "ab1", the others would be "ab" and "ab1c": a plain prefix match would give the
// subscriber of "ab" the samples of "ab1" as well, and the subscriber of "ab1" those of "ab1c".
TEST(DataTransferPubSubTest, SubscribersGetExactlyTheirTopicAndInstance) {
  const int port = FreePort();
  const std::string topic = UniqueName("ab");
  const std::string shorterTopic = topic.substr(0, topic.size() - 1);
  const std::string longerTopic = topic + "c";
  auto publisherOf = [&](const std::string& t) {
    return quibFor(topicUri(port, t))
        ->getPublisher<NotificationSample>(network::uri(topicUri(port, t)), ps::qos::QoS::DEFAULT, {});
  };
  auto publisher = publisherOf(topic);
  // Two instances share the topic: one has the topic's name as its key, the other has "other".
  // Their notification types differ too, so a sample can be recognised by either field.
  auto mine = publisher->createDataEntity();
  mine->setData_stream_identifier(topic);
  mine->setNotification_type(PUB_REG);
  auto other = publisher->createDataEntity();
  other->setData_stream_identifier("other");
  other->setNotification_type(PUB_UNREG);
  auto minePublisher = publisher->createInstancePublisher(mine);
  auto otherPublisher = publisher->createInstancePublisher(other);
  // The subscribers of the other topics get a sample of their own after the topic's: witnesses
  // that the topic's samples, had they come, would have come first (one publishing socket
  // sends in order).
  auto shorterPublisher = publisherOf(shorterTopic);
  auto longerPublisher = publisherOf(longerTopic);
  auto witness = shorterPublisher->createDataEntity();
  witness->setData_stream_identifier("witness");
  witness->setNotification_type(SHM_DEL);
  auto shorterWitness = shorterPublisher->createInstancePublisher(witness);
  auto longerWitness = longerPublisher->createInstancePublisher(witness);

  auto shorter = subscribe<NotificationSample>(topicUri(port, shorterTopic));
  auto longer = subscribe<NotificationSample>(topicUri(port, longerTopic));
  auto keyed = subscribe<NotificationSample>(topicUri(port, topic), topic);
  auto all = subscribe<NotificationSample>(topicUri(port, topic));
  // A sample published from now on reaches every subscription.
  const auto rux = std::dynamic_pointer_cast<tavo::quib::RuxQuib>(quibFor(topicUri(port, topic)));
  ASSERT_TRUE(rux);
  // The keyed and the unfiltered subscription both count for the topic, hence 2.
  const std::pair<std::string, std::size_t> subscriptions[] = {{shorterTopic, 1}, {longerTopic, 1}, {topic, 2}};
  for (const auto& [t, count] : subscriptions) {
    ASSERT_TRUE(WaitUntil([&] { return rux->getSubscriptionCount(network::uri(topicUri(port, t))) == count; })) << t;
  }

  // The topic's first instance is published again at the end, after "other" and the witnesses.
  // Samples arrive in order, so once the keyed subscriber has its second sample, a wrongly
  // delivered "other" would already stand between the two.
  minePublisher->publish(1.0, mine, 0);
  otherPublisher->publish(2.0, other, 0);
  shorterWitness->publish(3.0, witness, 0);
  longerWitness->publish(4.0, witness, 0);
  minePublisher->publish(5.0, mine, 0);
  // These waits set a lower limit; the comparisons of the whole lists below detect a sample too
  // many.
  ASSERT_TRUE(all->received.waitForCount(3));
  ASSERT_TRUE(keyed->received.waitForCount(2));
  ASSERT_TRUE(shorter->received.waitForCount(1));
  ASSERT_TRUE(longer->received.waitForCount(1));

  auto streams = [](const Received<NotificationSample>& received) {
    std::vector<std::string> ids;
    for (const auto& v : received.values()) ids.push_back(v->getData_stream_identifier());
    return ids;
  };
  EXPECT_EQ(streams(all->received), (std::vector<std::string>{topic, "other", topic}));
  EXPECT_EQ(streams(keyed->received), (std::vector<std::string>{topic, topic}));
  EXPECT_EQ(streams(shorter->received), std::vector<std::string>{"witness"});
  EXPECT_EQ(streams(longer->received), std::vector<std::string>{"witness"});
  // The other instance carries PUB_UNREG, so this confirms by content, beside the identifier, that
  // the filter let the right instance through.
  for (const auto& v : keyed->received.values()) EXPECT_EQ(PUB_REG, v->getNotification_type());
}

}  // namespace
}  // namespace test
}  // namespace vyx
