// The framework under load: a slow subscriber, notices among dropped data, thousands of
// requests in flight from one client, a flooded server and requests whose client gave up.
// Sizes are small next to production ones; the shapes are the same.
#include "TestSupport.h"
#include "SampleQueue.h"

#include <vyx/testsupport/ChildProcess.h>

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

namespace quibtest {
namespace {

using tavo::quib::TimeoutException;
namespace ps = tavo::quib::ps;
namespace rr = tavo::quib::rr;

constexpr std::size_t MiB = 1 << 20;

// Resident memory of a process in bytes (0 when unknown).
std::size_t residentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::size_t size = 0;
  std::size_t resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// A peer process publishes 1 MiB frames at 100 Hz; the listener needs 300 ms a frame. The
// subscriber drops the oldest data beyond its byte bound and says so; what it delivers stays
// fresh; neither process buffers what the listener cannot take (not measured under the
// sanitizers, which keep freed memory on purpose).
TEST(LoadTest, SlowSubscriberStaysWithinItsBoundAndCountsDrops) {
  const int port = vyx::test::FreePort();
  vyx::test::ChildProcess peer(vyx::test::ChildProcess::OutputDir() + "/quib-test-peer",
                               {"publish", std::to_string(port), "flood", std::to_string(MiB)});
  ASSERT_TRUE(peer.waitForOutput("ready"));
  const std::size_t bound = 2 * MiB;
  auto subscriber = ruxQuib()->getSubscriber<Frame>(network::uri(psUri(port, "flood")), ps::qos::QoS::DEFAULT,
                                                    {{"rux.ps.maxQueuedBytes", std::to_string(bound)}});
  std::mutex mutex;
  std::vector<double> ageSeconds;  // of each frame when the listener got it
  auto subscription = subscriber->subscribeAsync(
      ps::DataEventFilter<Frame>(), [&](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>& e) {
        {
          const auto now = std::chrono::system_clock::now().time_since_epoch();
          std::lock_guard<std::mutex> lock(mutex);
          ageSeconds.push_back(std::chrono::duration<double>(now).count() - e.getSourceTimestamp());
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      });
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return !ageSeconds.empty();
  }));
  const std::size_t ownBefore = residentBytes(getpid());
  const std::size_t peerBefore = residentBytes(peer.pid());
  std::this_thread::sleep_for(std::chrono::seconds(4));
  const std::size_t ownAfter = residentBytes(getpid());
  const std::size_t peerAfter = residentBytes(peer.pid());
  std::lock_guard<std::mutex> lock(mutex);
  // What waits in the bound (2 frames) and one on the way, 300 ms each; unbounded, the age
  // grows with the time run.
  EXPECT_LT(ageSeconds.back(), 2.0) << "stale data after " << ageSeconds.size() << " frames";
  EXPECT_GT(subscriber->getDroppedCount(), 0u);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  EXPECT_LT(ownAfter, ownBefore + 64 * MiB) << "subscriber grew";
  EXPECT_LT(peerAfter, peerBefore + 64 * MiB) << "publisher grew";
#else
  (void)ownBefore, (void)ownAfter, (void)peerBefore, (void)peerAfter;
#endif
}

