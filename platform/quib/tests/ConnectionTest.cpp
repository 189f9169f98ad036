// Connection monitoring: listener changes on loss and return, loss of a frozen peer by
// heartbeats, time-outs while disconnected, no stale requests after a restart, prompt exit.
#include "TestSupport.h"

#include <vyx/testsupport/ChildProcess.h>

#include <gtest/gtest.h>

#include <csignal>

namespace quibtest {
namespace {

using tavo::quib::TimeoutException;
namespace rr = tavo::quib::rr;

// Records the connection listener's calls.
class ListenerLog {
 public:
  // The returned function captures this log, so the log must outlive the registration; the tests
  // declare it first. The mutex covers calls made on another thread than the test's.
  rr::ConnectionListener listener() {
    return [this](bool up) {
      std::lock_guard<std::mutex> lock(mutex_);
      states_.push_back(up);
    };
  }
  std::vector<bool> states() {
    std::lock_guard<std::mutex> lock(mutex_);
    return states_;
  }
  // Looks at one snapshot, so length and last state belong together. `count` must be at least 1,
  // which keeps back() off an empty list. States {false, true} satisfy (2, true); {false, true,
  // false} keep it waiting.
  bool waitFor(std::size_t count, bool last) {
    return waitUntil([&] {
      auto s = states();
      return s.size() >= count && s.back() == last;
    });
  }

 private:
  std::mutex mutex_;
  std::vector<bool> states_;
};

class ConnectionTest : public ::testing::Test {
 protected:
  // Starts no server: some tests need the port unserved at first or served by a child process.
  void SetUp() override {
    port_ = vyx::test::FreePort();
    quib_ = ruxQuib();
    service_ = std::make_shared<ScriptedEcho>();
  }
  // Serves the same port and the same service object each time, so a client finds the new server
  // by itself and service_->log() spans restarts. A failed assertion leaves only this function,
  // not the calling test.
  void startServer() {
    // The port of a server just closed may take a moment to be free again.
    ASSERT_TRUE(waitUntil([&] {
      try {
        server_ = quib_->createServer(network::uri(rrUri(port_, "/svc")), rr::qos::QoS::DEFAULT, {});
        return true;
      } catch (const tavo::quib::QuibException&) {
        return false;
      }
    }));
    server_->registerService<AsyncEcho>("Echo", service_);
  }
  std::unique_ptr<EchoSync> client(std::int64_t replyTimeMs) {
    return quib_->getClient<EchoSync>(network::uri(rrUri(port_, "/svc/Echo")), {rr::qos::ReplyTime(replyTimeMs)}, {});
  }

  int port_ = 0;
  std::shared_ptr<tavo::quib::Quib> quib_;
  std::shared_ptr<ScriptedEcho> service_;
  // Declared last and so destroyed first, while the service and the Quib still exist.
  std::unique_ptr<rr::Server> server_;
};

TEST_F(ConnectionTest, ListenerSeesLossAndReturn) {
  startServer();
  auto c = client(5000);
  // The connection must be up before the listener is registered, or its first report would be the
  // connect instead of the loss.
  ASSERT_EQ(c->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  ListenerLog log;
  auto registration = c->registerConnectionListener(log.listener());
  // Gives a call wrongly made at registration time to show up.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(log.states().empty());  // nothing at registration

  server_.reset();
  ASSERT_TRUE(log.waitFor(1, false));
  startServer();
  ASSERT_TRUE(log.waitFor(2, true));
  EXPECT_EQ(c->Echo("back"), "back");

  registration.unregister();
  server_.reset();
  // Time for the loss to be reported to a listener that is still registered; the count has to stay
  // at the two earlier states.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(log.states().size(), 2u);
}

TEST_F(ConnectionTest, TimedOutRequestIsNotExecutedAfterRestart) {
  startServer();
  // A short reply time, as one call below has to run into it.
  auto c = client(300);
  ASSERT_EQ(c->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  ListenerLog log;
  auto registration = c->registerConnectionListener(log.listener());
  server_.reset();
  // Sent before the loss is noticed: "connection lost"; after that: waits and times out.
  EXPECT_THROW(c->Record("stale"), tavo::quib::QuibException);
  ASSERT_TRUE(log.waitFor(1, false));
  EXPECT_THROW(c->Record("stale"), TimeoutException);
  startServer();
  ASSERT_TRUE(log.waitFor(2, true));
  c->Record("fresh");
  // A stale request that was still queued somewhere would arrive in this pause and add a second
  // entry to the log.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(service_->log(), std::vector<std::string>{"fresh"});
}

TEST_F(ConnectionTest, CallBeforeTheServerExistsWaitsWithinItsReplyTime) {
  // The reply time has to cover the 300 ms without a server and the connecting after it.
  auto c = client(20000);
  std::thread starter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    startServer();
  });
  std::string answer;
  bool taken_before_registration = false;
  // Catches everything so that the join below is reached; destroying a joinable thread would
  // terminate the process.
  try {
    answer = c->Echo("early");
  } catch (const std::exception& e) {
    // A request taken between the server's start and its service's registration (a slow
    // machine) is refused so: it waited for the server all the same.
    taken_before_registration = std::string(e.what()).find("no service at /svc/Echo") != std::string::npos;
    if (!taken_before_registration) ADD_FAILURE() << "the early call failed: " << e.what();
  }
  // After the join the service is registered, so the second attempt cannot meet the same refusal.
  starter.join();
  if (taken_before_registration) answer = c->Echo("early");
  EXPECT_EQ(answer, "early");
}

TEST_F(ConnectionTest, FrozenPeerIsDetectedByHeartbeats) {
  // A process of its own, since SIGSTOP would halt the test too. The kernel keeps the TCP
  // connection of a stopped process open, so only missing heartbeats reveal the loss.
  vyx::test::ChildProcess peer(vyx::test::ChildProcess::OutputDir() + "/quib-test-peer",
                               {"serve", std::to_string(port_)});
  ASSERT_TRUE(peer.waitForOutput("ready"));
  auto c = client(5000);
  ASSERT_EQ(c->asyncConnect().wait_for(boost::chrono::seconds(20)), boost::future_status::ready);
  EXPECT_EQ(c->Echo("alive"), "alive");
  ListenerLog log;
  auto registration = c->registerConnectionListener(log.listener());
  peer.signal(SIGSTOP);
  // The result is kept and asserted after SIGCONT, so that a failure does not leave the child
  // stopped.
  const bool lost = log.waitFor(1, false);
  peer.signal(SIGCONT);
  ASSERT_TRUE(lost);
  ASSERT_TRUE(log.waitFor(2, true));
  EXPECT_EQ(c->Echo("again"), "again");
}

// Needs a child because the end of a whole process is tested: it must exit with 0 within ten
// seconds.
TEST(ProcessExit, ServerThreadDoesNotHoldUpTheExit) {
  vyx::test::ChildProcess peer(vyx::test::ChildProcess::OutputDir() + "/quib-test-peer",
                               {"serve-and-return", std::to_string(vyx::test::FreePort())});
  EXPECT_EQ(peer.wait(std::chrono::seconds(10)), 0) << peer.errors();
}

}  // namespace
}  // namespace quibtest
