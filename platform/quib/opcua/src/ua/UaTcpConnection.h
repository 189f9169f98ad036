#ifndef QUIB_OPCUA_UA_UA_TCP_CONNECTION_H
#define QUIB_OPCUA_UA_UA_TCP_CONNECTION_H

#include "TcpSocket.h"
#include "Transport.h"

#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// A whole chunk as read, its header included.
struct RawChunk {
  ChunkHeader header;
  Bytes bytes;
};

// A UA-TCP connection over a connected socket: the HEL/ACK exchange, then whole chunks of at
// most the client's ReceiveBufferSize. One thread reads while another writes.
class UaTcpConnection {
 public:
  UaTcpConnection(TcpSocket socket, const TransportLimits& own);

  const TransportLimits& own() const { return own_; }

  // Sends HEL for the endpoint.
  void hello(const std::string& endpointUrl);
  // Reads the server's answer to HEL: its limits from ACK; throws UaError with the status of an
  // ERR, or for anything else.
  TransportLimits acknowledgement();
  // Reads the next chunk; throws UaError BadConnectionClosed at the end of the stream, the
  // status and reason of an ERR, and what parseChunkHeader finds.
  RawChunk read();
  // Writes chunks in order; throws UaError BadCommunicationError when the peer is gone.
  void write(const std::vector<Bytes>& chunks);
  // Ends both directions: a blocked reader returns.
  void shutdown() { socket_.shutdown(); }

 private:
  TcpSocket socket_;
  const TransportLimits own_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
