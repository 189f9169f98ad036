// The UA-TCP layer: messages cut into chunks with the channel headers of policy None, read back
// (header checks) and put together by the reassembler within its bounds; the connection's
// HEL/ACK exchange and its failures.
#include "HexBytes.h"
#include "ua/ChannelFraming.h"
#include "ua/Encoder.h"
#include "ua/Reassembler.h"
#include "ua/UaTcpConnection.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t CHUNK = 8192;
constexpr std::size_t MSG_OVERHEAD = 8 + 4 + 4 + 8;  // header, channel, token, sequence + request id
// 8192 - 24 = 8168 body bytes fit into one chunk; the chunk counts and byte limits in the tests
// below are built on this number.
constexpr std::size_t BODY_PER_CHUNK = CHUNK - MSG_OVERHEAD;

// The bytes run 3, 10, 17 and so on modulo 256 and repeat after 256 steps. As 8168 is not a
// multiple of 256, neighbouring full chunks start at different values, so swapped or repeated
// chunks show up when bodies are compared.
Bytes pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) {
    b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  return b;
}

// A loopback of one secure channel: what the writer frames for channel 5 and token 9, the reader
// checks and the reassembler joins. The reader remembers the last sequence number between
// deliver() calls, so chunks must be delivered in the order they were framed, without gaps.
struct Channel {
  ChannelWriter writer;
  ChannelReader reader;
  Reassembler reassembler{1u << 20, 64};
  Channel() {
    writer.setChannel(5, 9);
    reader.setChannelId(5);
  }
  // Feeds the chunks one by one and returns the messages that were completed or failed on the way,
  // in that order. The awaited flag holds for each chunk of the call. A framing error leaves as
  // UaError, and messages gathered before it are lost to the caller.
  std::vector<ReceivedMessage> deliver(const std::vector<Bytes>& chunks, bool awaited = true) {
    std::vector<ReceivedMessage> out;
    for (const Bytes& c : chunks) {
      const ChunkHeader header = parseChunkHeader(c.data(), CHUNK);
      EXPECT_EQ(header.size, c.size());
      auto m = reassembler.add(reader.parse(header, c), awaited);
      if (m) {
        out.push_back(*m);
      }
    }
    return out;
  }
};

TEST(UaTransport, MessagesAreCutIntoChunksAndPutTogether) {
  // A zero in these limits means no limit; here just the chunk size and the count of 10 chunks
  // apply.
  const SendLimits limits{CHUNK, 0, 10, 0};
  struct Case {
    std::size_t bodySize;
    std::size_t chunks;
  };
  // The sizes sit on both sides of each boundary: 8168 bytes fill one chunk and 8169 need two,
  // 24504 fill three and 24505 need four. An empty body still takes one chunk, and 81680 bytes use
  // up the ten that are allowed.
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
    const auto chunks = channel.writer.frame(MessageType::Message, 77, body, limits);
    ASSERT_EQ(chunks.size(), c.chunks);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      EXPECT_LE(chunks[i].size(), CHUNK);
      EXPECT_EQ(chunks[i][3], i + 1 == chunks.size() ? 'F' : 'C');  // final, intermediate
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
  // Each body is one byte over a different limit: 81681 bytes would need an eleventh chunk, 1001
  // bytes exceed 1000, and 501 exceed 500. The 3-byte message sent afterwards fits all three.
  for (const Case& c : std::vector<Case>{
           {{CHUNK, 0, 10, 0}, 10 * BODY_PER_CHUNK + 1}, {{CHUNK, 1000, 0, 0}, 1001}, {{CHUNK, 0, 0, 500}, 501}}) {
    Channel channel;
    try {
      channel.writer.frame(MessageType::Message, 1, pattern(c.bodySize), c.limits);
      ADD_FAILURE() << "framed " << c.bodySize;
    } catch (const UaError& e) {
      EXPECT_EQ(e.status(), status::BadRequestTooLarge);
    }
    // No sequence number was used: the next message follows without a gap.
    EXPECT_EQ(channel.deliver(channel.writer.frame(MessageType::Message, 2, pattern(3), c.limits)).size(), 1u);
  }
}

