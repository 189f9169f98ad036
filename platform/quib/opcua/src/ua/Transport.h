#ifndef QUIB_OPCUA_UA_TRANSPORT_H
#define QUIB_OPCUA_UA_TRANSPORT_H

#include <quib/opcua/ua/Types.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The stream cannot be read on: the connection must be dropped.
class FramingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr std::size_t CHUNK_HEADER_SIZE = 8;
constexpr std::uint32_t MIN_BUFFER_SIZE = 8192;
constexpr std::size_t MAX_ENDPOINT_URL = 4096;

// The five values of HEL and ACK (0 = no limit for the last two).
struct TransportLimits {
  std::uint32_t protocolVersion = 0;
  std::uint32_t receiveBufferSize = 65536;
  std::uint32_t sendBufferSize = 65536;
  std::uint32_t maxMessageSize = 64u << 20;
  std::uint32_t maxChunkCount = 4096;
};

struct ChunkHeader {
  std::string type;  // HEL, ACK, ERR, OPN, MSG, CLO
  char chunkType = 'F';
  std::uint32_t size = 0;  // including the header
};

// Parses the 8-byte header; throws FramingError for an unknown type or chunk byte, a size
// smaller than the header or larger than `maxChunkSize`.
ChunkHeader parseChunkHeader(const std::uint8_t* bytes, std::uint32_t maxChunkSize);
void appendChunkHeader(std::vector<std::uint8_t>& out, const char* type, char chunkType, std::uint32_t size);

std::vector<std::uint8_t> helloChunk(const TransportLimits& own, const std::string& endpointUrl);
// The server's limits from an ACK body; FramingError when they cannot work with `own`.
TransportLimits parseAcknowledge(const std::vector<std::uint8_t>& body, const TransportLimits& own);
// ACK chunk (used by the tests' scripted server).
std::vector<std::uint8_t> acknowledgeChunk(const TransportLimits& limits);

struct TransportFailure {
  StatusCode status = 0;
  std::string reason;
};
// ERR or abort body: Error StatusCode, Reason String.
TransportFailure parseFailure(const std::vector<std::uint8_t>& body);
std::vector<std::uint8_t> failureBody(const TransportFailure& failure);

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
