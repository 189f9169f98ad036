#ifndef QUIB_OPCUA_UA_TCP_SOCKET_H
#define QUIB_OPCUA_UA_TCP_SOCKET_H

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// A connected TCP stream (TCP_NODELAY). One thread may write while another reads.
class TcpSocket {
 public:
  TcpSocket() = default;
  explicit TcpSocket(int fd);
  ~TcpSocket();
  TcpSocket(TcpSocket&& other) noexcept;
  TcpSocket& operator=(TcpSocket&& other) noexcept;
  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;

  // Connects within `timeout`, calling `waiting` (which may throw to give up) between waits of
  // at most `slice` while the connection is under way. Throws UaError BadNotConnected naming
  // the failure.
  static TcpSocket connect(const std::string& host, int port, std::chrono::milliseconds timeout,
                           const std::function<void()>& waiting = {},
                           std::chrono::milliseconds slice = std::chrono::milliseconds(50));

  bool isOpen() const { return fd_ >= 0; }
  // Throws UaError BadCommunicationError when the peer is gone.
  void writeAll(const std::uint8_t* data, std::size_t length);
  // False at end of stream or on an error.
  bool readExactly(std::uint8_t* data, std::size_t length);
  // Ends both directions; a blocked reader returns.
  void shutdown();

 private:
  int fd_ = -1;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
