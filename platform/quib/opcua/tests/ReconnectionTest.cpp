// How the connection gets (back) to a session against the scripted server: submit deadlines
// during a slow handshake, backoff after losses, and the reasons of failed attempts in the log.
#include "PeerNodes.h"
#include "QuibLogLines.h"
#include "ScriptedUaServer.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/OpcUaClient.h>

#include <vyx/testsupport/WaitUntil.h>

#include <gtest/gtest.h>

#include <atomic>

namespace tavo {
namespace quib {
namespace opcua {
namespace {

using namespace std::chrono_literals;
using test::ScriptedUaServer;
using util::OpcUaClient;

TEST(OpcUaReconnection, SubmitDeadlineHoldsDuringASlowHandshake) {
  ScriptedUaServer server;
  std::atomic<bool> release{false};
  // The script runs on the server's only thread, so the whole handshake stands still here. The 10
  // s limit lets that thread go on even if release is never set.
  server.script(ua::CreateSessionRequest::ENCODING_ID, [&](const ScriptedUaServer::Request&) {
    server.waitFor([&] { return release.load(); }, 10000ms);
    return std::vector<std::uint8_t>{};  // never answered
  });
  auto client = OpcUaClient::create(server.endpoint());
  // HEL and OPN are not recorded as requests and a request is recorded before its script runs, so
  // the first entry means that CreateSession has arrived.
  ASSERT_TRUE(server.waitFor([&] { return !server.requests().empty(); }, 5000ms));  // in the handshake
  const auto start = std::chrono::steady_clock::now();
  auto read = test::readServerTime(*client, 300ms);
  // 3 s is far less than the 10 s for which the handshake can be held, so a ready future comes
  // from the 300 ms deadline.
  EXPECT_EQ(read.wait_for(boost::chrono::seconds(3)), boost::future_status::ready);
  // Frees the server's thread, which the server's destructor joins.
  release = true;
  try {
    read.get();
    ADD_FAILURE() << "read";
  } catch (const TimeoutException& e) {
    EXPECT_NE(std::string(e.what()).find("BadTimeout: not connected to " + server.endpoint()), std::string::npos);
  }
  // The read must also use up its time, not fail at once for want of a session.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

TEST(OpcUaReconnection, ConnectionsLostAtOnceAreRetriedWithBackoff) {
  ScriptedUaServer server;
  server.closeAfterActivation = true;
  auto client = OpcUaClient::create(server.endpoint());
  // Four connections give the three gaps checked below.
  ASSERT_TRUE(server.waitFor([&] { return server.connections() >= 4; }, 10000ms));
  const auto times = server.connectionTimes();
  // 100 ms, then doubling (less a little for the clocks of two threads).
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The lower bounds are 90, 180 and 360 ms for pauses of 100, 200 and 400 ms. There is no upper
    // bound, as a busy machine may stretch a pause.
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(times[i] - times[i - 1]).count(), 90 << (i - 1));
  }
}

TEST(OpcUaReconnection, EachNewReasonOfAFailedAttemptIsLoggedOnce) {
  test::QuibLogLines log;
  ScriptedUaServer server;
  // Atomic, as the server's thread reads it while the test changes it.
  std::atomic<std::uint32_t> refusal{ua::status::BadTooManySessions};
  server.script(ua::CreateSessionRequest::ENCODING_ID, [&](const ScriptedUaServer::Request& r) {
    return ScriptedUaServer::serviceFault(r.header.requestHandle, refusal);
  });
  util::OpcUaClientSettings settings;
  // Keeps the pauses from doubling, so that several attempts fit into each 5 s wait.
  settings.maxBackoff = 100ms;
  auto client = OpcUaClient::create(server.endpoint(), settings);
  auto attempts = [&] { return server.requests().size(); };
  ASSERT_TRUE(server.waitFor([&] { return attempts() >= 3; }, 5000ms));
  refusal = ua::status::BadTcpServerTooBusy;
  // Read after the change, so each later request gets the new status. When the third of them
  // arrives, at least two attempts have failed for the new reason, and a repeated log line would
  // show.
  const std::size_t before = attempts();
  ASSERT_TRUE(server.waitFor([&] { return attempts() >= before + 3; }, 5000ms));
  EXPECT_EQ(log.count("BadTooManySessions"), 1) << log.dump();
  EXPECT_EQ(log.count("BadTcpServerTooBusy"), 1) << log.dump();
  EXPECT_NE(log.dump().find("OPC UA connection to " + server.endpoint() + " failed: BadTooManySessions"),
            std::string::npos)
      << log.dump();
}

}  // namespace
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