// Data beyond the bound is dropped on the way; notices (here: frames with a negative counter)
// and disposals never are.
TEST(LoadTest, NoticesArriveWhileDataIsDropped) {
  const int port = vyx::test::FreePort();
  const tavo::quib::QuibProperties small{
      {"rux.ps.maxQueuedBytes", std::to_string(MiB)}, {"rux.ps.sndHwm", "2"}, {"rux.ps.rcvHwm", "2"}};
  auto quib = ruxQuib();
  auto publisher = quib->getPublisher<Frame>(network::uri(psUri(port, "mixed")), ps::qos::QoS::DEFAULT, small);
  auto subscriber = quib->getSubscriber<Frame>(network::uri(psUri(port, "mixed")), ps::qos::QoS::DEFAULT, small);
  std::mutex mutex;
  std::vector<std::int32_t> notices;
  int data = 0;
  bool removed = false;
  auto subscription = subscriber->subscribeAsync(ps::DataEventFilter<Frame>(),
                                                 [&](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>& e) {
                                                   std::lock_guard<std::mutex> lock(mutex);
                                                   if (e.getInstanceEvent() == ps::REMOVED) {
                                                     removed = true;
                                                   } else if (e.getData()->getCounter() < 0) {
                                                     notices.push_back(e.getData()->getCounter());
                                                   } else {
                                                     ++data;
                                                   }
                                                   std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                                 });
  auto frame = publisher->createDataEntity();
  frame->setName("stream");
  auto instance = publisher->createInstancePublisher(frame);
  ASSERT_TRUE(waitUntil([&] {
    instance->publish(0.0, frame, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(mutex);
    return data > 0;
  }));
  const std::string payload(256 * 1024, 'd');
  frame->getPayload()->setBlob(payload);
  for (std::int32_t i = 1; i <= 400; ++i) {
    frame->setCounter(i % 40 == 0 ? -i : i);
    instance->publish(1.0, frame, 0);
  }
  instance.reset();  // disposes the instance
  ASSERT_TRUE(waitUntil([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return removed;
  })) << "disposal lost";
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(notices, (std::vector<std::int32_t>{-40, -80, -120, -160, -200, -240, -280, -320, -360, -400}));
  EXPECT_LT(data, 400);
  EXPECT_GT(publisher->getDroppedCount() + subscriber->getDroppedCount(), 0u);
}

// A queue bounded below one sample keeps the newest samples it is set to keep; older data goes,
// notices stay. Entries: data 1, notice -2, data 3, data 4, of 100 bytes each.
TEST(SampleQueue, KeepsItsNewestSamplesBeyondTheByteBound) {
  struct Case {
    std::size_t maxBytes;
    std::size_t minData;
    std::vector<int> kept;
  };
  const Case cases[] = {
      {50, 1, {-2, 4}}, {50, 2, {-2, 3, 4}}, {50, 3, {1, -2, 3, 4}}, {250, 1, {-2, 4}}, {400, 1, {1, -2, 3, 4}}};
  for (const Case& c : cases) {
    tavo::quib::rux_detail::SampleQueue<int> queue(c.maxBytes, c.minData);
    for (int entry : {1, -2, 3, 4}) queue.push(int(entry), 100, entry < 0);
    std::vector<int> kept;
    for (int entry = 0; queue.pop(entry);) kept.push_back(entry);
    EXPECT_EQ(kept, c.kept) << c.maxBytes << " bytes, " << c.minData << " samples";
    EXPECT_EQ(queue.dropped(), 4 - c.kept.size());
  }
}

// Outcome of a finished call: the value, or the failure's text prefixed with its kind.
std::string outcomeOf(tavo::quib::future<std::string>& f) {
  try {
    return f.get();
  } catch (const TimeoutException& e) {
    return std::string("timeout: ") + e.what();
  } catch (const std::exception& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(LoadTest, TwentyThousandRequestsInFlightEachGetTheirReply) {
  EchoServer server;
  auto echo = server.client<EchoAsync>(60000);
  const int count = 20000;
  const std::string text(512, 't');
  std::vector<tavo::quib::future<std::string>> calls;
  calls.reserve(count);
  for (int i = 0; i < count; ++i) calls.push_back(echo->Echo(text + std::to_string(i)));
  int replies = 0;
  std::map<std::string, int> failures;
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(calls[i].wait_for(boost::chrono::seconds(90)), boost::future_status::ready) << "call " << i;
    const std::string outcome = outcomeOf(calls[i]);
    if (outcome == text + std::to_string(i)) {
      ++replies;
    } else {
      ++failures[outcome.substr(0, outcome.find(' '))];
    }
  }
  EXPECT_EQ(failures.count("timeout:"), 0u) << failures["timeout:"] << " replies lost";
  EXPECT_EQ(replies + failures["error:"], count);
}

TEST(LoadTest, FloodedServerRefusesWhatItCannotQueue) {
  EchoServer server({{"rux.rr.maxQueuedBytes", std::to_string(2 * MiB)}});
  auto echo = server.client<EchoAsync>(60000);
  auto blocked = echo->Echo("block:gate");
  const std::string big(256 * 1024, 'b');
  std::vector<tavo::quib::future<std::string>> calls;
  for (int i = 0; i < 40; ++i) calls.push_back(echo->Echo(big));
  // Refusals come back while the service is still blocked.
  ASSERT_TRUE(waitUntil([&] { return calls.back().is_ready(); }));
  server.service->release("gate");
  int served = 0;
  int refused = 0;
  for (auto& call : calls) {
    ASSERT_EQ(call.wait_for(boost::chrono::seconds(30)), boost::future_status::ready);
    const std::string outcome = outcomeOf(call);
    if (outcome == big) {
      ++served;
    } else {
      EXPECT_EQ(outcome.rfind("error: Code:5 Message:server busy", 0), 0u) << outcome;
      ++refused;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(served, 0);
  EXPECT_LE(served, 9);  // at most what 2 MiB hold
}

TEST(LoadTest, RequestWhoseClientGaveUpIsNotExecuted) {
  EchoServer server;
  auto echo = server.client<EchoAsync>(300);
  auto blocked = echo->Echo("block:gate");
  auto late = echo->Record("late");
  EXPECT_THROW(late.get(), TimeoutException);
  EXPECT_THROW(blocked.get(), TimeoutException);
  // The server counts the reply time from the request's arrival: allow for the way there.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  server.service->release("gate");
  // The same client's next request runs after "late" would have (one strand per client).
  ASSERT_TRUE(waitUntil([&] {
    try {
      echo->Record("after").get();
      return true;
    } catch (const TimeoutException&) {
      return false;
    }
  }));
  EXPECT_TRUE(server.service->logged("end:block:gate"));
  EXPECT_TRUE(server.service->logged("after"));
  EXPECT_FALSE(server.service->logged("late"));
}

}  // namespace
}  // namespace quibtest
