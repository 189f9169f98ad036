// Figures of the rux middleware next to bare ZeroMQ doing the same work in the same run:
//   1. request/reply round trip (small payload): quib sync client and Echo service vs. a
//      DEALER/ROUTER echo;
//   2. publish-to-receive of a 4 MiB blob: quib publisher/subscriber vs. PUB/SUB;
//   3. the threads that connected clients and subscribers add to a process (each case in a
//      fresh process; their server and publisher in peer processes).
// Everything on 127.0.0.1, both ends in this process unless said otherwise. Prints mean and median per operation
// and the ratio quib / bare.
#include "QuibTestInterface.h"

#include <quib/Quib.hpp>
#include <vyx/testsupport/BenchArguments.h>
#include <vyx/testsupport/BenchReport.h>
#include <vyx/testsupport/ChildProcess.h>
#include <vyx/testsupport/Loopback.h>
#include <vyx/testsupport/ProcessResources.h>

#include <zmq.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

namespace rr = tavo::quib::rr;
namespace ps = tavo::quib::ps;

using Figures = vyx::bench::Spread;

// Times `count` runs of body(i); the figures in microseconds.
template <class Body>
Figures measure(int count, Body body) {
  std::vector<double> ms;
  for (int i = 0; i < count; ++i) ms.push_back(vyx::bench::MillisecondsOf([&] { body(i); }));
  return vyx::bench::SpreadInUs(ms);
}

void report(const char* what, const Figures& quib, const Figures& bare) {
  vyx::bench::PrintPeer(what, 34, "quib", quib, "bare zmq", bare);
}

// All three methods answer with a future that is already complete, so the service adds no waiting
// of its own to a round trip. Fail hands its argument back as an ordinary value.
class EchoService : public quibtest::AsyncEcho {
 public:
  tavo::quib::future<std::string> Echo(const std::string& text) override { return tavo::quib::makeReadyFuture(text); }
  tavo::quib::future<void> Record(const std::string&) override { return tavo::quib::makeReadyFuture(); }
  tavo::quib::future<std::int32_t> Fail(std::int32_t kind) override { return tavo::quib::makeReadyFuture(kind); }
};

Figures quibRoundTrip(int rounds, std::size_t bytes) {
  const int port = vyx::test::FreePort();
  const std::string base = "rux.rr://127.0.0.1:" + std::to_string(port);
  auto quib = tavo::quib::loadQuibForUri(base, {})->getQuib(network::uri(base));
  auto server = quib->createServer(network::uri(base + "/bench"), rr::qos::QoS::DEFAULT, {});
  server->registerService<quibtest::AsyncEcho>("Echo", std::make_shared<EchoService>());
  // The client's address is the server's path followed by the registered name: /bench and Echo
  // make /bench/Echo. A change on one side needs the same change on the other.
  auto client =
      quib->getClient<quibtest::EchoSync>(network::uri(base + "/bench/Echo"), {rr::qos::ReplyTime(10000)}, {});
  client->asyncConnect().wait();
  const std::string text(bytes, 'q');
  for (int i = 0; i < 200; ++i) client->Echo(text);
  return measure(rounds, [&](int) { client->Echo(text); });
}

Figures bareRoundTrip(int rounds, std::size_t bytes) {
  // Declared before the sockets so that it is destroyed after them: terminating a ZeroMQ context
  // blocks while one of its sockets is open. The linger of 0 drops unsent messages at close, which
  // could otherwise hold up that termination.
  zmq::context_t context(1);
  const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(vyx::test::FreePort());
  zmq::socket_t router(context, zmq::socket_type::router);
  router.set(zmq::sockopt::linger, 0);
  router.bind(endpoint);
  std::atomic<bool> stop{false};
  std::thread server([&] {
    zmq::pollitem_t item{static_cast<void*>(router), 0, ZMQ_POLLIN, 0};
    while (!stop) {
      // The timeout bounds the time until a set stop flag is seen. A plain blocking recv would
      // never return once the last request is answered, and the join below would hang.
      zmq::poll(&item, 1, std::chrono::milliseconds(100));
      if (!(item.revents & ZMQ_POLLIN)) continue;
      // A ROUTER puts the sender's identity in front of each message, and the DEALER below sends a
      // single frame without a delimiter, so a request is exactly two frames. The identity has to
      // go back first, with sndmore, because the ROUTER takes it off again to choose the
      // connection.
      zmq::message_t id, payload;
      (void)router.recv(id);
      (void)router.recv(payload);
      router.send(id, zmq::send_flags::sndmore);
      router.send(payload, zmq::send_flags::none);
    }
  });
  // Used by this thread alone, as the router is by the server thread until the join; ZeroMQ
  // sockets must not be used by two threads at once. Replies arrive without the identity, so one
  // recv takes a whole reply.
  zmq::socket_t dealer(context, zmq::socket_type::dealer);
  dealer.set(zmq::sockopt::linger, 0);
  dealer.connect(endpoint);
  const std::string text(bytes, 'q');
  auto roundTrip = [&](int) {
    dealer.send(zmq::buffer(text), zmq::send_flags::none);
    zmq::message_t reply;
    (void)dealer.recv(reply);
  };
  measure(200, roundTrip);  // warm-up
  const Figures result = measure(rounds, roundTrip);
  stop = true;
  server.join();
  return result;
}

