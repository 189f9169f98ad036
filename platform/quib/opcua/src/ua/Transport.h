#ifndef QUIB_OPCUA_UA_TRANSPORT_H
#define QUIB_OPCUA_UA_TRANSPORT_H

#include <quib/opcua/ua/Types.h>

#include "Protocol.h"
#include "UaError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

using Bytes = std::vector<std::uint8_t>;

// The five values of HEL and ACK (0 = no limit for the last two).
struct TransportLimits {
  std::uint32_t protocolVersion = PROTOCOL_VERSION;
  std::uint32_t receiveBufferSize = 65536;
  std::uint32_t sendBufferSize = 65536;
  std::uint32_t maxMessageSize = 64u << 20;
  std::uint32_t maxChunkCount = 4096;
};

struct ChunkHeader {
  MessageType type = MessageType::Message;
  ChunkType chunkType = ChunkType::Final;
  std::uint32_t size = 0;  // including the header
};

// Parses the 8-byte header; throws UaError BadTcpMessageTypeInvalid for an unknown message or
// chunk type, BadTcpMessageTooLarge for a size smaller than the header or larger than
// `maxChunkSize`.
ChunkHeader parseChunkHeader(const std::uint8_t* bytes, std::uint32_t maxChunkSize);
void appendChunkHeader(Bytes& out, MessageType type, ChunkType chunkType, std::uint32_t size);

// HEL with the client's limits; throws UaError BadTcpEndpointUrlInvalid for a URL over 4096 bytes.
Bytes helloChunk(const TransportLimits& own, const std::string& endpointUrl);
// The server's limits from an ACK body; UaError BadTcpInternalError when they cannot work with
// `own`.
TransportLimits parseAcknowledge(const Bytes& body, const TransportLimits& own);
// ACK chunk (used by the tests' scripted server).
Bytes acknowledgeChunk(const TransportLimits& limits);

struct TransportFailure {
  StatusCode status = 0;
  std::string reason;
};
// ERR or abort body: Error StatusCode, Reason String.
TransportFailure parseFailure(const Bytes& body);
Bytes failureBody(const TransportFailure& failure);

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
