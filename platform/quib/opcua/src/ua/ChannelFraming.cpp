/*
 * Wraps message bodies into numbered chunks for sending, and unwraps and checks chunks that
 * arrive. Writer and reader hold separate channel ids and sequence counters, so both must be told
 * the channel id once it is known. Until then the writer sends id 0 and the reader accepts only
 * OpenChannel chunks. The reader returns one payload per chunk and leaves joining them to its
 * caller.
 */
#include "ChannelFraming.h"

#include "Decoder.h"
#include "Encoder.h"

#include <algorithm>
#include <cstring>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

constexpr std::size_t CHANNEL_ID_SIZE = 4;
constexpr std::size_t SEQUENCE_HEADER_SIZE = 8;  // sequence number, request id

// Must equal the bytes frame writes for this header, since the chunk size is announced from it.
// Each string costs a 4-byte length, and a null one nothing more.
std::size_t securityHeaderSize(bool asymmetric) {
  // Policy URI, no certificate, no thumbprint; or the token id.
  return asymmetric ? 4 + std::strlen(SECURITY_POLICY_NONE) + 4 + 4 : 4;
}

}  // namespace

std::uint32_t nextSequenceNumber(std::uint32_t current) {
  return current >= LAST_SEQUENCE_BEFORE_WRAP ? 1 : current + 1;
}

void ChannelWriter::reset(std::uint32_t firstSequenceNumber) {
  channelId_ = 0;
  tokenId_ = 0;
  nextSequence_ = firstSequenceNumber;
}

std::vector<Bytes> ChannelWriter::frame(MessageType type, std::uint32_t requestId, const Bytes& body,
                                        const SendLimits& limits) {
  const bool asymmetric = type == MessageType::OpenChannel;
  const std::size_t overhead =
      CHUNK_HEADER_SIZE + CHANNEL_ID_SIZE + securityHeaderSize(asymmetric) + SEQUENCE_HEADER_SIZE;
  // Zero when the headers alone fill the chunk; the comparison also keeps the unsigned subtraction
  // from wrapping.
  const std::size_t capacity = limits.chunkSize > overhead ? limits.chunkSize - overhead : 0;
  // Rounds up, and gives an empty body one chunk. With capacity 100, 250 bytes need (250 + 99) /
  // 100 = 3 chunks.
  const std::size_t chunks = capacity == 0 ? 0 : std::max<std::size_t>(1, (body.size() + capacity - 1) / capacity);
  // Checked before the loop so that a refused message leaves nextSequence_ untouched. The size
  // limits count the body without headers.
  if (chunks == 0 || (limits.maxChunkCount != 0 && chunks > limits.maxChunkCount) ||
      (limits.maxMessageSize != 0 && body.size() > limits.maxMessageSize) ||
      (limits.maxRequestMessageSize != 0 && body.size() > limits.maxRequestMessageSize)) {
    throw UaError(status::BadRequestTooLarge);
  }
  std::vector<Bytes> out(chunks);
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::size_t begin = i * capacity;
    const std::size_t length = std::min(capacity, body.size() - begin);
    Bytes& chunk = out[i];
    chunk.reserve(overhead + length);
    appendChunkHeader(chunk, type, i + 1 == chunks ? ChunkType::Final : ChunkType::Intermediate,
                      static_cast<std::uint32_t>(overhead + length));
    Encoder e(chunk);
    e.u32(channelId_);
    if (asymmetric) {
      e.string(std::string(SECURITY_POLICY_NONE));
      e.string(String{});
      e.string(String{});
    } else {
      e.u32(tokenId_);
    }
    e.u32(nextSequence_);
    // Advances per chunk, while the request id stays the same across the message.
    nextSequence_ = nextSequenceNumber(nextSequence_);
    e.u32(requestId);
    e.raw(body.data() + begin, length);
  }
  return out;
}

// Forgetting the last number lets the next chunk start at any sequence number.
void ChannelReader::reset() {
  channelId_.reset();
  lastSequence_.reset();
}

ReceivedChunk ChannelReader::parse(const ChunkHeader& header, const Bytes& chunk) {
  auto bytes = std::make_shared<const Bytes>(chunk);
  Decoder d(bytes);
  ReceivedChunk received;
  received.type = header.type;
  received.chunkType = header.chunkType;
  try {
    d.skip(CHUNK_HEADER_SIZE);
    const std::uint32_t channel = d.u32();
    if (header.type == MessageType::OpenChannel) {
      const std::optional<std::string> policy = d.string();
      d.string();  // sender certificate
      d.string();  // receiver thumbprint
      // A null policy also compares unequal and is rejected.
      if (policy != std::string(SECURITY_POLICY_NONE)) {
        throw UaError(status::BadSecurityPolicyRejected, "security policy other than None");
      }
      if (channelId_ && channel != *channelId_) {
        throw UaError(status::BadSecureChannelIdInvalid, "message of another secure channel");
      }
    } else {
      if (!channelId_ || channel != *channelId_) {
        throw UaError(status::BadSecureChannelIdInvalid, "message of another secure channel");
      }
      received.tokenId = d.u32();
    }
    const std::uint32_t sequence = d.u32();
    if (lastSequence_) {
      // After 5 only 6 is accepted. From the wrap threshold on, any number below
      // SEQUENCE_WRAP_LIMIT is accepted as well, so the peer need not restart at exactly 1.
      const bool follows = sequence == *lastSequence_ + 1 ||
                           (*lastSequence_ >= LAST_SEQUENCE_BEFORE_WRAP && sequence < SEQUENCE_WRAP_LIMIT);
      if (!follows) {
        throw UaError(status::BadSequenceNumberInvalid,
                      "sequence number " + std::to_string(sequence) + " after " + std::to_string(*lastSequence_));
      }
    }
    lastSequence_ = sequence;
    received.requestId = d.u32();
  } catch (const UaError& e) {
    // Only running out of bytes is reworded; the channel, policy and sequence errors thrown above
    // keep their own status.
    if (e.status() != status::BadDecodingError) {
      throw;
    }
    throw UaError(status::BadDecodingError, "chunk smaller than its headers: " + e.detail());
  }
  received.payload.assign(chunk.begin() + static_cast<std::ptrdiff_t>(d.offset()), chunk.end());
  return received;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
