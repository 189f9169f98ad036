// The middleware serves the sockets of all its clients and subscribers on one I/O reactor and
// runs their completions on one shared pool: the threads of a process do not grow with them.
// Every I/O loop (the reactor's, a server's, a publishing socket's) ends by one rule when ZeroMQ
// fails under it.
#include "TestSupport.h"

#include <vyx/testsupport/ChildProcess.h>
#include <vyx/testsupport/ProcessResources.h>

#include <quib/QuibException.h>
#include <quib/rux/RuxClientConnection.h>
#include <quib/rux/RuxPublisherEndpoint.h>
#include <quib/rux/RuxQuib.h>
#include <quib/rux/RuxSubscriberEndpoint.h>
#include <quib/util/RateLimitedLog.h>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

#include "RuxReactor.h"
#include "ZmqSupport.h"

namespace quibtest {
namespace {

namespace ps = tavo::quib::ps;

// Server and publisher run in a peer process, so only the middleware's own threads are counted
// here: those of the first client or subscriber (reactor, completion pool, ZeroMQ's context)
// and none for each one after it.
TEST(QuibReactor, ClientsAndSubscribersAddNoThreadsOfTheirOwn) {
  const std::string peer = vyx::test::ChildProcess::OutputDir() + "/quib-test-peer";
  const int rrPort = vyx::test::FreePort();
  const int psPort = vyx::test::FreePort();
  vyx::test::ChildProcess server(peer, {"serve", std::to_string(rrPort)});
  vyx::test::ChildProcess publisher(peer, {"publish", std::to_string(psPort), "threads", "64"});
  ASSERT_TRUE(server.waitForOutput("ready"));
  ASSERT_TRUE(publisher.waitForOutput("ready"));

  std::vector<std::unique_ptr<EchoAsync>> clients;
  auto addClient = [&] {
    auto client = ruxQuib()->getClient<EchoAsync>(network::uri(rrUri(rrPort, "/svc/Echo")),
                                                  {tavo::quib::rr::qos::ReplyTime(20000)}, {});
    EXPECT_EQ(client->Echo("hello").get(), "hello");
    clients.push_back(std::move(client));
  };
  std::vector<std::shared_ptr<ps::Subscriber<Frame>>> subscribers;
  std::vector<std::shared_ptr<ps::Subscription>> subscriptions;
  auto received = std::make_shared<std::atomic<int>>(0);
  auto addSubscriber = [&] {
    subscribers.push_back(
        ruxQuib()->getSubscriber<Frame>(network::uri(psUri(psPort, "threads")), ps::qos::QoS::DEFAULT, {}));
    const int before = *received;
    subscriptions.push_back(subscribers.back()->subscribeAsync(
        ps::DataEventFilter<Frame>(),
        [received](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>&) { ++*received; }));
    EXPECT_TRUE(waitUntil([&] { return *received > before + 1; }));
  };

  addClient();
  addSubscriber();
  const int threads = vyx::test::ThreadCount();
  for (int i = 0; i < 9; ++i) addClient();
  for (int i = 0; i < 3; ++i) addSubscriber();
  EXPECT_EQ(vyx::test::ThreadCount(), threads);
  for (auto& client : clients) EXPECT_EQ(client->Echo("again").get(), "again");
}

// What a sink holds (of its subscriber) is let go of before the endpoint's destructor returns
// and on its thread, while samples arrive: neither the reactor nor a delivery strand may be
// left with the last reference once the endpoint is gone.
TEST(QuibReactor, SinkEndsWithItsEndpointWhileSamplesArrive) {
  struct Ended {
    std::atomic<bool> yet{false};
    std::atomic<std::thread::id> on{};
  };
  struct Witness {
    std::shared_ptr<Ended> ended;
    ~Witness() {
      ended->on = std::this_thread::get_id();
      ended->yet = true;
    }
  };
  const auto rux = std::dynamic_pointer_cast<tavo::quib::RuxQuib>(ruxQuib());
  ASSERT_TRUE(rux);
  const int port = vyx::test::FreePort();
  auto pub = ruxQuib()->getPublisher<Frame>(network::uri(psUri(port, "sinks")), ps::qos::QoS::DEFAULT, {});
  auto sample = pub->createDataEntity();
  sample->setName("x");
  auto instance = pub->createInstancePublisher(sample);
  struct Publishing {  // until the test ends, however it ends
    std::atomic<bool> on{true};
    std::thread thread;
    ~Publishing() {
      on = false;
      thread.join();
    }
  } publishing;
  publishing.thread = std::thread([&] {
    while (publishing.on) {
      instance->publish(0.0, sample, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (const bool queued : {true, false}) {
    for (int i = 0; i < 40; ++i) {
      auto ended = std::make_shared<Ended>();
      auto received = std::make_shared<std::atomic<int>>(0);
      auto witness = std::make_shared<Witness>();
      witness->ended = ended;
      auto endpoint = std::make_unique<ps::RuxSubscriberEndpoint>(
          rux, network::uri(psUri(port, "sinks")), 0u,
          tavo::quib::QuibProperties{{"rux.ps.disableTypeHashCheck", "true"}},
          [witness, received](const tavo::quib::rux::rr::RuxHeader&, const zmq::message_t&) { ++*received; }, queued);
      witness.reset();
      ASSERT_TRUE(waitUntil([&] { return *received > 1; })) << "queued " << queued;
      endpoint.reset();
      ASSERT_TRUE(ended->yet) << "queued " << queued << ", round " << i;
      EXPECT_EQ(ended->on.load(), std::this_thread::get_id()) << "queued " << queued << ", round " << i;
    }
  }
}

// A handler with one socket of the given context that records what the reactor does with it.
class RecordingHandler : public tavo::quib::rux_detail::IoHandler {
 public:
  explicit RecordingHandler(zmq::context_t& context) : socket(context, zmq::socket_type::pull) {
    socket.set(zmq::sockopt::linger, 0);
    socket.bind("inproc://" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  }
  std::vector<zmq::socket_t*> sockets() override { return {&socket}; }
  Clock::time_point service(Clock::time_point now) override {
    ++serviced;
    return now + std::chrono::seconds(10);
  }
  void ended(const std::string& reason) override {
    std::lock_guard<std::mutex> lock(mutex);
    endReason = reason;
  }
  void detach() override {
    socket.close();
    detached = true;
  }
  std::string reason() {
    std::lock_guard<std::mutex> lock(mutex);
    return endReason;
  }

  zmq::socket_t socket;
  std::atomic<int> serviced{0};
  std::atomic<bool> detached{false};

 private:
  std::mutex mutex;
  std::string endReason;
};

// The ZeroMQ context terminated under the running loop is no interrupted call: the loop ends
// without spinning, its handlers are told why and detached (their sockets closed, so that the
// context's termination completes), and the reactor neither hangs nor serves afterwards.
TEST(QuibReactor, TerminatedContextEndsTheLoop) {
  using namespace std::chrono_literals;
  zmq::context_t context(1);
  zmq::context_t other(1);  // ends after the reactor, which closes the sockets it still holds
  tavo::quib::rux_detail::Reactor reactor;
  auto handler = std::make_shared<RecordingHandler>(context);
  reactor.add(handler);
  ASSERT_TRUE(waitUntil([&] { return handler->serviced > 0; }));

  const auto cpuBefore = vyx::test::ProcessCpuTime();
  context.shutdown();
  EXPECT_TRUE(waitUntil([&] { return handler->detached.load(); }, 5s));
  const double cpuSeconds = std::chrono::duration<double>(vyx::test::ProcessCpuTime() - cpuBefore).count();
  EXPECT_LT(cpuSeconds, 1.0) << "CPU seconds used while the loop should have ended: it spun";
  EXPECT_NE(handler->reason().find("terminated"), std::string::npos) << handler->reason();

  // Removed after the end: returns at once. Added after the end: told and detached at once.
  reactor.remove(handler);
  auto late = std::make_shared<RecordingHandler>(other);
  reactor.add(late);
  EXPECT_TRUE(late->detached);
  EXPECT_EQ(late->reason(), handler->reason());
  EXPECT_EQ(late->serviced, 0);
}

// Only an interrupted call lets a loop go on; a terminated context ends it quietly, any other
// error ends it with a log line.
TEST(QuibReactor, LoopGoesOnOnlyAfterAnInterruptedCall) {
  struct Case {
    int error;
    bool ends;
    bool logged;
  };
  const Case cases[] = {{EINTR, false, false}, {ETERM, true, false}, {ENOTSOCK, true, true}, {EFAULT, true, true}};
  for (const Case& c : cases) {
    LogLines log;
    tavo::quib::util::RateLimitedLog out;
    const zmq::error_t error(c.error);
    std::string reason;
    EXPECT_EQ(tavo::quib::rux_detail::endsLoop(error, out, "test loop", reason), c.ends) << error.what();
    EXPECT_EQ(reason, c.ends ? std::string(error.what()) : std::string()) << error.what();
    EXPECT_EQ(log.contains("test loop ended: " + std::string(error.what())), c.logged) << error.what();
  }
}

// A server's loop ends by that rule: under a terminated context it neither spins nor hangs; the
// server closes its socket and itself (run() returns). A middleware of its own, so that its
// context can be terminated.
TEST(QuibReactor, TerminatedContextEndsTheServerLoop) {
  using namespace std::chrono_literals;
  auto quib = std::make_shared<tavo::quib::RuxQuib>(nullptr, tavo::quib::QuibProperties{});
  auto server =
      quib->createServer(network::uri(rrUri(vyx::test::FreePort(), "/svc")), tavo::quib::rr::qos::QoS::DEFAULT, {});
  const auto cpuBefore = vyx::test::ProcessCpuTime();
  quib->getContext().shutdown();
  EXPECT_TRUE(server->run(10s)) << "the server did not close";
  const double cpuSeconds = std::chrono::duration<double>(vyx::test::ProcessCpuTime() - cpuBefore).count();
  EXPECT_LT(cpuSeconds, 1.0) << "CPU seconds used while the loop should have ended: it spun";
  server.reset();
  quib->getContext().close();  // every socket is closed: joins the context's threads
}

// The same for a publishing socket's sender: samples sent after its end are dropped and counted
// instead of queued for nobody.
TEST(QuibReactor, TerminatedContextEndsThePublisherLoop) {
  using namespace std::chrono_literals;
  auto quib = std::make_shared<tavo::quib::RuxQuib>(nullptr, tavo::quib::QuibProperties{});
  auto endpoint = std::make_unique<ps::RuxPublisherEndpoint>(quib, network::uri(psUri(vyx::test::FreePort(), "ended")),
                                                             0u, tavo::quib::QuibProperties{});
  const auto cpuBefore = vyx::test::ProcessCpuTime();
  quib->getContext().shutdown();
  EXPECT_TRUE(waitUntil(
      [&] {
        endpoint->send(zmq::message_t("x", 1), 0.0, false, false, "");
        return endpoint->getDroppedCount() > 0;
      },
      10s));
  const double cpuSeconds = std::chrono::duration<double>(vyx::test::ProcessCpuTime() - cpuBefore).count();
  EXPECT_LT(cpuSeconds, 1.0) << "CPU seconds used while the loop should have ended: it spun";
  endpoint.reset();
  quib->getContext().close();
}

std::string ErrorText(const boost::exception_ptr& error) {
  try {
    boost::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

// The owners of a client learn why its loop ended: the request pending then, one sent later
// and the wait for the connection fail with the reason. A middleware of its own, so that its
// context can be terminated.
TEST(QuibReactor, ClientOfAnEndedLoopFailsWithTheReason) {
  using namespace std::chrono_literals;
  auto quib = std::make_shared<tavo::quib::RuxQuib>(nullptr, tavo::quib::QuibProperties{});
  const network::uri unreachable(rrUri(vyx::test::FreePort(), "/svc/Echo"));
  tavo::quib::rr::RuxClientConnection client(quib, unreachable, 0, {tavo::quib::rr::qos::ReplyTime(600000)}, {});
  auto connected = client.asyncConnect();
  std::promise<std::string> pending;
  client.send(zmq::message_t("x", 1), "", [&](tavo::quib::rr::RuxClientConnection::Outcome& outcome) {
    pending.set_value(ErrorText(outcome.error));
  });
  quib->getContext().shutdown();

  auto failure = pending.get_future();
  ASSERT_EQ(failure.wait_for(20s), std::future_status::ready);
  EXPECT_NE(failure.get().find("terminated"), std::string::npos);
  ASSERT_TRUE(connected.wait_for(boost::chrono::seconds(20)) == boost::future_status::ready);
  EXPECT_TRUE(connected.has_exception());
  std::string later;
  client.send(zmq::message_t("y", 1), "",
              [&](tavo::quib::rr::RuxClientConnection::Outcome& outcome) { later = ErrorText(outcome.error); });
  EXPECT_NE(later.find("terminated"), std::string::npos) << later;  // at once, on this thread
  client.close();
  quib->getContext().close();  // every socket is closed: joins the context's threads
}

}  // namespace
}  // namespace quibtest
