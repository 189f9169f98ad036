#include "Transport.h"

#include "Decoder.h"
#include "Encoder.h"

#include <cstring>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

std::uint32_t readU32(const std::uint8_t* at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

std::vector<std::uint8_t> limitsChunk(const char* type, const TransportLimits& limits, const std::string* url) {
  std::vector<std::uint8_t> out;
  appendChunkHeader(out, type, 'F', 0);
  Encoder e(out);
  e.u32(limits.protocolVersion);
  e.u32(limits.receiveBufferSize);
  e.u32(limits.sendBufferSize);
  e.u32(limits.maxMessageSize);
  e.u32(limits.maxChunkCount);
  if (url != nullptr) {
    e.string(*url);
  }
  e.patchU32(4, static_cast<std::uint32_t>(out.size()));
  return out;
}

}  // namespace

ChunkHeader parseChunkHeader(const std::uint8_t* bytes, std::uint32_t maxChunkSize) {
  ChunkHeader header;
  header.type.assign(reinterpret_cast<const char*>(bytes), 3);
  header.chunkType = static_cast<char>(bytes[3]);
  header.size = readU32(bytes + 4);
  static const char* const known[] = {"HEL", "ACK", "ERR", "OPN", "MSG", "CLO"};
  bool typeKnown = false;
  for (const char* k : known) {
    typeKnown = typeKnown || header.type == k;
  }
  if (!typeKnown) {
    throw FramingError("unknown message type");
  }
  if (header.chunkType != 'F' && header.chunkType != 'C' && header.chunkType != 'A') {
    throw FramingError("unknown chunk type");
  }
  if (header.size < CHUNK_HEADER_SIZE || header.size > maxChunkSize) {
    throw FramingError("chunk size " + std::to_string(header.size) + " outside 8.." + std::to_string(maxChunkSize));
  }
  return header;
}

void appendChunkHeader(std::vector<std::uint8_t>& out, const char* type, char chunkType, std::uint32_t size) {
  out.insert(out.end(), type, type + 3);
  out.push_back(static_cast<std::uint8_t>(chunkType));
  Encoder(out).u32(size);
}

std::vector<std::uint8_t> helloChunk(const TransportLimits& own, const std::string& endpointUrl) {
  if (endpointUrl.size() > MAX_ENDPOINT_URL) {
    throw std::invalid_argument("endpoint URL longer than 4096 bytes");
  }
  return limitsChunk("HEL", own, &endpointUrl);
}

std::vector<std::uint8_t> acknowledgeChunk(const TransportLimits& limits) {
  return limitsChunk("ACK", limits, nullptr);
}

TransportLimits parseAcknowledge(const std::vector<std::uint8_t>& body, const TransportLimits& own) {
  if (body.size() < 20) {
    throw FramingError("acknowledge message too short");
  }
  TransportLimits server;
  server.protocolVersion = readU32(body.data());
  server.receiveBufferSize = readU32(body.data() + 4);
  server.sendBufferSize = readU32(body.data() + 8);
  server.maxMessageSize = readU32(body.data() + 12);
  server.maxChunkCount = readU32(body.data() + 16);
  if (server.receiveBufferSize < MIN_BUFFER_SIZE || server.sendBufferSize < MIN_BUFFER_SIZE) {
    throw FramingError("server buffer size below 8192");
  }
  if (server.sendBufferSize > own.receiveBufferSize) {
    throw FramingError("server send buffer size above our receive buffer size");
  }
  return server;
}

TransportFailure parseFailure(const std::vector<std::uint8_t>& body) {
  auto bytes = std::make_shared<const Bytes>(body);
  Decoder d(bytes);
  TransportFailure failure;
  try {
    failure.status = d.u32();
    failure.reason = d.string().value_or(std::string());
  } catch (const DecodeError&) {
    if (failure.status == 0) {
      failure.status = status::BadTcpMessageTypeInvalid;
    }
  }
  return failure;
}

std::vector<std::uint8_t> failureBody(const TransportFailure& failure) {
  std::vector<std::uint8_t> out;
  Encoder e(out);
  e.u32(failure.status);
  e.string(failure.reason);
  return out;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
