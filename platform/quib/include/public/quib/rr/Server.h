#ifndef QUIB_RR_SERVER_H
#define QUIB_RR_SERVER_H

#include <quib/QuibTypeTraits.h>
#include <quib/rr/RrEntity.h>

#include <chrono>
#include <memory>
#include <string>

namespace tavo {
namespace quib {
namespace rr {

// A request/reply server at one URI. It binds at creation (a bind error throws QuibException)
// and serves requests on framework threads from then on: requests of one client one at a
// time in arrival order, different clients in parallel. A service is reached by clients at
// "<server URI>/<service name>".
class Server {
 public:
  virtual ~Server() = default;  // closes

  // Registers a service under a name; T is the interface form that `service` implements
  // (e.g. DataBrokerRegistration, AsyncRemoteControlRegistration), whose QuibTypeTraits
  // name the binding. The server shares ownership of `service` until it is unregistered
  // (pass a shared_ptr with a no-op deleter for a service owned elsewhere).
  // Throws QuibException for a taken name or a missing binding.
  template <class T>
  void registerService(const std::string& serviceName, const std::shared_ptr<T>& service,
                       const std::string& instanceName = std::string()) {
    using Traits = TraitsOf<T>;
    registerService(serviceName, std::shared_ptr<RrEntity>(service), Traits::name, Traits::libraryName, instanceName);
  }

  // Untyped form: the type-trait name and library name given by the caller.
  virtual void registerService(const std::string& serviceName, const std::shared_ptr<RrEntity>& service,
                               const std::string& typeName, const std::string& libraryName,
                               const std::string& instanceName = std::string()) = 0;

  // Removes the service: no request reaches it afterwards; waits for calls already inside it
  // (not for the caller's own call when called from inside the service). Unknown names are
  // ignored.
  virtual void unregisterService(const std::string& serviceName) = 0;

  // Blocks until the server is closed.
  virtual void run() = 0;
  // Blocks until the server is closed or the time has passed; true when closed.
  virtual bool run(std::chrono::milliseconds maxTime) = 0;

  // Stops serving and unbinds; run() returns. Idempotent.
  virtual void close() = 0;
  virtual bool isClosed() const = 0;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
