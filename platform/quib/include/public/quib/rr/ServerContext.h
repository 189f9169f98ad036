#ifndef QUIB_RR_SERVER_CONTEXT_H
#define QUIB_RR_SERVER_CONTEXT_H

#include <memory>
#include <string>

namespace tavo {
namespace quib {

class Quib;

namespace rr {

// What a service operation may ask about the request it is serving.
class ServerContext {
 public:
  ServerContext(std::shared_ptr<Quib> quib, std::string serviceName, std::string clientId)
      : quib_(std::move(quib)), serviceName_(std::move(serviceName)), clientId_(std::move(clientId)) {}
  virtual ~ServerContext() = default;
  const std::shared_ptr<Quib>& getQuib() const { return quib_; }
  const std::string& getServiceName() const { return serviceName_; }
  // Opaque, stable identity of the calling client connection.
  const std::string& getClientId() const { return clientId_; }

 private:
  std::shared_ptr<Quib> quib_;
  std::string serviceName_;
  std::string clientId_;
};

// Context of a request whose operation has result type R.
template <class R>
class ServerContextRux : public ServerContext {
 public:
  using ServerContext::ServerContext;
};

// The context of the request served on the calling thread (null outside a service call).
// Installed by the framework's dispatcher for the duration of each operation call.
class ServerContextProvider {
 public:
  static ServerContext* getInstance();
  // Takes ownership; the previous context of the thread is deleted. Null clears.
  static void setInstance(ServerContext* context);
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
