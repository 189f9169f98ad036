#include "SecureChannel.h"

#include "Decoder.h"
#include "Encoder.h"

#include <quib/QuibException.h>

#include <boost/throw_exception.hpp>

#include <algorithm>
#include <cstring>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

constexpr std::size_t SEQUENCE_HEADER_SIZE = 8;  // sequence number, request id

std::size_t securityHeaderSize(bool asymmetric) {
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

std::vector<std::vector<std::uint8_t>> ChannelWriter::frame(const char* type, std::uint32_t requestId,
                                                            const std::vector<std::uint8_t>& body,
                                                            const SendLimits& limits) {
  const bool asymmetric = std::strcmp(type, "OPN") == 0;
  const std::size_t overhead = CHUNK_HEADER_SIZE + 4 + securityHeaderSize(asymmetric) + SEQUENCE_HEADER_SIZE;
  const std::size_t capacity = limits.chunkSize > overhead ? limits.chunkSize - overhead : 0;
  const std::size_t chunks = capacity == 0 ? 0 : std::max<std::size_t>(1, (body.size() + capacity - 1) / capacity);
  if (chunks == 0 || (limits.maxChunkCount != 0 && chunks > limits.maxChunkCount) ||
      (limits.maxMessageSize != 0 && body.size() > limits.maxMessageSize) ||
      (limits.maxRequestMessageSize != 0 && body.size() > limits.maxRequestMessageSize)) {
    boost::throw_exception(QuibException("BadRequestTooLarge"));
  }
  std::vector<std::vector<std::uint8_t>> out(chunks);
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::size_t begin = i * capacity;
    const std::size_t length = std::min(capacity, body.size() - begin);
    std::vector<std::uint8_t>& chunk = out[i];
    chunk.reserve(overhead + length);
    appendChunkHeader(chunk, type, i + 1 == chunks ? 'F' : 'C', static_cast<std::uint32_t>(overhead + length));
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
    nextSequence_ = nextSequenceNumber(nextSequence_);
    e.u32(requestId);
    e.raw(body.data() + begin, length);
  }
  return out;
}

void ChannelReader::reset() {
  channelId_.reset();
  current_ = 0;
  previous_.reset();
  lastSequence_.reset();
}

ReceivedChunk ChannelReader::parse(const ChunkHeader& header, const std::vector<std::uint8_t>& chunk) {
  auto bytes = std::make_shared<const Bytes>(chunk);
  Decoder d(bytes);
  ReceivedChunk received;
  received.type = header.type;
  received.chunkType = header.chunkType;
  try {
    d.skip(CHUNK_HEADER_SIZE);
    const std::uint32_t channel = d.u32();
    if (header.type == "OPN") {
      const std::optional<std::string> policy = d.string();
      d.string();  // sender certificate
      d.string();  // receiver thumbprint
      if (policy != std::string(SECURITY_POLICY_NONE)) {
        throw FramingError("security policy other than None");
      }
      if (channelId_ && channel != *channelId_) {
        throw FramingError("message of another secure channel");
      }
    } else {
      if (!channelId_ || channel != *channelId_) {
        throw FramingError("message of another secure channel");
      }
      const std::uint32_t token = d.u32();
      if (token != current_ && (!previous_ || token != *previous_)) {
        throw FramingError("unknown security token " + std::to_string(token));
      }
    }
    const std::uint32_t sequence = d.u32();
    if (lastSequence_) {
      const bool follows =
          sequence == *lastSequence_ + 1 || (*lastSequence_ >= LAST_SEQUENCE_BEFORE_WRAP && sequence < 1024);
      if (!follows) {
        throw FramingError("sequence number " + std::to_string(sequence) + " after " + std::to_string(*lastSequence_));
      }
    }
    lastSequence_ = sequence;
    received.requestId = d.u32();
  } catch (const DecodeError& e) {
    throw FramingError(std::string("chunk smaller than its headers: ") + e.what());
  }
  received.payload.assign(chunk.begin() + static_cast<std::ptrdiff_t>(d.offset()), chunk.end());
  return received;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