// Waits in the sending thread for the receiver's signal of sample `n`.
class Arrivals {
 public:
  void arrived() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++count_;
    cv_.notify_all();
  }
  // Compares with the total since construction, so an arrival that comes before the wait begins is
  // not missed: with count_ at 8, waitFor(8) returns true at once. Returns false if the total is
  // still short after 5 seconds.
  bool waitFor(int n) {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, std::chrono::seconds(5), [&] { return count_ >= n; });
  }
  int count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_ = 0;
};

Figures quibPublish(int samples, std::size_t bytes) {
  const int port = vyx::test::FreePort();
  const std::string uri = "rux.ps://127.0.0.1:" + std::to_string(port) + "/blob";
  auto quib = tavo::quib::loadQuibForUri(uri, {})->getQuib(network::uri(uri));
  auto publisher = quib->getPublisher<quibtest::Frame>(network::uri(uri), ps::qos::QoS::DEFAULT, {});
  auto subscriber = quib->getSubscriber<quibtest::Frame>(network::uri(uri), ps::qos::QoS::DEFAULT, {});
  // The callback holds references to arrivals and received, so both are declared before the
  // subscription and destroyed after it. It stores the size before it signals, so a sender woken
  // by arrived() sees the size of that sample or of a later one.
  Arrivals arrivals;
  std::atomic<std::size_t> received{0};
  auto subscription =
      subscriber->subscribeAsync(ps::DataEventFilter<quibtest::Frame>(),
                                 [&](ps::Subscriber<quibtest::Frame>&, const ps::DataEvent<quibtest::Frame>& e) {
                                   received = e.getData()->getPayload()->size();
                                   arrivals.arrived();
                                 });
  auto frame = publisher->createDataEntity();
  frame->setName("blob");
  auto instance = publisher->createInstancePublisher(frame);
  const std::string source(bytes, 'b');
  while (arrivals.count() == 0) {  // subscription joins late
    instance->publish(0.0, frame, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Time for join samples still on their way. One that arrived during the measurement would be
  // taken for the timed one: with 3 counted and a fourth late, expected is 4 and the late sample
  // ends the wait too early.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Figures result = measure(samples, [&](int i) {
    // Read before publishing. Read afterwards, it could already include the new sample, and the
    // wait would run its full 5 seconds for one that is never sent.
    const int expected = arrivals.count() + 1;
    frame->getPayload()->setBlob(source);  // the application's data into the value
    instance->publish(1.0, frame, 0);
    if (!arrivals.waitFor(expected)) std::fprintf(stderr, "quib sample %d lost\n", i);
  });
  if (received != bytes) std::fprintf(stderr, "quib received %zu bytes\n", received.load());
  return result;
}

Figures barePublish(int samples, std::size_t bytes) {
  zmq::context_t context(1);
  const std::string endpoint = "tcp://127.0.0.1:" + std::to_string(vyx::test::FreePort());
  zmq::socket_t pub(context, zmq::socket_type::pub);
  pub.set(zmq::sockopt::linger, 0);
  pub.bind(endpoint);
  zmq::socket_t sub(context, zmq::socket_type::sub);
  sub.set(zmq::sockopt::linger, 0);
  sub.set(zmq::sockopt::subscribe, "");
  sub.connect(endpoint);
  Arrivals arrivals;
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    zmq::pollitem_t item{static_cast<void*>(sub), 0, ZMQ_POLLIN, 0};
    while (!stop) {
      zmq::poll(&item, 1, std::chrono::milliseconds(100));
      if (!(item.revents & ZMQ_POLLIN)) continue;
      zmq::message_t message;
      (void)sub.recv(message);
      arrivals.arrived();
    }
  });
  const std::string source(bytes, 'b');
  // A PUB socket drops messages while no subscription has reached it, and connecting happens in
  // the background, so one-byte probes go out until the first gets through.
  while (arrivals.count() == 0) {
    pub.send(zmq::buffer(source.data(), 1), zmq::send_flags::none);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const Figures result = measure(samples, [&](int i) {
    const int expected = arrivals.count() + 1;
    // send takes the content over and leaves the message empty, so each sample needs a new one.
    // The copy is inside the timed part, as setBlob is in quibPublish.
    zmq::message_t message(source.data(), source.size());  // the application's data into a message
    pub.send(message, zmq::send_flags::none);
    if (!arrivals.waitFor(expected)) std::fprintf(stderr, "bare sample %d lost\n", i);
  });
  stop = true;
  receiver.join();
  return result;
}