// The writer has no channel set, hence channel 0. The size adds up as 12 bytes of header and
// channel, 4 + 47 for the policy URI, 4 + 4 for the two null byte strings (length -1), 8 for
// sequence number and request id, and 1 of body: 80, or 0x50.
TEST(UaTransport, OpenChunkCarriesTheAsymmetricHeaderOfPolicyNone) {
  ChannelWriter writer;
  const auto chunks = writer.frame(MessageType::OpenChannel, 1, {0xAA}, SendLimits{});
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
  // Body a is cut into three chunks and b into two, so b can finish while a is still incomplete.
  const Bytes a = pattern(2 * BODY_PER_CHUNK + 5), b = pattern(BODY_PER_CHUNK + 9);
  const auto chunksA = channel.writer.frame(MessageType::Message, 1, a, limits);
  const auto chunksB = channel.writer.frame(MessageType::Message, 2, b, limits);
  // Interleave: A0 B0 A1 B1 A2 (sequence numbers re-assigned in sending order).
  ChannelWriter resequenced;
  resequenced.setChannel(5, 9);
  // Strips the 24 header bytes and frames the part again under the next sequence number, since the
  // reader refuses gaps. A part that fits one chunk is framed as final, so the original chunk type
  // in byte 3 has to be put back.
  auto resend = [&](std::uint32_t id, const Bytes& chunk) {
    Bytes part(chunk.begin() + MSG_OVERHEAD, chunk.end());
    auto framed = resequenced.frame(MessageType::Message, id, part, limits);
    framed[0][3] = chunk[3];
    return framed[0];
  };
  // Elements of a braced list are evaluated from left to right, so the sequence numbers are given
  // out in the order of delivery. Function arguments would not guarantee that.
  const auto delivered = channel.deliver({resend(1, chunksA[0]), resend(2, chunksB[0]), resend(1, chunksA[1]),
                                          resend(2, chunksB[1]), resend(1, chunksA[2])});
  ASSERT_EQ(delivered.size(), 2u);
  // Request 2 comes first because its final chunk is the fourth delivered, ahead of the last chunk
  // of request 1.
  EXPECT_EQ(delivered[0].requestId, 2u);
  EXPECT_EQ(*delivered[0].body, b);
  EXPECT_EQ(*delivered[1].body, a);

  // Abort mid-message: the request fails with the abort's status and reason.
  const Bytes firstOfThree = resend(3, chunksA[0]);
  // An abort carries an encoded status and reason in place of message data; the writer frames it
  // as an ordinary final chunk, and type 'A' is written over that afterwards.
  auto abortChunk = resequenced.frame(MessageType::Message, 3, failureBody({0x80AB0000, "stop"}), limits)[0];
  abortChunk[3] = 'A';
  const auto aborted = channel.deliver({firstOfThree, abortChunk});
  ASSERT_EQ(aborted.size(), 1u);
  ASSERT_TRUE(aborted[0].failure);
  EXPECT_EQ(aborted[0].failure->status, 0x80AB0000u);
  EXPECT_EQ(aborted[0].failure->reason, "stop");

  // Oversize: fails once, its further chunks are dropped, the next message arrives.
  const auto big = channel.writer.frame(MessageType::Message, 4, pattern(4 * BODY_PER_CHUNK), limits);
  std::vector<Bytes> stream;
  for (const Bytes& c : big) {
    stream.push_back(resend(4, c));
  }
  stream.push_back(resend(5, channel.writer.frame(MessageType::Message, 5, pattern(10), limits)[0]));
  const auto afterBig = channel.deliver(stream);
  ASSERT_EQ(afterBig.size(), 2u);
  ASSERT_TRUE(afterBig[0].failure);
  EXPECT_EQ(afterBig[0].failure->status, status::BadResponseTooLarge);
  EXPECT_EQ(afterBig[1].requestId, 5u);
  EXPECT_EQ(afterBig[1].body->size(), 10u);
}

