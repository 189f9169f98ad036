// Request/reply through the real plug-in mechanism: round trips, error replies and their
// exception types, time-outs, ordering per client, parallel clients, service registration.
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace quibtest {
namespace {

using tavo::quib::QuibException;
using tavo::quib::RefusedException;
using tavo::quib::TimeoutException;
using tavo::quib::UnhandledRemoteException;
namespace rr = tavo::quib::rr;

// The most derived framework exception type that the future holds.
template <class T>
std::string failureKind(tavo::quib::future<T>& f, std::string& text) {
  // Handlers are tried in order, so the QuibException clause has to stay behind the three more
  // specific ones, or it would take what belongs to them. Where no exception text exists ("other"
  // and "none"), the caller's text stays as it was.
  try {
    f.get();
  } catch (const TimeoutException& e) {
    text = e.what();
    return "TimeoutException";
  } catch (const UnhandledRemoteException& e) {
    text = e.what();
    return "UnhandledRemoteException";
  } catch (const RefusedException& e) {
    text = e.what();
    return "RefusedException";
  } catch (const QuibException& e) {
    text = e.what();
    return "QuibException";
  } catch (...) {
    return "other";
  }
  return "none";
}

// Each test gets a fixture of its own, with a server on a free port and a ScriptedEcho registered
// as "Echo", so neither log entries nor released tags carry over from one test to the next.
class RequestReplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port_ = vyx::test::FreePort();
    quib_ = ruxQuib();
    server_ = quib_->createServer(network::uri(rrUri(port_, "/svc")), rr::qos::QoS::DEFAULT, {});
    service_ = std::make_shared<ScriptedEcho>();
    server_->registerService<AsyncEcho>("Echo", service_);
  }
  void TearDown() override {
    // A serving thread inside Echo("block:...") waits without a time limit, so the tags are
    // released even when a failed assertion left a test early. Releasing a tag twice does no harm:
    // the flag is only set again, and a held promise left the map the first time. A test that
    // blocks or holds with a new tag must add it here.
    for (const auto& tag : {"a1", "x", "h"}) service_->release(tag);
  }

  // Waiting for the connection first keeps the time to connect out of the reply time, which is as
  // short as 200 ms in some tests. The check is not fatal, so the client is returned even when it
  // fails.
  template <class I>
  std::unique_ptr<I> client(std::int64_t replyTimeMs = 10000, const std::string& service = "/svc/Echo") {
    auto c = quib_->getClient<I>(network::uri(rrUri(port_, service)), {rr::qos::ReplyTime(replyTimeMs)}, {});
    EXPECT_EQ(c->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
    return c;
  }

  int port_ = 0;
  // Members are destroyed in reverse order, so the server goes before the middleware that created
  // it.
  std::shared_ptr<tavo::quib::Quib> quib_;
  std::unique_ptr<rr::Server> server_;
  std::shared_ptr<ScriptedEcho> service_;
};

TEST_F(RequestReplyTest, SyncAndAsyncClientsGetTheServiceResults) {
  auto sync = client<EchoSync>();
  EXPECT_EQ(sync->Echo("hello"), "hello");
  EXPECT_EQ(sync->Echo(std::string(100000, 'x')), std::string(100000, 'x'));
  // 17 is none of the scripted kinds 1 to 3, so Fail returns the number itself.
  EXPECT_EQ(sync->Fail(17), 17);
  // Record appends its tag before its future is ready, and the synchronous call returns after
  // that, so the log can be checked without waiting.
  sync->Record("done");
  EXPECT_TRUE(service_->logged("done"));

  auto async = client<EchoAsync>();
  auto f = async->Echo("async").then([](tavo::quib::future<std::string> r) { return r.get() + "!"; });
  EXPECT_EQ(f.get(), "async!");
}

// Which exception arrives for each failure, also through a continuation.
TEST_F(RequestReplyTest, FailuresArriveAsTheirExceptionTypes) {
  auto async = client<EchoAsync>(2000);
  struct Case {
    std::function<tavo::quib::future<std::int32_t>()> call;
    std::string kind;
    std::string text;
  };
  // The same server, but a path under which nothing is registered: the request is refused without
  // reaching the service.
  auto unknownService = client<EchoAsync>(2000, "/svc/Nobody");
  const std::vector<Case> cases = {
      {[&] { return async->Fail(1); }, "UnhandledRemoteException", "Code:7 Message:failed on purpose"},
      {[&] { return async->Fail(2); }, "UnhandledRemoteException", "Code:7 Message:thrown on purpose"},
      {[&] { return async->Fail(3); }, "UnhandledRemoteException", "Code:7 Message:Unknown"},
      {[&] { return unknownService->Fail(0); }, "RefusedException", "Code:3 Message:no service at /svc/Nobody"},
  };
  for (const auto& c : cases) {
    for (bool throughContinuation : {false, true}) {
      // The call is made anew in each round because a future gives up its result once. Four cases,
      // each direct and through a continuation, make eight calls.
      auto f = c.call();
      if (throughContinuation) {
        // The get() inside the continuation rethrows, and the new future stores what was thrown.
        // The exception's type and text have to survive that second passage.
        f = f.then([](tavo::quib::future<std::int32_t> r) { return r.get(); });
      }
      std::string text;
      EXPECT_EQ(failureKind(f, text), c.kind) << c.text;
      EXPECT_EQ(text, c.text);
    }
  }
}

TEST_F(RequestReplyTest, NoReplyWithinTheReplyTimeIsATimeout) {
  auto sync = client<EchoSync>(200);
  EXPECT_THROW(sync->Echo("block:x"), TimeoutException);
  auto async = client<EchoAsync>(200);
  // A second client waits on the same tag, so the single release below wakes both serving threads.
  // The release is remembered, so a request that enters Echo only afterwards does not block
  // either.
  auto f = async->Echo("block:x").then([](tavo::quib::future<std::string> r) { return r.get(); });
  std::string text;
  EXPECT_EQ(failureKind(f, text), "TimeoutException");
  // This has to come before the next call: one client's requests are served in order, so "after"
  // would otherwise wait behind the blocked one and time out as well.
  service_->release("x");
  // The client stays usable; the late reply is dropped.
  EXPECT_EQ(sync->Echo("after"), "after");
}

// One client's requests in arrival order; another client is not held up meanwhile.
TEST_F(RequestReplyTest, OneClientInOrderOthersInParallel) {
  auto a = client<EchoAsync>(60000);
  auto b = client<EchoSync>(60000);
  auto first = a->Echo("block:a1");
  auto second = a->Record("a2");
  // Without this wait b could be served before a's first request has started, and its reply would
  // prove nothing about parallel serving.
  ASSERT_TRUE(waitUntil([&] { return service_->logged("start:block:a1"); }));
  EXPECT_EQ(b->Echo("b"), "b");  // served while a1 blocks its client's strand
  EXPECT_FALSE(service_->logged("a2"));
  service_->release("a1");
  EXPECT_EQ(first.get(), "block:a1");
  // Once this returns, "a2" is in the log, so the copy taken next is complete.
  second.get();
  const auto log = service_->log();
  const auto end = std::find(log.begin(), log.end(), "end:block:a1");
  const auto a2 = std::find(log.begin(), log.end(), "a2");
  // Only a2 needs this check, since a missing a2 would sit at the end of the log and pass the
  // comparison below. A missing end entry fails that comparison by itself. In a log of
  // start:block:a1, start:b, end:b, end:block:a1, a2 the positions compared are 3 and 4.
  ASSERT_NE(a2, log.end());
  EXPECT_LT(end - log.begin(), a2 - log.begin());
}

// An asynchronous service's pending future does not hold up the client's next requests.
TEST_F(RequestReplyTest, PendingServiceFutureDoesNotBlockFurtherRequests) {
  auto a = client<EchoAsync>(60000);
  auto held = a->Echo("hold:h");
  EXPECT_EQ(a->Echo("next").get(), "next");
  EXPECT_FALSE(held.is_ready());
  service_->release("h");
  EXPECT_EQ(held.get(), "held h");
}

// A service future completed after its server is gone is dropped safely.
TEST_F(RequestReplyTest, PendingServiceFutureOutlivesTheServer) {
  auto a = client<EchoAsync>(60000);
  auto held = a->Echo("hold:h");
  // The service logs this entry under the same lock that guards the held promise, so from here on
  // release("h") is sure to find it.
  ASSERT_TRUE(waitUntil([&] { return service_->logged("end:hold:h"); }));
  server_.reset();
  service_->release("h");
  std::string text;
  // The reply time of 60 s keeps a time-out from being the first failure, and the kind must be the
  // plain QuibException.
  EXPECT_EQ(failureKind(held, text), "QuibException") << text;  // connection lost
}

TEST_F(RequestReplyTest, UnregisteredServiceAnswersNoSuchInstance) {
  auto sync = client<EchoSync>(5000);
  EXPECT_EQ(sync->Echo("x1"), "x1");
  server_->unregisterService("Echo");
  EXPECT_THROW(sync->Echo("x2"), QuibException);
  // Echo logs its start before anything else, so a missing entry shows that the request never
  // entered the service.
  EXPECT_FALSE(service_->logged("start:x2"));
  server_->registerService<AsyncEcho>("Echo", service_);
  EXPECT_EQ(sync->Echo("x3"), "x3");
}

TEST_F(RequestReplyTest, UnregisterWaitsForACallInsideTheService) {
  auto a = client<EchoAsync>(60000);
  auto blocked = a->Echo("block:x");
  ASSERT_TRUE(waitUntil([&] { return service_->logged("start:block:x"); }));
  std::atomic<bool> unregistered{false};
  // unregisterService is expected to block until the tag is released, so it needs a thread other
  // than the one that releases it.
  std::thread t([&] {
    server_->unregisterService("Echo");
    unregistered = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Not an ASSERT: returning here would destroy a joinable thread, which terminates the process.
  // The release must likewise precede the join, or both sides would wait for each other.
  EXPECT_FALSE(unregistered);
  service_->release("x");
  t.join();
  EXPECT_TRUE(unregistered);
  EXPECT_EQ(blocked.get(), "block:x");
}

TEST_F(RequestReplyTest, RegistrationErrors) {
  EXPECT_THROW(server_->registerService<AsyncEcho>("Echo", service_), QuibException);
  // A port in use cannot be bound.
  EXPECT_THROW(quib_->createServer(network::uri(rrUri(port_)), rr::qos::QoS::DEFAULT, {}), QuibException);
}

TEST_F(RequestReplyTest, RunReturnsWhenTheServerIsClosed) {
  EXPECT_FALSE(server_->run(std::chrono::milliseconds(50)));
  std::thread closer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server_->close();
  });
  // Without a time limit run() holds this thread until the server is closed, hence the closing
  // from a second thread.
  server_->run();
  closer.join();
  EXPECT_TRUE(server_->isClosed());
}

TEST_F(RequestReplyTest, CallsFromSeveralThreads) {
  auto sync = client<EchoSync>(20000);
  std::vector<std::thread> threads;
  std::atomic<int> good{0};
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Texts such as "2-17" are unique over all 200 calls, so a reply handed to the wrong
        // thread of the shared client is not counted as good.
        const std::string text = std::to_string(t) + "-" + std::to_string(i);
        if (sync->Echo(text) == text) ++good;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(good, 200);
}

TEST(PluginLoading, MissingLibraryOrEntryPointNamesIt) {
  auto quib = ruxQuib();
  const network::uri uri(rrUri(1, "/x/y"));
  try {
    quib->getClient<Homeless>(uri, {}, {});
    FAIL();
  } catch (const QuibException& e) {
    EXPECT_NE(std::string(e.what()).find("libquib-icd-quibmissing-rux.so"), std::string::npos) << e.what();
  }
  try {
    quib->getClient<Unbound>(uri, {}, {});
    FAIL();
  } catch (const QuibException& e) {
    EXPECT_NE(std::string(e.what()).find("generated_rux_Client_quibtest_Unbound"), std::string::npos) << e.what();
  }
}

TEST(LoadQuib, SchemeSelectsTheMiddleware) {
  EXPECT_EQ(tavo::quib::loadQuibForUri("rux.ps://127.0.0.1:1/t", {}),
            tavo::quib::loadQuibForUri("rux.rr://127.0.0.1:1", {}));
  EXPECT_THROW(tavo::quib::loadQuibForUri("http://127.0.0.1:1", {}), QuibException);
  // A malformed URI surfaces as the URI library's own exception, unlike an unknown scheme.
  EXPECT_THROW(tavo::quib::loadQuibForUri("rux.rr://bad host", {}), network::uri_syntax_error);
}

TEST(ReplyTimeQoS, MillisecondsIn64Bits) {
  const std::int32_t seconds = 86400 * 30;  // 30 days would overflow 32-bit milliseconds
  // The cast comes before the multiplication: 2592000 s fits 32 bits, but 2592000000 ms exceeds
  // 2147483647.
  const rr::qos::QoSList qos{rr::qos::ReplyTime(std::int64_t(seconds) * 1000)};
  EXPECT_EQ(tavo::quib::util::getReplyTimeQoS(qos), 2592000000LL);
  EXPECT_EQ(tavo::quib::util::getReplyTimeQoS(rr::qos::QoS::DEFAULT), 2147483647LL);
}

}  // namespace
}  // namespace quibtest