// Threads that connected clients and subscribers with a subscription add to this process (the
// server and the publisher run in peer processes), once things settle.
int threadsAdded(int clients, int subscribers) {
  const std::string peer = vyx::test::ChildProcess::OutputDir() + "/quib-test-peer";
  const int rrPort = vyx::test::FreePort();
  const int psPort = vyx::test::FreePort();
  vyx::test::ChildProcess server(peer, {"serve", std::to_string(rrPort)});
  vyx::test::ChildProcess publisher(peer, {"publish", std::to_string(psPort), "threads", "64"});
  if (!server.waitForOutput("ready") || !publisher.waitForOutput("ready")) return -1;
  const std::string base = "rux.rr://127.0.0.1:" + std::to_string(rrPort);
  const std::string topic = "rux.ps://127.0.0.1:" + std::to_string(psPort) + "/threads";
  auto quib = tavo::quib::loadQuibForUri(base, {})->getQuib(network::uri(base));
  // Taken after the quib is loaded, so threads running by then are not counted, whereas those
  // started with the first client or subscriber are.
  const int before = vyx::test::ThreadCount();
  // Holds clients, subscribers and subscriptions of different types until the final count; without
  // it this function would drop its reference to each at the end of the loop pass, and their
  // threads might be gone by then.
  std::vector<std::shared_ptr<void>> keep;
  for (int i = 0; i < clients; ++i) {
    std::shared_ptr<quibtest::EchoAsync> client =
        quib->getClient<quibtest::EchoAsync>(network::uri(base + "/svc/Echo"), {rr::qos::ReplyTime(10000)}, {});
    client->asyncConnect().wait();
    client->Echo("warm").get();
    keep.push_back(client);
  }
  for (int i = 0; i < subscribers; ++i) {
    std::shared_ptr<ps::Subscriber<quibtest::Frame>> subscriber =
        quib->getSubscriber<quibtest::Frame>(network::uri(topic), ps::qos::QoS::DEFAULT, {});
    // Shared with the callback by value because the subscription outlives this loop pass; a
    // reference to a local would dangle.
    auto arrivals = std::make_shared<Arrivals>();
    std::shared_ptr<ps::Subscription> subscription = subscriber->subscribeAsync(
        ps::DataEventFilter<quibtest::Frame>(),
        [arrivals](ps::Subscriber<quibtest::Frame>&, const ps::DataEvent<quibtest::Frame>&) { arrivals->arrived(); });
    if (!arrivals->waitFor(1)) return -1;
    keep.push_back(subscriber);
    keep.push_back(subscription);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return vyx::test::ThreadCount() - before;
}

// Each case in a fresh process of its own (this program with "threads <clients> <subscribers>").
void reportThreads() {
  const std::string self = vyx::test::ChildProcess::OutputDir() + "/quib-bench";
  struct Case {
    const char* what;
    int clients;
    int subscribers;
  };
  const Case cases[] = {{"1 client", 1, 0},
                        {"10 clients", 10, 0},
                        {"1 subscriber", 0, 1},
                        {"10 subscribers", 0, 10},
                        {"10 clients and 10 subscribers", 10, 10}};
  std::string line = "threads added (ZeroMQ's own 2 included):";
  for (const Case& c : cases) {
    vyx::test::ChildProcess child(self, {"threads", std::to_string(c.clients), std::to_string(c.subscribers)});
    const int status = child.wait(std::chrono::seconds(60));
    // Only the first line of the child's output is taken, so "5" and a line break become "5"; a
    // non-zero status shows as "?". The comma test compares addresses, which works because c
    // refers into the array. Index 4 is the last of the five cases and must move when one is
    // added.
    line += std::string(" ") + c.what + " " +
            (status == 0 ? child.output().substr(0, child.output().find('\n')) : "?") + (&c == &cases[4] ? "" : ",");
  }
  std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const vyx::bench::Arguments arguments(argc, argv, "[payload bytes] | threads <clients> <subscribers>", 3);
  if (arguments.Has(0) && arguments.From(0).front() == "threads") {
    if (!arguments.Has(2)) arguments.Refuse("threads needs the numbers of clients and subscribers");
    // The count has to be the first line of output, since reportThreads reads that line from its
    // child; hence this branch returns before PrintConditions.
    std::printf("%d\n", threadsAdded(arguments.Integer(1, 0, 0, 100), arguments.Integer(2, 0, 0, 100)));
    return 0;
  }
  if (arguments.Has(1)) arguments.Refuse("one payload size only");
  const std::size_t bytes = static_cast<std::size_t>(arguments.Integer(0, 64, 1, 256 << 20));
  vyx::bench::PrintConditions();
  if (arguments.Has(0)) {  // round trips of one payload size only
    report("request/reply round trip", quibRoundTrip(1000, bytes), bareRoundTrip(1000, bytes));
    return 0;
  }
  reportThreads();
  const int rounds = 5000;
  // Both measurements are arguments of one call: one runs to its end before the other starts, in
  // an order C++ leaves open, so neither may rely on the other having run.
  report("request/reply round trip, 64 B", quibRoundTrip(rounds, 64), bareRoundTrip(rounds, 64));
  report("request/reply round trip, 64 KiB", quibRoundTrip(1000, 64 * 1024), bareRoundTrip(1000, 64 * 1024));
  const std::size_t blob = 4 << 20;
  report("publish-to-receive, 4 MiB blob", quibPublish(200, blob), barePublish(200, blob));
  return 0;
}