// As the connection drives it: a request waits until its message (or failure) is delivered.
// An answer over either limit fails its request once, naming the limit; the rest of it is
// discarded as that answer's (not as a chunk of an unknown request) up to its final chunk, and
// the next answer arrives.
TEST(UaTransport, ResponseOverTheLimitsFailsItsRequestNamingTheLimit) {
  const SendLimits limits{CHUNK, 0, 0, 0};
  // Tracing the cases: with 3 chunks allowed, the fourth of five crosses the limit and one is
  // left. With 16336 bytes allowed, the third of five crosses and two are left. A body of 16337
  // bytes crosses with the single byte in its last chunk, and 101 bytes cross a limit of 100 at
  // once, so nothing is left.
  struct Case {
    const char* name;
    std::uint32_t maxMessageSize;
    std::uint32_t maxChunkCount;
    std::size_t bodySize;
    std::string reason;
    std::size_t discarded;  // its chunks after the one that crossed the limit
  };
  const std::string overBytes = "response over the client's limit of " + std::to_string(2 * BODY_PER_CHUNK) + " bytes";
  const Case cases[] = {
      {"more chunks", 1u << 20, 3, 5 * BODY_PER_CHUNK, "response over the client's limit of 3 chunks", 1},
      {"more bytes", 2 * BODY_PER_CHUNK, 64, 5 * BODY_PER_CHUNK, overBytes, 2},
      {"more bytes in its last chunk", 2 * BODY_PER_CHUNK, 64, 2 * BODY_PER_CHUNK + 1, overBytes, 0},
      {"more bytes in a single chunk", 100, 64, 101, "response over the client's limit of 100 bytes", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Channel channel;
    channel.reassembler = Reassembler(c.maxMessageSize, c.maxChunkCount);
    // Plays the connection's table of pending requests; an id leaves it when its message or
    // failure is delivered.
    std::set<std::uint32_t> awaiting{4, 5};
    std::vector<ReceivedMessage> delivered;
    std::size_t discardedAfterFailure = 0;
    auto stream = channel.writer.frame(MessageType::Message, 4, pattern(c.bodySize), limits);
    const auto next = channel.writer.frame(MessageType::Message, 5, pattern(10), limits);
    stream.insert(stream.end(), next.begin(), next.end());
    for (const Bytes& chunk : stream) {
      ReceivedChunk received = channel.reader.parse(parseChunkHeader(chunk.data(), CHUNK), chunk);
      // Copied out first, because the chunk is moved into the reassembler below while its id is
      // still needed.
      const std::uint32_t id = received.requestId;
      // The request has already failed, so this is a leftover chunk. The reassembler must
      // recognise the id as one it is discarding, which is what tells it from a chunk of an
      // unknown request.
      if (awaiting.count(id) == 0) {
        EXPECT_TRUE(channel.reassembler.discards(id));
        ++discardedAfterFailure;
      }
      if (auto m = channel.reassembler.add(std::move(received), awaiting.count(id) != 0)) {
        awaiting.erase(m->requestId);
        delivered.push_back(*m);
      }
    }
    ASSERT_EQ(delivered.size(), 2u);
    ASSERT_TRUE(delivered[0].failure);
    EXPECT_EQ(delivered[0].requestId, 4u);
    EXPECT_EQ(delivered[0].failure->status, status::BadResponseTooLarge);
    EXPECT_EQ(delivered[0].failure->reason, c.reason);
    EXPECT_EQ(delivered[1].requestId, 5u);
    EXPECT_EQ(*delivered[1].body, pattern(10));
    EXPECT_EQ(discardedAfterFailure, c.discarded);
    // The final chunk ends the discarding, so the id is forgotten again. Where the crossing chunk
    // was itself the final one, there is nothing to remember.
    EXPECT_FALSE(channel.reassembler.discards(4));
    EXPECT_EQ(channel.reassembler.heldBytes(), 0u);
  }
}

TEST(UaTransport, FramingErrorsDropTheStream) {
  const SendLimits limits{CHUNK, 0, 0, 0};
  // Runs the action and expects a UaError whose text contains the reason; matching a part of the
  // text leaves room for the status name and other details around it.
  auto expectFramingError = [](const std::function<void()>& action, const std::string& reason) {
    try {
      action();
      ADD_FAILURE() << "accepted: " << reason;
    } catch (const UaError& e) {
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  };
  expectFramingError([] { parseChunkHeader(test::hexBytes("58 58 58 46 10 00 00 00").data(), CHUNK); },
                     "unknown message type");
  // A size of 7 is smaller than the 8-byte chunk header itself.
  expectFramingError([] { parseChunkHeader(test::hexBytes("4D 53 47 46 07 00 00 00").data(), CHUNK); }, "chunk size 7");
  // The size is little-endian: 01 20 00 00 is 0x2001 = 8193, one byte more than the buffer of
  // 8192.
  expectFramingError([] { parseChunkHeader(test::hexBytes("4D 53 47 46 01 20 00 00").data(), CHUNK); },
                     "chunk size 8193");
  {
    Channel channel;
    auto chunks = channel.writer.frame(MessageType::Message, 1, pattern(1), limits);
    channel.writer.frame(MessageType::Message, 2, pattern(1), limits);  // never delivered: a gap
    channel.deliver(chunks);
    const auto third = channel.writer.frame(MessageType::Message, 3, pattern(1), limits);
    expectFramingError([&] { channel.deliver(third); }, "sequence number 3 after 1");
  }
  {
    Channel channel;
    // The writer moves to channel 6 while the reader still expects 5.
    channel.writer.setChannel(6, 9);
    expectFramingError([&] { channel.deliver(channel.writer.frame(MessageType::Message, 1, pattern(1), limits)); },
                       "another secure channel");
  }
  {
    Channel channel;
    std::vector<Bytes> open;
    // Marking each chunk as intermediate keeps its response open. Sixteen open responses are
    // accepted, and the seventeenth id makes the reader's side give up.
    for (std::uint32_t id = 1; id <= 17; ++id) {
      open.push_back(channel.writer.frame(MessageType::Message, id, pattern(1), limits)[0]);
      open.back()[3] = 'C';
    }
    expectFramingError([&] { channel.deliver(open); }, "more than 16 partial responses");
  }
  // The last value before the wrap is still used, and the number after it is 1, not 0.
  EXPECT_EQ(nextSequenceNumber(LAST_SEQUENCE_BEFORE_WRAP), 1u);
  EXPECT_EQ(nextSequenceNumber(LAST_SEQUENCE_BEFORE_WRAP - 1), LAST_SEQUENCE_BEFORE_WRAP);
}

TEST(UaTransport, ReassemblyHoldsABoundedAmount) {
  const SendLimits limits{CHUNK, 0, 0, 0};
  // Makes a chunk whose message stays open. Only the first chunk is kept, so the size must not
  // exceed BODY_PER_CHUNK; the held bytes count the body without its 24 bytes of headers.
  auto intermediate = [&](Channel& channel, std::uint32_t id, std::size_t size) {
    auto chunk = channel.writer.frame(MessageType::Message, id, pattern(size), limits)[0];
    chunk[3] = static_cast<std::uint8_t>(ChunkType::Intermediate);
    return chunk;
  };
  {
    // Chunks of requests not awaited are dropped at once, with what was held for them.
    Channel channel;
    EXPECT_TRUE(channel.deliver({intermediate(channel, 7, 1000)}).empty());
    EXPECT_EQ(channel.reassembler.heldBytes(), 1000u);
    EXPECT_TRUE(channel.deliver({intermediate(channel, 7, 1000)}, false).empty());  // given up
    EXPECT_EQ(channel.reassembler.heldBytes(), 0u);
    // 100 chunks of 8000 bytes under 100 ids would break the bound on open responses if they were
    // kept; as they are not awaited, none is.
    for (std::uint32_t id = 100; id < 200; ++id) {
      EXPECT_TRUE(channel.deliver({intermediate(channel, id, 8000)}, false).empty());
    }
    EXPECT_EQ(channel.reassembler.heldBytes(), 0u);
    // Dropped chunks still pass through the reader and advance its sequence number, so the next
    // message follows without a gap.
    EXPECT_EQ(channel.deliver(channel.writer.frame(MessageType::Message, 8, pattern(5), limits)).size(), 1u);
  }
  {
    // Partial responses are bounded in all: past the bound the stream is given up.
    Channel channel;
    // Two bounds apply: 20000 bytes for one message and 12000 for the partial responses together.
    // Twice 6000 reaches the second exactly and is accepted; one more byte from a third request
    // throws, although each message is far below its own bound.
    channel.reassembler = Reassembler(20000, 64, Reassembler::DEFAULT_MAX_OPEN, 12000);
    channel.deliver({intermediate(channel, 1, 6000), intermediate(channel, 2, 6000)});
    EXPECT_EQ(channel.reassembler.heldBytes(), 12000u);
    try {
      channel.deliver({intermediate(channel, 3, 1)});
      ADD_FAILURE() << "held";
    } catch (const UaError& e) {
      EXPECT_EQ(e.status(), status::BadTcpMessageTooLarge);
    }
  }
  {
    // A whole message releases what it held.
    Channel channel;
    const auto chunks = channel.writer.frame(MessageType::Message, 4, pattern(3 * BODY_PER_CHUNK), limits);
    channel.deliver({chunks[0], chunks[1]});
    EXPECT_EQ(channel.reassembler.heldBytes(), 2 * BODY_PER_CHUNK);
    EXPECT_EQ(channel.deliver({chunks[2]}).size(), 1u);
    EXPECT_EQ(channel.reassembler.heldBytes(), 0u);
  }
}

// A UA-TCP connection of the client over one end of a socket pair; the test plays the server.
struct SocketPair {
  int server = -1;
  std::unique_ptr<UaTcpConnection> client;
  SocketPair() {
    int fds[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    server = fds[1];
    TransportLimits own;
    own.receiveBufferSize = CHUNK;
    own.sendBufferSize = CHUNK;
    client = std::make_unique<UaTcpConnection>(TcpSocket(fds[0]), own);
  }
  // Closes the server's end only; the other descriptor was handed to the client's TcpSocket.
  ~SocketPair() { ::close(server); }
  // Client and server share one thread, so a test must send before it lets the client read. The
  // messages are small enough for the socket buffer to take them in a single write.
  void send(const Bytes& bytes) const { ASSERT_EQ(::write(server, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
};

TEST(UaTransport, ConnectionExchangesHelloAndAcknowledgeThenReadsChunks) {
  SocketPair pair;
  pair.client->hello("opc.tcp://127.0.0.1:4840");
  // 8 bytes of header, five 32-bit numbers, a 4-byte length and the 24 characters of the endpoint:
  // 56 bytes, which is the 0x38 in the header.
  Bytes hello(8 + 20 + 4 + 24);
  ASSERT_EQ(::read(pair.server, hello.data(), hello.size()), ssize_t(hello.size()));
  EXPECT_EQ(test::hexText(Bytes(hello.begin(), hello.begin() + 8)), "48 45 4C 46 38 00 00 00");  // HEL F, 56 bytes
  pair.send(acknowledgeChunk(TransportLimits{0, 65536, 8192, 16u << 20, 256}));
  const TransportLimits server = pair.client->acknowledgement();
  EXPECT_EQ(server.receiveBufferSize, 65536u);
  EXPECT_EQ(server.maxChunkCount, 256u);

  ChannelWriter writer;
  writer.setChannel(5, 9);
  const Bytes chunk = writer.frame(MessageType::Message, 1, pattern(100), SendLimits{})[0];
  pair.send(chunk);
  const RawChunk read = pair.client->read();
  EXPECT_EQ(read.header.type, MessageType::Message);
  // read() hands over the chunk with its header bytes, in the form that ChannelReader::parse()
  // takes.
  EXPECT_EQ(read.bytes, chunk);
}

TEST(UaTransport, ConnectionFailuresCarryTheirStatus) {
  struct Case {
    std::string name;
    Bytes sent;  // then the server's end closes
    StatusCode status;
    std::string detail;
  };
  Bytes error;
  // The length is unknown until the body is appended, so the header starts with size 0 and the
  // field at offset 4 is patched afterwards.
  appendChunkHeader(error, MessageType::Error, ChunkType::Final, 0);
  const Bytes body = failureBody({status::BadTcpServerTooBusy, "try later"});
  error.insert(error.end(), body.begin(), body.end());
  Encoder(error).patchU32(4, static_cast<std::uint32_t>(error.size()));
  // The two cases with a bad header send just those 8 bytes: a client that went on to read a body
  // would report the end of the stream instead. The last case announces 16 bytes and sends 9.
  const std::vector<Case> cases = {
      {"ERR", error, status::BadTcpServerTooBusy, "BadTcpServerTooBusy: try later"},
      {"chunk over the receive buffer", test::hexBytes("4D 53 47 46 01 20 00 00"), status::BadTcpMessageTooLarge,
       "chunk size 8193"},
      {"unknown message type", test::hexBytes("58 58 58 46 10 00 00 00"), status::BadTcpMessageTypeInvalid,
       "unknown message type"},
      {"end of stream within a chunk", test::hexBytes("4D 53 47 46 10 00 00 00 01"), status::BadConnectionClosed,
       "end of stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SocketPair pair;
    // Bytes written before the shutdown are still delivered, followed by the end of the stream.
    // Without that end, the read of the incomplete chunk would block.
    pair.send(c.sent);
    ::shutdown(pair.server, SHUT_WR);
    try {
      pair.client->read();
      ADD_FAILURE() << "read";
    } catch (const UaError& e) {
      EXPECT_EQ(e.status(), c.status);
      EXPECT_NE(std::string(e.what()).find(c.detail), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
