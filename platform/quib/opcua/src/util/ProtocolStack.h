#ifndef QUIB_OPCUA_UTIL_PROTOCOL_STACK_H
#define QUIB_OPCUA_UTIL_PROTOCOL_STACK_H

#include <quib/opcua/util/OpcUaClient.h>

#include "ua/Reassembler.h"
#include "ua/SecureChannel.h"
#include "ua/Session.h"
#include "ua/UaTcpConnection.h"
#include "util/RequestTable.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavo {
namespace quib {
namespace util {

// The protocol's layers for one connection: UA-TCP (with bounded reassembly), the secure
// channel and the session. Sends requests through them and reads on a thread of its own,
// handing each answer to its request's entry in the request table; chunks of requests that do
// not wait are dropped (logged once). Made anew for each connection; the destructor closes the
// socket and ends the reading thread. Requests are sent from one thread.
class ProtocolStack {
 public:
  using SharedBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

  // What the reading thread reports.
  struct Events {
    std::function<void()> changed;                        // acknowledged, or the channel opened
    std::function<void(const opcua::ua::UaError&)> lost;  // the connection cannot go on
    // An answer (or the failure of its request); internal requests are completed right here.
    std::function<void(RequestTable::Pending&, SharedBytes, boost::exception_ptr)> deliver;
  };

  // Starts reading at once: the first chunk must acknowledge hello().
  ProtocolStack(const std::string& endpoint, const OpcUaClientSettings& settings, opcua::ua::TcpSocket socket,
                RequestTable& requests, Events events);
  ~ProtocolStack();
  ProtocolStack(const ProtocolStack&) = delete;
  ProtocolStack& operator=(const ProtocolStack&) = delete;

  opcua::ua::SecureChannel& channel() { return channel_; }
  opcua::ua::Session& session() { return session_; }

  void hello();
  bool acknowledged() const;
  // OPN to issue or renew the token; its answer opens the channel, a failure loses the
  // connection. A renewal not answered before the token expires loses it too.
  void openChannel(opcua::ua::SecurityTokenRequestType type);
  // A request of the session: type id and RequestHeader (TimeoutHint from `replyTimeMs`) before
  // `body`; entered in the request table before its first byte goes out. Throws UaError
  // BadRequestTooLarge (nothing sent), or when the connection is gone.
  void send(std::uint32_t typeId, const std::vector<std::uint8_t>& body, RequestTable::Pending pending,
            std::int64_t replyTimeMs);
  void closeChannel();
  // Closes the socket and ends the reading thread (the destructor does it too).
  void stop();

 private:
  void read();
  void dispatch(const opcua::ua::ReceivedMessage& message);

  const std::string endpoint_;
  RequestTable& requests_;
  const Events events_;
  opcua::ua::UaTcpConnection transport_;
  opcua::ua::SecureChannel channel_;
  opcua::ua::Session session_;        // the sending thread only
  opcua::ua::SendLimits sendLimits_;  // set before the reading thread reports the acknowledgement
  mutable std::mutex mutex_;
  bool acknowledged_ = false;
  std::thread reader_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
