// Chunking of the UA-TCP transport with the channel headers of policy None: messages cut by
// the writer, read back by the reader (header checks) and put together by the reassembler.
#include "HexBytes.h"
#include "ua/Reassembler.h"
#include "ua/SecureChannel.h"

#include <quib/QuibException.h>

#include <gtest/gtest.h>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t CHUNK = 8192;
constexpr std::size_t MSG_OVERHEAD = 8 + 4 + 4 + 8;  // header, channel, token, sequence + request id
constexpr std::size_t BODY_PER_CHUNK = CHUNK - MSG_OVERHEAD;

Bytes pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) {
    b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  return b;
}

struct Channel {
  ChannelWriter writer;
  ChannelReader reader;
  Reassembler reassembler{1u << 20, 64};
  Channel() {
    writer.setChannel(5, 9);
    reader.setChannelId(5);
    reader.setTokens(9, std::nullopt);
  }
  std::vector<ReceivedMessage> deliver(const std::vector<Bytes>& chunks) {
    std::vector<ReceivedMessage> out;
    for (const Bytes& c : chunks) {
      const ChunkHeader header = parseChunkHeader(c.data(), CHUNK);
      EXPECT_EQ(header.size, c.size());
      auto m = reassembler.add(reader.parse(header, c));
      if (m) {
        out.push_back(*m);
      }
    }
    return out;
  }
};

TEST(UaTransport, MessagesAreCutIntoChunksAndPutTogether) {
  const SendLimits limits{CHUNK, 0, 10, 0};
  struct Case {
    std::size_t bodySize;
    std::size_t chunks;
  };
  for (const Case& c : std::vector<Case>{{0, 1},
                                         {1, 1},
                                         {BODY_PER_CHUNK, 1},
                                         {BODY_PER_CHUNK + 1, 2},
                                         {3 * BODY_PER_CHUNK, 3},
                                         {3 * BODY_PER_CHUNK + 1, 4},
                                         {10 * BODY_PER_CHUNK, 10}}) {
    SCOPED_TRACE(c.bodySize);
    Channel channel;
    const Bytes body = pattern(c.bodySize);
    const auto chunks = channel.writer.frame("MSG", 77, body, limits);
    ASSERT_EQ(chunks.size(), c.chunks);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      EXPECT_LE(chunks[i].size(), CHUNK);
      EXPECT_EQ(chunks[i][3], i + 1 == chunks.size() ? 'F' : 'C');
    }
    const auto messages = channel.deliver(chunks);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].requestId, 77u);
    EXPECT_EQ(*messages[0].body, body);
  }
}

TEST(UaTransport, MessagesBeyondTheLimitsAreRefusedBeforeTheirFirstByte) {
  struct Case {
    SendLimits limits;
    std::size_t bodySize;
  };
  for (const Case& c : std::vector<Case>{
           {{CHUNK, 0, 10, 0}, 10 * BODY_PER_CHUNK + 1}, {{CHUNK, 1000, 0, 0}, 1001}, {{CHUNK, 0, 0, 500}, 501}}) {
    Channel channel;
    try {
      channel.writer.frame("MSG", 1, pattern(c.bodySize), c.limits);
      ADD_FAILURE() << "framed " << c.bodySize;
    } catch (const QuibException& e) {
      EXPECT_STREQ(e.what(), "BadRequestTooLarge");
    }
    // No sequence number was used: the next message follows without a gap.
    EXPECT_EQ(channel.deliver(channel.writer.frame("MSG", 2, pattern(3), c.limits)).size(), 1u);
  }
}

TEST(UaTransport, OpenChunkCarriesTheAsymmetricHeaderOfPolicyNone) {
  ChannelWriter writer;
  const auto chunks = writer.frame("OPN", 1, {0xAA}, SendLimits{});
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(test::hexText(chunks[0]),
            "4F 50 4E 46 50 00 00 00 "  // OPN F, size 80
            "00 00 00 00 "              // channel 0
            "2F 00 00 00 68 74 74 70 3A 2F 2F 6F 70 63 66 6F 75 6E 64 61 74 69 6F 6E 2E 6F 72 67 2F 55 41 2F 53 "
            "65 63 75 72 69 74 79 50 6F 6C 69 63 79 23 4E 6F 6E 65 "
            "FF FF FF FF FF FF FF FF "  // no certificate, no thumbprint
            "01 00 00 00 01 00 00 00 AA");
}

