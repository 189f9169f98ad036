/*
 * Builds and checks the framing bytes of UA-TCP: chunk headers, the limits that hello and
 * acknowledge messages carry, and the body of an error message. Outgoing limit chunks are written
 * with a placeholder size that is patched once the length is known. Incoming headers and limits
 * are range-checked and refused with a UaError, while a damaged error body is still turned into a
 * usable failure. The functions keep no state between calls.
 */
#include "Transport.h"

#include "Decoder.h"
#include "Encoder.h"

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

// Five 32-bit fields, 5 * 4 = 20 bytes; parseAcknowledge reads at offsets 0 to 16 and relies on
// this minimum.
constexpr std::size_t LIMITS_SIZE = 20;

// Assembles a little-endian value byte by byte, so neither the host's byte order nor alignment
// matters: 00 20 00 00 gives 8192. The caller must provide four readable bytes.
std::uint32_t readU32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// A null `url` leaves the field out, as an acknowledge needs; an empty one is still written as a
// string.
Bytes limitsChunk(MessageType type, const TransportLimits& limits, const std::string* url) {
  Bytes out;
  appendChunkHeader(out, type, ChunkType::Final, 0);
  Encoder e(out);
  e.u32(limits.protocolVersion);
  e.u32(limits.receiveBufferSize);
  e.u32(limits.sendBufferSize);
  e.u32(limits.maxMessageSize);
  e.u32(limits.maxChunkCount);
  if (url != nullptr) {
    e.string(*url);
  }
  // The size sits at offset 4, after three type bytes and the chunk type, and counts the header:
  // an acknowledge comes to 8 + 20 = 28.
  e.patchU32(4, static_cast<std::uint32_t>(out.size()));
  return out;
}

}  // namespace

// Reads eight bytes without a length check, so the caller must have them all.
ChunkHeader parseChunkHeader(const std::uint8_t* bytes, std::uint32_t maxChunkSize) {
  const std::optional<MessageType> type = messageTypeOf(bytes);
  if (!type) {
    throw UaError(status::BadTcpMessageTypeInvalid, "unknown message type");
  }
  const std::optional<ChunkType> chunkType = chunkTypeOf(bytes[3]);
  if (!chunkType) {
    throw UaError(status::BadTcpMessageTypeInvalid, "unknown chunk type");
  }
  ChunkHeader header;
  header.type = *type;
  header.chunkType = *chunkType;
  header.size = readU32(bytes + 4);
  // The lower bound keeps a later `size - CHUNK_HEADER_SIZE` from wrapping around; the upper bound
  // caps what a reader allocates.
  if (header.size < CHUNK_HEADER_SIZE || header.size > maxChunkSize) {
    throw UaError(status::BadTcpMessageTooLarge,
                  "chunk size " + std::to_string(header.size) + " outside 8.." + std::to_string(maxChunkSize));
  }
  return header;
}

void appendChunkHeader(Bytes& out, MessageType type, ChunkType chunkType, std::uint32_t size) {
  const char* code = messageTypeCode(type);
  out.insert(out.end(), code, code + 3);
  out.push_back(static_cast<std::uint8_t>(chunkType));
  Encoder(out).u32(size);
}

Bytes helloChunk(const TransportLimits& own, const std::string& endpointUrl) {
  if (endpointUrl.size() > MAX_ENDPOINT_URL) {
    throw UaError(status::BadTcpEndpointUrlInvalid, "endpoint URL longer than 4096 bytes");
  }
  return limitsChunk(MessageType::Hello, own, &endpointUrl);
}

Bytes acknowledgeChunk(const TransportLimits& limits) { return limitsChunk(MessageType::Acknowledge, limits, nullptr); }

TransportLimits parseAcknowledge(const Bytes& body, const TransportLimits& own) {
  // Only a short body is refused; bytes after the first 20 are ignored.
  if (body.size() < LIMITS_SIZE) {
    throw UaError(status::BadTcpInternalError, "acknowledge message too short");
  }
  TransportLimits server;
  server.protocolVersion = readU32(body.data());
  server.receiveBufferSize = readU32(body.data() + 4);
  server.sendBufferSize = readU32(body.data() + 8);
  server.maxMessageSize = readU32(body.data() + 12);
  server.maxChunkCount = readU32(body.data() + 16);
  if (server.receiveBufferSize < MIN_BUFFER_SIZE || server.sendBufferSize < MIN_BUFFER_SIZE) {
    throw UaError(status::BadTcpInternalError, "server buffer size below 8192");
  }
  // The server may fill chunks up to its send size, and reading rejects any chunk above our
  // receive size. With 65536 on our side, a server announcing 131072 is refused here, not in the
  // middle of a later message.
  if (server.sendBufferSize > own.receiveBufferSize) {
    throw UaError(status::BadTcpInternalError, "server send buffer size above our receive buffer size");
  }
  return server;
}

// The status is stored before the reason is decoded, so a body cut off inside the reason keeps its
// status. If not even the status could be read it is still 0 and gets a substitute, so the failure
// does not look like success.
TransportFailure parseFailure(const Bytes& body) {
  auto bytes = std::make_shared<const Bytes>(body);
  Decoder d(bytes);
  TransportFailure failure;
  try {
    failure.status = d.u32();
    failure.reason = d.string().value_or(std::string());
  } catch (const UaError&) {
    if (failure.status == 0) {
      failure.status = status::BadTcpMessageTypeInvalid;
    }
  }
  return failure;
}

Bytes failureBody(const TransportFailure& failure) {
  Bytes out;
  Encoder e(out);
  e.u32(failure.status);
  e.string(failure.reason);
  return out;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
