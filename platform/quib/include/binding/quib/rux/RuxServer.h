#ifndef QUIB_RUX_RUX_SERVER_H
#define QUIB_RUX_RUX_SERVER_H

#include <network/uri.hpp>
#include <quib/rr/Server.h>
#include <quib/rux/RuxRequest.h>
#include <quib/rux/RuxSettings.h>

#include <functional>
#include <memory>
#include <string>

namespace tavo {
namespace quib {

class RuxQuib;

namespace rr {

// The rux request/reply server: a ROUTER socket bound to the URI's host and port at creation,
// served by one I/O thread, requests handled on a pool of RuxSettings::rrMaxThreads threads
// (started with the server) with one strand per client connection (a client's requests in
// arrival order, clients in parallel).
// - Every request is answered: a malformed one, one for an unknown service and one that finds
//   the server's queues full are answered with an error at once; a reply to a client whose
//   pipe is full waits in the server until it can be sent (dropped only when the client has
//   gone).
// - The requests waiting for their turn and the replies waiting to be sent are bounded in
//   bytes (RuxSettings::rrMaxQueuedBytes); a request beyond the bound is answered with
//   OUT_OF_RESOURCES (5) "server busy: ...".
// - A request whose client has stopped waiting (the reply time in its header has passed) is
//   dropped unexecuted when its turn comes.
// - close() waits for the requests running on the pool (except when called from one of them);
//   queued ones are dropped. A server whose I/O loop ends on an error (see
//   rux_detail::endsLoop) closes itself.
class RuxServer : public Server {
 public:
  RuxServer(std::shared_ptr<RuxQuib> quib, const network::uri& uri, const RuxSettings& settings);
  ~RuxServer() override;

  using Server::registerService;
  // Binding side: serve `entity` under the name (throws QuibException when the name is taken).
  void registerService(const std::string& serviceName, const std::shared_ptr<RuxRrEntity>& entity);

  void registerService(const std::string& serviceName, const std::shared_ptr<RrEntity>& service,
                       const std::string& typeName, const std::string& libraryName,
                       const std::string& instanceName = std::string()) override;
  void unregisterService(const std::string& serviceName) override;
  void run() override;
  bool run(std::chrono::milliseconds maxTime) override;
  void close() override;
  bool isClosed() const override;

  // Runs a task on the server's pool (outside every client strand).
  void post(std::function<void()> task);
  // A function that posts to the pool and stays safe to call after the server is gone.
  using Executor = std::function<void(std::function<void()>)>;
  Executor getExecutor() const;
  std::shared_ptr<RuxQuib> getRuxQuib() const;
  // The path prefix of the services ("/broker" for "rux.rr://*:12081/broker").
  const std::string& getPath() const;

  class Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
