// Publish/subscribe: exact topics, instance events and filters, type hashes, subscription
// lifetime, never-blocking publishers, and 1 MiB samples from another process.
#include "TestSupport.h"

#include <vyx/testsupport/ChildProcess.h>

#include <gtest/gtest.h>

#include <atomic>

namespace quibtest {
namespace {

using tavo::quib::QuibException;
namespace ps = tavo::quib::ps;
namespace rr = tavo::quib::rr;

// A copy of what one event carried, taken inside the listener call, so a test can look at it after
// the event itself is gone.
struct Seen {
  std::string name;
  std::int32_t counter;
  ps::InstanceEvent event;
  ps::InstanceState state;
  // False for a disposal, though the name is still filled in: that is how of("a") also finds the
  // REMOVED event.
  bool valid;
};

// Collects the events a listener gets.
class EventLog {
 public:
  // The listener keeps a bare pointer to this log, so the log has to outlive the subscription. The
  // tests declare it first, which destroys it last.
  ps::Subscriber<Frame>::Listener listener() {
    return [this](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>& e) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(Seen{e.getData()->getName(), e.getData()->getCounter(), e.getInstanceEvent(),
                             e.getInstanceState(), e.hasValidData()});
    };
  }
  // Returns a copy made under the lock, since listener calls may append while the test is still
  // reading.
  std::vector<Seen> events() {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  // Events of one instance name.
  std::vector<Seen> of(const std::string& name) {
    std::vector<Seen> result;
    for (const auto& e : events()) {
      if (e.name == name) result.push_back(e);
    }
    return result;
  }

 private:
  std::mutex mutex_;
  std::vector<Seen> events_;
};

// Googletest makes a new fixture object for each test, so each one picks its own port. Publishers
// and subscribers of a test come from the same quib_, which outlives the locals of the test body.
class PubSubTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = vyx::test::FreePort();
    quib_ = ruxQuib();
  }
  std::unique_ptr<ps::Publisher<Frame>> publisher(const std::string& topic) {
    return quib_->getPublisher<Frame>(network::uri("rux.ps://127.0.0.1:" + std::to_string(port_) + "/" + topic),
                                      {ps::qos::Latency(100), ps::qos::Deadline(10000)}, {});
  }
  template <class T = Frame>
  std::unique_ptr<ps::Subscriber<T>> subscriber(const std::string& topic) {
    return quib_->getSubscriber<T>(network::uri(psUri(port_, topic)), ps::qos::QoS::DEFAULT, {});
  }
  // The name serves as the key: frames with different names belong to different instances.
  std::shared_ptr<Frame> frame(ps::Publisher<Frame>& p, const std::string& name) {
    auto f = p.createDataEntity();
    f->setName(name);
    return f;
  }
  // Publishes on `instance` until the log has an event of `name` (subscriptions join late).
  static bool warmUp(ps::InstancePublisher<Frame>& instance, const std::shared_ptr<Frame>& sample, EventLog& log) {
    return waitUntil([&] {
      instance.publish(0.0, sample, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return !log.of(sample->getName()).empty();
    });
  }

  int port_ = 0;
  std::shared_ptr<tavo::quib::Quib> quib_;
};

TEST_F(PubSubTest, TopicsMatchExactly) {
  auto cam1 = publisher("cam1");
  auto cam10 = publisher("cam10");  // same port: shares the socket
  auto f1 = frame(*cam1, "one");
  auto f10 = frame(*cam10, "ten");
  auto i1 = cam1->createInstancePublisher(f1);
  auto i10 = cam10->createInstancePublisher(f10);
  auto sub = subscriber("cam1");
  EventLog log;
  auto subscription = sub->subscribeAsync(ps::DataEventFilter<Frame>(), log.listener());
  ASSERT_TRUE(warmUp(*i1, f1, log));
  for (int i = 0; i < 20; ++i) {
    // "ten" goes out before "one" in each round, so by the time the "one" events are in, samples
    // of the other topic have had their chance to be delivered wrongly.
    i10->publish(1.0, f10, 0);
    i1->publish(1.0, f1, 0);
  }
  // One event from the warm-up and 20 from the loop make 21; warm-up samples that arrive late can
  // only add to that.
  ASSERT_TRUE(waitUntil([&] { return log.of("one").size() >= 21; }));
  EXPECT_TRUE(log.of("ten").empty());
}

TEST_F(PubSubTest, InstanceEventsAndFilters) {
  auto pub = publisher("events");
  // Warming up on an instance of its own leaves "a" and "b" unpublished, so their first events are
  // CREATED and their counts can be compared exactly.
  auto warm = frame(*pub, "warm");
  auto a = frame(*pub, "a");
  auto b = frame(*pub, "b");
  auto iw = pub->createInstancePublisher(warm);
  auto ia = pub->createInstancePublisher(a);
  auto ib = pub->createInstancePublisher(b);
  auto sub = subscriber("events");
  EventLog all;
  EventLog onlyA;
  auto s1 = sub->subscribeAsync(ps::DataEventFilter<Frame>(), all.listener());
  auto key = sub->createDataEntity();
  key->setName("a");
  // Passes only "a", and of it only live created or updated events: of the four events below, "b"
  // fails on the key and the disposal of "a" on its state and kind.
  auto s2 =
      sub->subscribeAsync(ps::DataEventFilter<Frame>(key, ps::ALIVE, {ps::CREATED, ps::UPDATED}), onlyA.listener());
  ASSERT_TRUE(warmUp(*iw, warm, all));

  a->setCounter(1);
  ia->publish(1.0, a, 0);
  // The same object is changed and published again; the checks for counters 1 and 2 rely on each
  // sample carrying the values of its own publish() call.
  a->setCounter(2);
  ia->publish(2.0, a, 0);
  b->setCounter(7);
  ib->publish(3.0, b, 0);
  ia.reset();  // disposes "a"
  ASSERT_TRUE(waitUntil([&] { return all.of("a").size() == 3 && all.of("b").size() == 1; }));

  const auto eventsA = all.of("a");
  EXPECT_EQ(eventsA[0].event, ps::CREATED);
  EXPECT_EQ(eventsA[0].counter, 1);
  EXPECT_EQ(eventsA[1].event, ps::UPDATED);
  EXPECT_EQ(eventsA[1].counter, 2);
  EXPECT_EQ(eventsA[2].event, ps::REMOVED);
  EXPECT_EQ(eventsA[2].state, ps::NOT_ALIVE);
  EXPECT_FALSE(eventsA[2].valid);
  EXPECT_EQ(all.of("b")[0].event, ps::CREATED);

  const auto filtered = onlyA.events();
  ASSERT_EQ(filtered.size(), 2u);
  EXPECT_EQ(filtered[0].event, ps::CREATED);
  EXPECT_EQ(filtered[1].event, ps::UPDATED);
}

TEST_F(PubSubTest, SamplesOfAnotherTypeHashAreDropped) {
  auto pub = publisher("typed");
  auto f = frame(*pub, "f");
  auto instance = pub->createInstancePublisher(f);
  // Two subscribers on one topic that differ only in type: the Frame one shows that samples do get
  // through while the Tick one stays at 0.
  auto frames = subscriber("typed");
  auto ticks = subscriber<Tick>("typed");
  EventLog log;
  std::atomic<int> tickEvents{0};
  auto s1 = frames->subscribeAsync(ps::DataEventFilter<Frame>(), log.listener());
  auto s2 = ticks->subscribeAsync(ps::DataEventFilter<Tick>(),
                                  [&](ps::Subscriber<Tick>&, const ps::DataEvent<Tick>&) { ++tickEvents; });
  ASSERT_TRUE(warmUp(*instance, f, log));
  for (int i = 0; i < 20; ++i) instance->publish(1.0, f, 0);
  ASSERT_TRUE(waitUntil([&] { return log.of("f").size() >= 21; }));
  EXPECT_EQ(tickEvents, 0);
}

TEST_F(PubSubTest, SampleWithAnotherKeyIsRefused) {
  auto pub = publisher("keys");
  auto instance = pub->createInstancePublisher(frame(*pub, "mine"));
  EXPECT_THROW(instance->publish(1.0, frame(*pub, "other"), 0), QuibException);
  auto mine = instance->createDataEntity();
  mine->setName("mine");
  EXPECT_NO_THROW(instance->publish(1.0, mine, 0));
}

TEST_F(PubSubTest, PortInUseThrows) {
  // The server holds the port for as long as this variable lives. Sharing a port, as cam1 and
  // cam10 do, works between publishers but not with a server.
  auto server = quib_->createServer(network::uri(rrUri(port_)), rr::qos::QoS::DEFAULT, {});
  EXPECT_THROW(publisher("taken"), QuibException);
}

// Destroying a subscription waits for a listener call on another thread, and returns at once
// from inside its own listener.
TEST_F(PubSubTest, SubscriptionEndsSafely) {
  auto pub = publisher("life");
  auto f = frame(*pub, "x");
  auto instance = pub->createInstancePublisher(f);
  auto sub = subscriber("life");

  std::unique_ptr<ps::Subscription> self;
  std::mutex selfMutex;
  std::atomic<int> calls{0};
  {
    // Held until `self` is assigned: a listener call that came earlier would reset an empty
    // pointer, the subscription would live on and `calls` would pass 1.
    std::lock_guard<std::mutex> lock(selfMutex);
    self = sub->subscribeAsync(ps::DataEventFilter<Frame>(), [&](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>&) {
      ++calls;
      std::lock_guard<std::mutex> inner(selfMutex);
      self.reset();  // from inside its own listener
    });
  }
  ASSERT_TRUE(waitUntil([&] {
    instance->publish(1.0, f, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return calls > 0;
  }));
  // Ten more samples and a pause give a subscription that had survived its own reset the time to
  // raise `calls`.
  for (int i = 0; i < 10; ++i) instance->publish(1.0, f, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(calls, 1);

  std::atomic<bool> inside{false};
  std::atomic<bool> leave{false};
  std::atomic<bool> listenerDone{false};
  auto slow =
      sub->subscribeAsync(ps::DataEventFilter<Frame>(), [&](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>&) {
        if (listenerDone) return;
        inside = true;
        while (!leave) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        listenerDone = true;
      });
  ASSERT_TRUE(waitUntil([&] {
    instance->publish(1.0, f, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return inside.load();
  }));
  // The release has to come from another thread, because slow.reset() blocks this one until the
  // listener leaves its loop. A reset that did not wait would find listenerDone still false 200 ms
  // early.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    leave = true;
  });
  slow.reset();
  EXPECT_TRUE(listenerDone);  // the destructor waited for the running call
  releaser.join();
}

TEST_F(PubSubTest, PublishingNeverBlocksOnASlowSubscriber) {
  auto pub = publisher("flood");
  auto f = frame(*pub, "x");
  f->getPayload()->setBlob(std::string(64 * 1024, 'p'));
  auto instance = pub->createInstancePublisher(f);
  auto sub = subscriber("flood");
  std::atomic<bool> stuck{false};
  std::atomic<bool> release{false};
  auto s = sub->subscribeAsync(ps::DataEventFilter<Frame>(), [&](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>&) {
    stuck = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  ASSERT_TRUE(waitUntil([&] {
    instance->publish(1.0, f, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return stuck.load();
  }));
  // About 1.2 GiB (20000 times 64 KiB) while the listener is stuck. `release` is set only after
  // the loop, so a publish() that waited for the subscriber would hang the test here.
  for (int i = 0; i < 20000; ++i) instance->publish(1.0, f, 0);  // far beyond the high-water marks
  // Must come before the scope ends: destroying `s` waits for the running listener call, which
  // spins until this is set.
  release = true;
}

TEST_F(PubSubTest, MostRecentValuePerInstance) {
  auto pub = publisher("mrv");
  auto a = frame(*pub, "a");
  auto ia = pub->createInstancePublisher(a);
  auto mrv = quib_->getMrvSubscriber<Frame>(network::uri(psUri(port_, "mrv")), ps::qos::QoS::DEFAULT, {});
  auto key = mrv->createDataEntity();
  key->setName("a");
  std::int32_t counter = 0;
  ASSERT_TRUE(waitUntil([&] {
    a->setCounter(++counter);
    ia->publish(1.0, a, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return mrv->getMostRecentValue(*key) != nullptr;
  }));
  a->setCounter(1000);
  ia->publish(1.0, a, 0);
  // Warm-up values may still arrive first, hence the wait. The dereference relies on the earlier
  // wait having seen a value and on `ia` not being disposed yet.
  ASSERT_TRUE(waitUntil([&] { return mrv->getMostRecentValue(*key)->getCounter() == 1000; }));
}

// 1 MiB frames from another process arrive whole.
TEST_F(PubSubTest, LargeSamplesFromAnotherProcess) {
  const std::size_t bytes = 1 << 20;
  vyx::test::ChildProcess peer(vyx::test::ChildProcess::OutputDir() + "/quib-test-peer",
                               {"publish", std::to_string(port_), "big", std::to_string(bytes)});
  ASSERT_TRUE(peer.waitForOutput("ready"));
  auto sub = subscriber("big");
  std::mutex mutex;
  std::vector<std::int32_t> counters;
  std::atomic<int> corrupt{0};
  auto s =
      sub->subscribeAsync(ps::DataEventFilter<Frame>(), [&](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>& e) {
        const auto& data = e.getData();
        const std::string& blob = data->getPayload()->getBlob();
        bool ok = blob.size() == bytes;
        // The peer fills byte i with the low byte of counter + i. A step of 4099 is 16 * 256 + 3,
        // so the expected value moves by 3 each time: with counter 5, byte 0 is 5 and byte 4099 is
        // 8. This takes 256 probes across the frame, and a wrong size skips them.
        for (std::size_t i = 0; ok && i < bytes; i += 4099) {
          ok = static_cast<unsigned char>(blob[i]) == ((data->getCounter() + i) & 0xff);
        }
        if (!ok) ++corrupt;
        std::lock_guard<std::mutex> lock(mutex);
        counters.push_back(data->getCounter());
      });
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return counters.size() >= 20;
  }));
  // Waits for a running listener call, so both results are final below. It runs before the mutex
  // is taken, since that call needs the mutex to finish.
  s.reset();
  EXPECT_EQ(corrupt, 0);
  std::lock_guard<std::mutex> lock(mutex);
  // Checks order only: gaps are allowed, as frames may be dropped on the way.
  EXPECT_TRUE(std::is_sorted(counters.begin(), counters.end()));
}

}  // namespace
}  // namespace quibtest
