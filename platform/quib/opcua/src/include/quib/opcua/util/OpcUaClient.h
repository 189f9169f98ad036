#ifndef QUIB_OPCUA_UTIL_OPCUA_CLIENT_H
#define QUIB_OPCUA_UTIL_OPCUA_CLIENT_H

#include <quib/Future.h>
#include <quib/opcua/ua/ClientServices.h>
#include <quib/opcua/ua/Types.h>
#include <quib/rr/ListenerRegistration.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

using SteadyDeadline = std::chrono::steady_clock::time_point;

// Timings and limits of a connection (the defaults are the production values; tests shorten them).
struct OpcUaClientSettings {
  std::chrono::milliseconds connectTimeout{2000};
  std::chrono::milliseconds stepTimeout{5000};  // each handshake step
  std::uint32_t requestedLifetimeMs = 600000;
  double requestedSessionTimeoutMs = 60000;
  std::chrono::milliseconds keepAliveMaxIdle{5000};
  std::chrono::milliseconds keepAliveAnswer{5000};
  std::chrono::milliseconds firstBackoff{100};
  std::chrono::milliseconds maxBackoff{2000};
  std::chrono::milliseconds closeSessionWait{500};
  std::uint32_t receiveBufferSize = 65536;
  std::uint32_t maxMessageSize = 64u << 20;
  std::uint32_t maxChunkCount = 4096;
};

// One OPC UA connection to an endpoint "opc.tcp://host:port[/path]": socket, secure channel
// (policy None, renewed at 75 % of its lifetime), anonymous session with keep-alive, pending
// requests with reply timers, and reconnection with backoff. It starts connecting at once.
//
// Requests encode their body on the caller's thread; they are sent once the session is active,
// or fail with TimeoutException "BadTimeout: not connected to <endpoint> within <n> ms" at
// their submit deadline. While the server refuses the session for our security or identity
// (BadSecurityModeRejected, BadIdentityTokenInvalid, ... as the last attempt found), requests
// and asyncConnect fail at once with RefusedException naming it; the attempts go on, and a
// session the server accepts ends the refusal. With replyTimeMs > 0 a sent request fails at
// reply time + 200 ms with TimeoutException "BadTimeout: no response within <n> ms". A lost
// connection fails what was sent with QuibException "BadConnectionClosed: connection to
// <endpoint> lost". A ServiceFault fails its request with RefusedException, the status name;
// so does the server's abort of its answer, and an answer over the client's maxChunkCount or
// maxMessageSize as soon as it crosses it ("BadResponseTooLarge: response over the client's
// limit of <n> chunks" or "... bytes"; the rest of that answer is dropped, the connection
// stays). Session faults fail it with QuibException and take the lost-connection path.
// Futures complete on the connection's completion thread; connection callbacks run on its
// notifier thread. Thread-safe.
class SubscriptionSet;

class OpcUaClient : public std::enable_shared_from_this<OpcUaClient> {
 public:
  using Completion =
      std::function<void(std::shared_ptr<const std::vector<std::uint8_t>> response, boost::exception_ptr error)>;

  static std::shared_ptr<OpcUaClient> create(const std::string& endpointUrl, OpcUaClientSettings settings = {});
  ~OpcUaClient();
  OpcUaClient(const OpcUaClient&) = delete;
  OpcUaClient& operator=(const OpcUaClient&) = delete;

  const std::string& endpoint() const;

  future<opcua::ua::CallResponse> callMethodsAsync(const opcua::ua::CallMethodRequest* requests, std::size_t count,
                                                   SteadyDeadline submitDeadline, std::int64_t replyTimeMs);
  future<opcua::ua::WriteResponse> writeAsync(const opcua::ua::WriteValue* values, std::size_t count,
                                              SteadyDeadline submitDeadline, std::int64_t replyTimeMs);
  future<opcua::ua::ReadResponse> readAsync(const opcua::ua::ReadValueId* nodes, std::size_t count,
                                            SteadyDeadline submitDeadline, std::int64_t replyTimeMs);

  // A request of any service: `body` is its encoding after the RequestHeader; the completion
  // gets the whole response message (type id + body), already checked for ServiceFault.
  void submit(std::uint32_t requestTypeId, std::vector<std::uint8_t> body, SteadyDeadline submitDeadline,
              std::int64_t replyTimeMs, Completion completion);

  // Ready once the session is active (at once when it is); fails while the server refuses it.
  future<void> asyncConnect();
  // Called with true on each activation and false on each loss after the registration.
  rr::ListenerRegistration addConnectionCallback(std::function<void(bool)> callback);
  // Runs after each (re)activation on the connection thread, before the callbacks
  // (subscriptions are rebuilt here).
  void addSessionHook(std::function<void()> hook);
  bool isConnected() const;
  // The subscriptions of this connection and their Publish loop (made on first use).
  std::shared_ptr<SubscriptionSet> subscriptionSet();
  // Closes the session and the channel, fails what is left with "BadConnectionClosed:
  // connection closed" and stops the threads. Idempotent.
  void close();

  class Impl;

 private:
  explicit OpcUaClient(std::shared_ptr<Impl> impl);
  std::shared_ptr<Impl> impl_;
  std::mutex subscriptionsMutex_;
  std::shared_ptr<SubscriptionSet> subscriptions_;
};

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
