#ifndef QUIB_RR_CLIENT_RR_ENTITY_H
#define QUIB_RR_CLIENT_RR_ENTITY_H

#include <quib/Future.h>
#include <quib/rr/ListenerRegistration.h>

#include <memory>

namespace tavo {
namespace quib {

class Quib;

namespace rr {

// Client operations that every client form adds to its interface (virtual base).
class ClientRrEntity {
 public:
  virtual ~ClientRrEntity() = default;
  // The middleware object that made the client.
  virtual std::shared_ptr<Quib> getQuib() = 0;
  // Closes the connection (once; later calls do nothing). Calls after close fail with
  // QuibException. The destructor closes.
  virtual void close() = 0;
  // Ready once the client is connected (at once when it already is).
  virtual future<void> asyncConnect() = 0;
  // The listener gets each later change of the connection (never the state at registration).
  virtual ListenerRegistration registerConnectionListener(ConnectionListener listener) = 0;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
