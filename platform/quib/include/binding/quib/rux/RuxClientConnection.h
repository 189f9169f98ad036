#ifndef QUIB_RUX_RUX_CLIENT_CONNECTION_H
#define QUIB_RUX_RUX_CLIENT_CONNECTION_H

#include <network/uri.hpp>
#include <quib/Future.h>
#include <quib/rr/ListenerRegistration.h>
#include <quib/rr/qos/QoS.h>
#include <quib/rux/RuxSettings.h>

#include <zmq.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavo {
namespace quib {

class RuxQuib;

namespace rr {

// The connection of one rux client to "<server URI>/<service>": a DEALER socket (connects in
// the background, reconnects by itself) served by the middleware's I/O reactor. Request completions,
// connection listeners and asyncConnect's promises run on the middleware's completion pool
// (listeners and promises in order, on a strand), never on the reactor's thread, so a completion may
// call the same client again.
//
// - Loss detection: ZeroMQ socket monitor (handshake done / disconnected) and ZMTP heartbeats
//   (RuxSettings::rrHeartbeatIvlMs; time-out 3 intervals).
// - A request is only ever handed to a connected socket; while disconnected it waits in the
//   client, at most until its reply time has passed. A request whose reply time has passed
//   is dropped and fails with TimeoutException "timeout" (never sent later); a reply that
//   comes after that is ignored. Requests in flight when the connection is lost fail with
//   QuibException "connection lost". The reply time left travels in the request header, and
//   the server drops a request whose time is up before it is executed (except with a reply
//   time of 0: that caller does not wait for the reply, but wants the request executed).
// - Reply time: util::getReplyTimeQoS(qos); without one, RuxSettings::rrCallTimeoutSec x 1000
//   (when not negative), else 2147483647 ms. It saturates (util::Deadline): beyond 100 days there is no limit.
// Thread-safe.
class RuxClientConnection {
 public:
  struct Outcome {
    zmq::message_t payload;      // the reply's payload frame (when error is empty)
    boost::exception_ptr error;  // TimeoutException / QuibException
  };
  using Completion = std::function<void(Outcome& outcome)>;

  RuxClientConnection(std::shared_ptr<RuxQuib> quib, const network::uri& uri, std::uint32_t typeHash,
                      const qos::QoSList& qos, const RuxSettings& settings);
  ~RuxClientConnection();  // closes
  RuxClientConnection(const RuxClientConnection&) = delete;
  RuxClientConnection& operator=(const RuxClientConnection&) = delete;

  // Sends the request payload; `completion` runs exactly once on the completion pool with the
  // reply or the failure. After close() it runs at once on the calling thread with
  // QuibException "client closed".
  void send(zmq::message_t&& payload, const std::string& traceContext, Completion completion);

  future<void> asyncConnect();
  ListenerRegistration addConnectionListener(ConnectionListener listener);
  bool isConnected() const;
  // From now on completions run on the reactor's thread, one thread hop less per call: only for a
  // client whose futures nobody attaches continuations to (the synchronous client's delegate).
  void completeOnIoThread();
  std::int64_t getReplyTimeMs() const;
  std::shared_ptr<RuxQuib> getQuib() const;
  // Fails pending requests and closes the socket on the reactor's thread; returns once that is
  // done, unless called on that thread. Idempotent.
  void close();

  class Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
