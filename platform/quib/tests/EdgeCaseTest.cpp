// Edge cases of the framework: reply times at the ends of the clock, continuations that call
// their own client, requests of too few frames, strict properties, one socket per address and
// exceptions that are logged rather than swallowed.
#include "TestSupport.h"

#include <quib/util/Deadline.h>
#include <quib/util/RateLimitedLog.h>
#include <quib/util/ThreadPool.h>

#include <gtest/gtest.h>

#include <zmq.hpp>
#include <zmq_addon.hpp>

#include <limits>

#include "rux.pb.h"

namespace quibtest {
namespace {

using tavo::quib::TimeoutException;
namespace ps = tavo::quib::ps;
namespace rr = tavo::quib::rr;
namespace util = tavo::quib::util;

// The parameter is the reply time in milliseconds.
class ExtremeReplyTime : public ::testing::TestWithParam<std::int64_t> {};

// A reply time too large for the clock must not wrap round into a deadline in the past. The held
// call would then fail at once; instead it is still pending after 300 ms and completes when the
// service releases it.
TEST_P(ExtremeReplyTime, CallsWaitForTheirReply) {
  EchoServer server;
  auto sync = server.client<EchoSync>(GetParam());
  EXPECT_EQ(sync->Echo("x"), "x");
  auto async = server.client<EchoAsync>(GetParam());
  auto held = async->Echo("hold:h");
  EXPECT_EQ(held.wait_for(boost::chrono::milliseconds(300)), boost::future_status::timeout);
  server.service->release("h");
  EXPECT_EQ(held.get(), "held h");
}

// The first value, 10^13 ms, is about 317 years, or 10^19 ns, which is more than a signed 64-bit
// count of nanoseconds can hold (about 9.2 * 10^18). The last is one past the longest time that
// DeadlineSaturates finds to be finite.
INSTANTIATE_TEST_SUITE_P(QuibEdges, ExtremeReplyTime,
                         ::testing::Values(10000000000000LL, std::numeric_limits<std::int64_t>::max(),
                                           util::Deadline::LONGEST_MS + 1));

// The call is one the service does not answer by itself, so only the deadline can end it.
// Releasing "h" before the server is destroyed keeps that call from being left waiting.
TEST(QuibEdges, NegativeReplyTimeTimesOutAtOnce) {
  EchoServer server;
  auto sync = server.client<EchoSync>(-5);
  EXPECT_THROW(sync->Echo("block:h"), TimeoutException);
  server.service->release("h");
}

TEST(QuibEdges, DeadlineSaturates) {
  // One fixed instant is passed to all the calls, so the results are exact: 1500 ms after it,
  // exactly 1500 ms remain, however slowly the test runs.
  const auto now = util::Deadline::Clock::now();
  EXPECT_TRUE(util::Deadline::after(std::numeric_limits<std::int64_t>::max(), now).isNever());
  EXPECT_FALSE(util::Deadline::after(util::Deadline::LONGEST_MS, now).isNever());
  EXPECT_TRUE(util::Deadline::after(-1, now).passed(now));
  EXPECT_EQ(util::Deadline::after(1500, now).remainingMs(now), 1500);
  // A tenth of the largest value times 1000 is about a hundred times the largest value, so the
  // conversion has to stop at the maximum.
  EXPECT_EQ(util::Deadline::secondsToMs(std::numeric_limits<std::int64_t>::max() / 10),
            std::numeric_limits<std::int64_t>::max());
}

TEST(QuibEdges, ContinuationMayCallItsOwnClient) {
  EchoServer server;
  auto echo = server.client<EchoAsync>(3000);
  // With launch::sync the continuation runs on the thread that completes the outer reply, or on
  // this one if the reply is already there. It then blocks, so the inner reply has to be delivered
  // while that thread is held up.
  auto chained = echo->Echo("outer").then(boost::launch::sync, [&](tavo::quib::future<std::string> outer) {
    auto inner = echo->Echo("inner");
    // The bounded wait turns a deadlock into a failed comparison instead of a test that hangs.
    if (inner.wait_for(boost::chrono::seconds(10)) != boost::future_status::ready) {
      return std::string("inner reply not delivered");
    }
    // The outer future is ready whenever its continuation runs, so this get does not wait.
    return outer.get() + "+" + inner.get();
  });
  EXPECT_EQ(chained.get(), "outer+inner");
}

TEST(QuibEdges, RequestOfTooFewFramesIsAnswered) {
  EchoServer server;
  // A bare DEALER socket stands in for the client in order to send what a client would not: a
  // request of one frame, once with a path and once empty.
  zmq::context_t context(1);
  for (const std::vector<std::string>& frames : {std::vector<std::string>{"/svc/Echo"}, std::vector<std::string>{""}}) {
    // A new socket for each case, so that the reply read below can only belong to this request.
    zmq::socket_t dealer(context, zmq::socket_type::dealer);
    // Without this, destroying the context could wait for a request that was never sent.
    dealer.set(zmq::sockopt::linger, 0);
    dealer.connect("tcp://127.0.0.1:" + std::to_string(server.port));
    for (std::size_t i = 0; i < frames.size(); ++i) {
      // All frames but the last carry sndmore, which makes them one message.
      dealer.send(zmq::buffer(frames[i]), i + 1 < frames.size() ? zmq::send_flags::sndmore : zmq::send_flags::none);
    }
    // Waiting here bounds the test to ten seconds; the receive below would block for good if the
    // server dropped the request.
    zmq::pollitem_t item{static_cast<void*>(dealer), 0, ZMQ_POLLIN, 0};
    ASSERT_EQ(zmq::poll(&item, 1, std::chrono::milliseconds(10000)), 1) << "no answer";
    std::vector<zmq::message_t> reply;
    ASSERT_TRUE(zmq::recv_multipart(dealer, std::back_inserter(reply)));
    // Checked before the third frame is read, which holds the serialized error.
    ASSERT_EQ(reply.size(), 3u);
    ::tavo::quib::rux::rr::ErrorReply error;
    ASSERT_TRUE(error.ParseFromArray(reply[2].data(), static_cast<int>(reply[2].size())));
    EXPECT_EQ(error.header().code(), ::tavo::quib::rux::rr::INVALID_ARGUMENT);
    // rfind from position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the text open.
    EXPECT_EQ(error.header().exceptionmessage().rfind("malformed request", 0), 0u);
  }
}

TEST(QuibEdges, PropertiesAreParsedStrictly) {
  using tavo::quib::getQuibProperty;
  const tavo::quib::QuibProperties properties{
      {"minus", "-1"}, {"blank", " 5"},    {"suffix", "5x"}, {"big", "99999999999"}, {"yes", "Yes"}, {"off", "OFF"},
      {"one", "1"},    {"maybe", "maybe"}, {"zero", "0"},    {"real", "2.5"},        {"empty", ""},  {"hex", "0x10"}};
  // Each default differs from the value expected, so falling back to the default would fail as
  // well. Only a key that is absent yields its default. Booleans are read without regard to case.
  EXPECT_EQ(getQuibProperty<int>(properties, "minus", 0), -1);
  EXPECT_EQ(getQuibProperty<std::size_t>(properties, "zero", 7), 0u);
  // Fits 64 bits but not an int, whose largest value is 2147483647; the same text is refused as an
  // int below.
  EXPECT_EQ(getQuibProperty<std::int64_t>(properties, "big", 0), 99999999999LL);
  EXPECT_TRUE(getQuibProperty<bool>(properties, "yes", false));
  EXPECT_FALSE(getQuibProperty<bool>(properties, "off", true));
  EXPECT_TRUE(getQuibProperty<bool>(properties, "one", false));
  EXPECT_DOUBLE_EQ(getQuibProperty<double>(properties, "real", 0.0), 2.5);
  EXPECT_EQ(getQuibProperty<int>(properties, "absent", 42), 42);
  struct Refused {
    const char* key;
    std::function<void()> parse;
  };
  // Each key is also the one its function reads, because the expected message is built from it.
  // "blank" and "suffix" are texts that std::stoi would accept by skipping the space or stopping
  // at the "x". "minus" and "zero" are valid numbers refused for the type or the function asked
  // for, and an empty value does not count as absent.
  const std::vector<Refused> refused{
      {"minus", [&] { getQuibProperty<std::size_t>(properties, "minus", 0); }},
      {"blank", [&] { getQuibProperty<int>(properties, "blank", 0); }},
      {"suffix", [&] { getQuibProperty<int>(properties, "suffix", 0); }},
      {"big", [&] { getQuibProperty<int>(properties, "big", 0); }},
      {"maybe", [&] { getQuibProperty<bool>(properties, "maybe", false); }},
      {"empty", [&] { getQuibProperty<int>(properties, "empty", 0); }},
      {"hex", [&] { getQuibProperty<int>(properties, "hex", 0); }},
      {"zero", [&] { tavo::quib::getPositiveQuibProperty<std::size_t>(properties, "zero", 1); }},
  };
  for (const auto& entry : refused) {
    try {
      entry.parse();
      // Reached only when the parse did not throw; EXPECT_THROW could not compare the message as
      // the handler does.
      ADD_FAILURE() << entry.key << " accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()),
                "invalid value for QUIB property \"" + std::string(entry.key) + "\": " + properties.at(entry.key));
    }
  }
}

TEST(QuibEdges, ServerRefusesANegativeThreadCount) {
  // A free port, so that an address in use is not what makes the creation fail.
  const int port = vyx::test::FreePort();
  EXPECT_THROW(
      ruxQuib()->createServer(network::uri(rrUri(port, "/svc")), rr::qos::QoS::DEFAULT, {{"rux.rr.maxThreads", "-1"}}),
      std::runtime_error);
}

// ZeroMQ takes a port modulo 65536 and lets the system choose for port 0: every role refuses
// such a URI, naming it, instead of serving or connecting somewhere else.
TEST(QuibEdges, PortsOutside1To65535AreRefused) {
  auto quib = ruxQuib();
  // One way to create each kind of endpoint, so that all of them meet the same list of ports. What
  // a function creates is destroyed at once, as only the refusal counts.
  struct Role {
    const char* name;
    const char* scheme;
    std::function<void(const network::uri&)> create;
  };
  const Role roles[] = {
      {"server", "rux.rr", [&](const network::uri& uri) { quib->createServer(uri, rr::qos::QoS::DEFAULT, {}); }},
      {"client", "rux.rr", [&](const network::uri& uri) { quib->getClient<EchoAsync>(uri, {}, {}); }},
      {"publisher", "rux.ps",
       [&](const network::uri& uri) { quib->getPublisher<Frame>(uri, ps::qos::QoS::DEFAULT, {}); }},
      {"subscriber", "rux.ps",
       [&](const network::uri& uri) { quib->getSubscriber<Frame>(uri, ps::qos::QoS::DEFAULT, {}); }},
  };
  for (const Role& role : roles) {
    // Besides zero and the empty port, these are numbers that would turn into something else if
    // cut short: 65536 becomes 0 and 99999 becomes 34463 modulo 65536, 4294967297 is 2^32 + 1 and
    // becomes 1 in 32 bits, and the longest is ten times 2^64 and becomes 0 in 64 bits.
    for (const char* port : {"0", "00000", "65536", "99999", "4294967297", "184467440737095516160", ""}) {
      const std::string uri = std::string(role.scheme) + "://127.0.0.1:" + port + "/svc/t";
      try {
        role.create(network::uri(uri));
        ADD_FAILURE() << role.name << " accepted " << uri;
      } catch (const tavo::quib::QuibException& e) {
        // The message has to repeat the URI as it was written, leading zeros included.
        EXPECT_EQ(std::string(e.what()), "no port in 1..65535 in URI " + uri) << role.name;
      }
    }
  }
}

// A port written with leading zeros stands for its number.
TEST(QuibEdges, PortWithLeadingZerosServesItsNumber) {
  const int port = vyx::test::FreePort();
  // For port 5100 the server's URI says 0005100. The client below uses the plain number, so it
  // gets an answer only if the server listens on exactly that port.
  auto server = ruxQuib()->createServer(network::uri("rux.rr://127.0.0.1:000" + std::to_string(port) + "/svc"),
                                        rr::qos::QoS::DEFAULT, {});
  server->registerService<AsyncEcho>("Echo", std::make_shared<ScriptedEcho>());
  auto client = ruxQuib()->getClient<EchoSync>(network::uri(rrUri(port, "/svc/Echo")), {rr::qos::ReplyTime(20000)}, {});
  EXPECT_EQ(client->Echo("zeros"), "zeros");
}

// Two spellings of one address share the socket instead of failing to bind it twice.
TEST(QuibEdges, PublishersShareTheSocketOfOneAddress) {
  for (const auto& hosts :
       {std::make_pair("*", "0.0.0.0"), std::make_pair("0.0.0.0", "*"), std::make_pair("localhost", "127.0.0.1")}) {
    const std::string port = std::to_string(vyx::test::FreePort());
    auto quib = ruxQuib();
    const ps::qos::QoSList qos{ps::qos::Latency(100), ps::qos::Deadline(10000)};
    auto first =
        quib->getPublisher<Frame>(network::uri("rux.ps://" + std::string(hosts.first) + ":" + port + "/a"), qos, {});
    std::unique_ptr<ps::Publisher<Frame>> second;
    ASSERT_NO_THROW(second = quib->getPublisher<Frame>(
                        network::uri("rux.ps://" + std::string(hosts.second) + ":" + port + "/b"), qos, {}))
        << hosts.first << " then " << hosts.second;
    // Subscribes to the second publisher's path, so a sample received shows that its data really
    // leaves through the shared socket.
    auto subscriber =
        quib->getSubscriber<Frame>(network::uri("rux.ps://127.0.0.1:" + port + "/b"), ps::qos::QoS::DEFAULT, {});
    // Declared before the subscription, whose listener refers to it, and so destroyed after it.
    std::atomic<int> received{0};
    auto subscription = subscriber->subscribeAsync(
        ps::DataEventFilter<Frame>(), [&](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>&) { ++received; });
    auto frame = second->createDataEntity();
    frame->setName("b");
    auto instance = second->createInstancePublisher(frame);
    // Publishes again and again because samples sent before the subscription has reached the
    // publisher are lost.
    EXPECT_TRUE(waitUntil([&] {
      instance->publish(0.0, frame, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return received > 0;
    }));
  }
}

TEST(QuibEdges, ExceptionsOfListenersAndTasksAreLogged) {
  LogLines log;
  // Held by pointer so that the server can be destroyed in mid-test while its client lives on.
  auto server = std::make_unique<EchoServer>();
  auto echo = server->client<EchoAsync>(5000);
  auto registration =
      echo->registerConnectionListener([](bool) { throw std::runtime_error("connection listener failed"); });
  server.reset();  // the listener hears of the loss
  EXPECT_TRUE(waitUntil([&] { return log.contains("connection listener: exception: connection listener failed"); }));

  const int port = vyx::test::FreePort();
  auto publisher = ruxQuib()->getPublisher<Frame>(network::uri(psUri(port, "t")), ps::qos::QoS::DEFAULT, {});
  auto subscriber = ruxQuib()->getSubscriber<Frame>(network::uri(psUri(port, "t")), ps::qos::QoS::DEFAULT, {});
  auto subscription = subscriber->subscribeAsync(
      ps::DataEventFilter<Frame>(),
      [](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>&) { throw std::runtime_error("listener failed"); });
  auto frame = publisher->createDataEntity();
  frame->setName("t");
  auto instance = publisher->createInstancePublisher(frame);
  // The listener throws only once a sample arrives, so publishing is repeated until its log line
  // appears.
  EXPECT_TRUE(waitUntil([&] {
    instance->publish(0.0, frame, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return log.contains("listener of /t: exception: listener failed");
  }));

  // An exception that left the pool's thread would terminate the process, so the pool itself has
  // to catch and log it.
  util::ThreadPool pool(1);
  pool.post([] { throw std::runtime_error("task failed"); });
  EXPECT_TRUE(waitUntil([&] { return log.contains("framework task: exception: task failed"); }));
}

// Each subscriber logs its listeners' failures within a bound of its own: one whose listener
// fails on every sample does not hold back another one's first failure.
TEST(QuibEdges, EachSubscriberLogsWithinItsOwnBound) {
  LogLines log;
  const int port = vyx::test::FreePort();
  auto quib = ruxQuib();
  // The listener keeps a pointer to its Topic, which therefore has to stay in place while the
  // subscription lives.
  struct Topic {
    std::unique_ptr<ps::Publisher<Frame>> publisher;
    std::unique_ptr<ps::Subscriber<Frame>> subscriber;
    std::unique_ptr<ps::Subscription> subscription;
    std::atomic<int> failures{0};
  };
  Topic noisy;
  Topic quiet;
  // Both topics use one port and one Quib, so only the subscribers themselves can keep their log
  // limits apart.
  for (auto* topic : {&noisy, &quiet}) {
    const std::string name = topic == &noisy ? "noisy" : "quiet";
    topic->publisher = quib->getPublisher<Frame>(network::uri(psUri(port, name)), ps::qos::QoS::DEFAULT, {});
    topic->subscriber = quib->getSubscriber<Frame>(network::uri(psUri(port, name)), ps::qos::QoS::DEFAULT, {});
    topic->subscription = topic->subscriber->subscribeAsync(
        ps::DataEventFilter<Frame>(), [topic](ps::Subscriber<Frame>&, const ps::DataEvent<Frame>&) {
          // Counted before the throw, so the number includes the failures whose log lines are held
          // back.
          ++topic->failures;
          throw std::runtime_error("listener failed");
        });
  }
  // Publishes about every 10 ms until `done` holds, and returns false if the timeout comes first.
  auto publishUntil = [](Topic& topic, const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    auto frame = topic.publisher->createDataEntity();
    frame->setName("x");
    auto instance = topic.publisher->createInstancePublisher(frame);
    return waitUntil(
        [&] {
          instance->publish(0.0, frame, 0);
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
          return done();
        },
        timeout);
  };
  // More failures than a log's burst (5 lines per 10 s).
  ASSERT_TRUE(publishUntil(
      noisy, [&] { return noisy.failures > 10; }, std::chrono::seconds(20)));
  // Under a shared limit the noisy topic would have used up the burst, and this line would be held
  // back until a new window. The five seconds allowed are shorter than that ten-second window.
  EXPECT_TRUE(publishUntil(
      quiet, [&] { return log.contains("listener of /quiet: exception: listener failed"); }, std::chrono::seconds(5)));
}

TEST(QuibEdges, RateLimitedLogHoldsBackAndCounts) {
  LogLines log;
  // At most three lines in 200 ms. The ten writes below have to fall within one such window: three
  // are written and seven are held back.
  util::RateLimitedLog limited(std::chrono::milliseconds(200), 3);
  int written = 0;
  for (int i = 0; i < 10; ++i) written += limited.write(tavo::quib::log::Severity::Warn, "line") ? 1 : 0;
  EXPECT_EQ(written, 3);
  // Outlasts the 200 ms window, so the next write passes and carries the count of the seven lines
  // held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_TRUE(limited.write(tavo::quib::log::Severity::Warn, "next"));
  EXPECT_EQ(log.lines().back(), "next (7 similar lines held back)");
}

}  // namespace
}  // namespace quibtest
