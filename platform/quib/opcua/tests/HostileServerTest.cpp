// The connection against a scripted server that sends what no request asked for: the client's
// memory stays bounded and the connection is closed, with a log line, when a bound is passed.
#include "PeerNodes.h"
#include "QuibLogLines.h"
#include "ScriptedUaServer.h"

#include <quib/QuibException.h>
#include <quib/opcua/util/OpcUaClient.h>

#include <vyx/testsupport/MemoryUse.h>
#include <vyx/testsupport/WaitUntil.h>

#include <gtest/gtest.h>

namespace tavo {
namespace quib {
namespace opcua {
namespace {

using namespace std::chrono_literals;
using test::ScriptedUaServer;
using util::OpcUaClient;

constexpr std::size_t CHUNK_PAYLOAD = 65536 - 24;  // a whole chunk of the client's receive buffer

TEST(OpcUaHostileServer, ChunksOfRequestsNeverSentAreDropped) {
  test::QuibLogLines log;
  ScriptedUaServer server;
  auto client = OpcUaClient::create(server.endpoint());
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
  test::readServerTime(*client).get();
  const long long before = vyx::test::HeapBytesInUse();
  // 64 MiB of intermediate chunks for 16 request ids the client never used.
  const std::vector<std::uint8_t> payload(CHUNK_PAYLOAD, 0x5A);
  for (int round = 0; round < 64; ++round) {
    for (std::uint32_t id = 1000; id < 1016; ++id) {
      server.sendChunk('C', id, payload);
    }
  }
  test::readServerTime(*client).get();  // read after every chunk sent before its answer
  EXPECT_LT(vyx::test::HeapBytesInUse() - before, 16 << 20);
  EXPECT_TRUE(client->isConnected());
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(log.count("unknown request"), 1) << log.dump();  // once per connection
}

TEST(OpcUaHostileServer, PartialResponsesBeyondTheTotalBoundCloseTheConnection) {
  test::QuibLogLines log;
  ScriptedUaServer server;
  server.script(ua::ReadRequest::ENCODING_ID, [](const ScriptedUaServer::Request&) {
    return std::vector<std::uint8_t>{};  // answered by the test below
  });
  util::OpcUaClientSettings settings;
  settings.maxMessageSize = 1 << 20;  // partial responses may hold twice that
  auto client = OpcUaClient::create(server.endpoint(), settings);
  ASSERT_EQ(client->asyncConnect().wait_for(boost::chrono::seconds(5)), boost::future_status::ready);
  std::vector<future<ua::ReadResponse>> reads;
  for (int i = 0; i < 3; ++i) {
    reads.push_back(test::readServerTime(*client));
  }
  ASSERT_TRUE(server.waitFor([&] { return server.requests().size() == 5; }, 5000ms));  // after the handshake
  const std::vector<std::uint8_t> payload(CHUNK_PAYLOAD, 0x5A);
  for (int chunk = 0; chunk < 12; ++chunk) {  // 12 x 64 KiB each: below the message bound
    for (std::size_t r = 2; r < 5; ++r) {
      server.sendChunk('C', server.requests()[r].requestId, payload);
    }
  }
  for (auto& read : reads) {
    EXPECT_THROW(read.get(), QuibException);
  }
  EXPECT_TRUE(log.waitFor("partial responses")) << log.dump();
  EXPECT_TRUE(vyx::test::WaitUntil([&] { return server.connections() == 2 && client->isConnected(); }, 10s));
}

}  // namespace
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