TEST(UaTransport, InterleavedAbortedAndOversizedResponses) {
  Channel channel;
  channel.reassembler = Reassembler(3 * BODY_PER_CHUNK, 64);
  const SendLimits limits{CHUNK, 0, 0, 0};
  const Bytes a = pattern(2 * BODY_PER_CHUNK + 5), b = pattern(BODY_PER_CHUNK + 9);
  const auto chunksA = channel.writer.frame("MSG", 1, a, limits);
  const auto chunksB = channel.writer.frame("MSG", 2, b, limits);
  // Interleave: A0 B0 A1 B1 A2 (sequence numbers re-assigned in sending order).
  ChannelWriter resequenced;
  resequenced.setChannel(5, 9);
  auto resend = [&](std::uint32_t id, const Bytes& chunk) {
    Bytes part(chunk.begin() + MSG_OVERHEAD, chunk.end());
    auto framed = resequenced.frame("MSG", id, part, limits);
    framed[0][3] = chunk[3];
    return framed[0];
  };
  const auto delivered = channel.deliver({resend(1, chunksA[0]), resend(2, chunksB[0]), resend(1, chunksA[1]),
                                          resend(2, chunksB[1]), resend(1, chunksA[2])});
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[0].requestId, 2u);
  EXPECT_EQ(*delivered[0].body, b);
  EXPECT_EQ(*delivered[1].body, a);

  // Abort mid-message: the request fails with the abort's status and reason.
  const Bytes firstOfThree = resend(3, chunksA[0]);
  auto abortChunk = resequenced.frame("MSG", 3, failureBody({0x80AB0000, "stop"}), limits)[0];
  abortChunk[3] = 'A';
  const auto aborted = channel.deliver({firstOfThree, abortChunk});
  ASSERT_EQ(aborted.size(), 1u);
  ASSERT_TRUE(aborted[0].failure);
  EXPECT_EQ(aborted[0].failure->status, 0x80AB0000u);
  EXPECT_EQ(aborted[0].failure->reason, "stop");

  // Oversize: fails once, its further chunks are dropped, the next message arrives.
  const auto big = channel.writer.frame("MSG", 4, pattern(4 * BODY_PER_CHUNK), limits);
  std::vector<Bytes> stream;
  for (const Bytes& c : big) {
    stream.push_back(resend(4, c));
  }
  stream.push_back(resend(5, channel.writer.frame("MSG", 5, pattern(10), limits)[0]));
  const auto afterBig = channel.deliver(stream);
  ASSERT_EQ(afterBig.size(), 2u);
  ASSERT_TRUE(afterBig[0].failure);
  EXPECT_EQ(afterBig[0].failure->status, status::BadResponseTooLarge);
  EXPECT_EQ(afterBig[1].requestId, 5u);
  EXPECT_EQ(afterBig[1].body->size(), 10u);
}

TEST(UaTransport, FramingErrorsDropTheStream) {
  const SendLimits limits{CHUNK, 0, 0, 0};
  auto expectFramingError = [](const std::function<void()>& action, const std::string& reason) {
    try {
      action();
      ADD_FAILURE() << "accepted: " << reason;
    } catch (const FramingError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  };
  expectFramingError([] { parseChunkHeader(test::hexBytes("58 58 58 46 10 00 00 00").data(), CHUNK); },
                     "unknown message type");
  expectFramingError([] { parseChunkHeader(test::hexBytes("4D 53 47 46 07 00 00 00").data(), CHUNK); }, "chunk size 7");
  expectFramingError([] { parseChunkHeader(test::hexBytes("4D 53 47 46 01 20 00 00").data(), CHUNK); },
                     "chunk size 8193");
  {
    Channel channel;
    auto chunks = channel.writer.frame("MSG", 1, pattern(1), limits);
    channel.writer.frame("MSG", 2, pattern(1), limits);  // never delivered: a gap
    channel.deliver(chunks);
    const auto third = channel.writer.frame("MSG", 3, pattern(1), limits);
    expectFramingError([&] { channel.deliver(third); }, "sequence number 3 after 1");
  }
  {
    Channel channel;
    channel.writer.setTokenId(10);
    expectFramingError([&] { channel.deliver(channel.writer.frame("MSG", 1, pattern(1), limits)); },
                       "unknown security token 10");
    channel.reader.setTokens(11, 10);  // the previous token is still accepted
    channel.reader.reset();
    channel.reader.setChannelId(5);
    channel.reader.setTokens(11, 10);
    EXPECT_EQ(channel.deliver(channel.writer.frame("MSG", 2, pattern(1), limits)).size(), 1u);
  }
  {
    Channel channel;
    channel.writer.setChannel(6, 9);
    expectFramingError([&] { channel.deliver(channel.writer.frame("MSG", 1, pattern(1), limits)); },
                       "another secure channel");
  }
  {
    Channel channel;
    std::vector<Bytes> open;
    for (std::uint32_t id = 1; id <= 17; ++id) {
      open.push_back(channel.writer.frame("MSG", id, pattern(1), limits)[0]);
      open.back()[3] = 'C';
    }
    expectFramingError([&] { channel.deliver(open); }, "more than 16 messages");
  }
  EXPECT_EQ(nextSequenceNumber(LAST_SEQUENCE_BEFORE_WRAP), 1u);
  EXPECT_EQ(nextSequenceNumber(LAST_SEQUENCE_BEFORE_WRAP - 1), LAST_SEQUENCE_BEFORE_WRAP);
}

}  // namespace
}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
