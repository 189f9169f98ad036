/*
 * Exchanges whole UA-TCP chunks over a socket it owns. A caller sends hello, takes the
 * acknowledgement, and from then on reads and writes chunks; both the acknowledgement and later
 * messages come through read, which turns error messages and the end of the stream into UaError.
 */
#include "UaTcpConnection.h"

#include "UaError.h"

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

UaTcpConnection::UaTcpConnection(TcpSocket socket, const TransportLimits& own)
    : socket_(std::move(socket)), own_(own) {}

void UaTcpConnection::hello(const std::string& endpointUrl) { write({helloChunk(own_, endpointUrl)}); }

TransportLimits UaTcpConnection::acknowledgement() {
  const RawChunk chunk = read();
  if (chunk.header.type != MessageType::Acknowledge) {
    throw UaError(status::BadTcpMessageTypeInvalid,
                  std::string(messageTypeCode(chunk.header.type)) + " message before the acknowledgement");
  }
  // parseAcknowledge counts its offsets from the body, so the header is cut off first.
  return parseAcknowledge(Bytes(chunk.bytes.begin() + CHUNK_HEADER_SIZE, chunk.bytes.end()), own_);
}

RawChunk UaTcpConnection::read() {
  RawChunk chunk;
  chunk.bytes.resize(CHUNK_HEADER_SIZE);
  if (!socket_.readExactly(chunk.bytes.data(), CHUNK_HEADER_SIZE)) {
    throw UaError(status::BadConnectionClosed, "end of stream");
  }
  // The size is checked before the buffer grows to it, so a peer's claim cannot make us allocate
  // more than our receive buffer size.
  chunk.header = parseChunkHeader(chunk.bytes.data(), own_.receiveBufferSize);
  // Growing keeps the eight header bytes in front; a size of 8 leaves zero body bytes to read.
  chunk.bytes.resize(chunk.header.size);
  if (!socket_.readExactly(chunk.bytes.data() + CHUNK_HEADER_SIZE, chunk.header.size - CHUNK_HEADER_SIZE)) {
    throw UaError(status::BadConnectionClosed, "end of stream");
  }
  if (chunk.header.type == MessageType::Error) {
    const TransportFailure failure = parseFailure(Bytes(chunk.bytes.begin() + CHUNK_HEADER_SIZE, chunk.bytes.end()));
    throw UaError(failure.status, failure.reason);
  }
  return chunk;
}

void UaTcpConnection::write(const std::vector<Bytes>& chunks) {
  for (const Bytes& c : chunks) {
    socket_.writeAll(c.data(), c.size());
  }
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
