#ifndef QUIB_OPCUA_TESTS_SCRIPTED_UA_SERVER_H
#define QUIB_OPCUA_TESTS_SCRIPTED_UA_SERVER_H

#include "ua/Reassembler.h"
#include "ua/SecureChannel.h"
#include "ua/Services.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

// The server half of OPC UA on a loopback port, for what node-opcua cannot be made to do: HEL/
// ACK, OPN (issue and renew), CreateSession and ActivateSession with scripted content, and a
// script per service request type. One connection at a time; stopped by the destructor.
class ScriptedUaServer {
 public:
  struct Request {
    std::uint32_t typeId = 0;
    ua::RequestHeader header;
    std::uint32_t requestId = 0;                               // the chunks' request id
    std::uint32_t tokenId = 0;                                 // the chunk's security token
    std::shared_ptr<const std::vector<std::uint8_t>> message;  // type id + body
  };
  // The response message (type id + body) for a request; empty: no answer.
  using Answer = std::function<std::vector<std::uint8_t>(const Request&)>;

  ScriptedUaServer();
  ~ScriptedUaServer();

  int port() const { return port_; }
  std::string endpoint() const { return "opc.tcp://127.0.0.1:" + std::to_string(port_); }

  // Scripting (set before the client connects).
  std::uint32_t revisedLifetimeMs = 600000;
  std::vector<std::uint32_t> tokenLifetimesMs;  // of tokens 1, 2, ... (the last repeats); else the above
  bool answerRenewals = true;
  // Closes each connection once its session is active.
  bool closeAfterActivation = false;
  std::vector<ua::EndpointDescription> endpoints;                      // default: one None endpoint with "anonymous"
  std::function<std::vector<std::uint8_t>()> nextAuthenticationToken;  // encoded NodeId; default ns=0 i=1
  // Answers requests of a type (CreateSession included) by the script.
  void script(std::uint32_t requestTypeId, Answer answer);
  // Sends a MSG chunk of the given type with the channel's headers on the current connection
  // (the payload fits one chunk).
  void sendChunk(char chunkType, std::uint32_t requestId, const std::vector<std::uint8_t>& payload);
  // Answers a request that its script left unanswered, with the given security token.
  void reply(const Request& request, const std::vector<std::uint8_t>& message, std::uint32_t tokenId);
  // Skips one sequence number before the next answer.
  void skipSequenceNumber() { skipSequence_ = true; }
  // Closes the current connection.
  void dropConnection();

  // Observation.
  std::vector<Request> requests() const;  // MSG requests of the current and past connections
  std::vector<std::int32_t> openRequestTypes() const;
  std::vector<std::string> activatedPolicyIds() const;
  int connections() const { return connections_; }
  std::vector<std::chrono::steady_clock::time_point> connectionTimes() const;
  std::uint32_t newestToken() const;
  bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;

  static std::vector<std::uint8_t> serviceFault(std::uint32_t requestHandle, ua::StatusCode status);
  template <class T>
  static std::vector<std::uint8_t> message(const T& body) {
    std::vector<std::uint8_t> out;
    ua::Encoder encoder(out);
    ua::encodeMessage(encoder, body);
    return out;
  }

 private:
  void acceptLoop();
  void serve(int fd);
  // Frames and sends a message: with the newest token unless given, chunk types as framed
  // unless given.
  void send(int fd, ua::MessageType type, std::uint32_t requestId, const std::vector<std::uint8_t>& message,
            std::optional<std::uint32_t> tokenId = std::nullopt, std::optional<char> chunkType = std::nullopt);
  void answer(int fd, const ua::ReceivedChunk& chunk, const std::shared_ptr<const std::vector<std::uint8_t>>& message,
              std::uint32_t tokenId);

  int listenFd_ = -1;
  int port_ = 0;
  std::thread acceptor_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> skipSequence_{false};
  std::atomic<int> connections_{0};
  std::atomic<int> connectionFd_{-1};

  std::mutex sendMutex_;  // one chunk at a time on the socket
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::map<std::uint32_t, Answer> scripts_;
  std::vector<Request> requests_;
  std::vector<std::int32_t> openTypes_;
  std::vector<std::string> policyIds_;
  std::uint32_t tokenId_ = 0;
  std::vector<std::chrono::steady_clock::time_point> connectionTimes_;
  ua::ChannelWriter writer_;
};

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
