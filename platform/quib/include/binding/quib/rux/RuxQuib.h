#ifndef QUIB_RUX_RUX_QUIB_H
#define QUIB_RUX_RUX_QUIB_H

#include <quib/JorvFactory.h>
#include <quib/PluginResolver.h>
#include <quib/Quib.h>
#include <quib/rux/RuxSettings.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace zmq {
class context_t;
}

namespace tavo {
namespace quib {
namespace ps {
class RuxPubSocket;
}
namespace util {
class ThreadPool;
}
namespace rux_detail {
class Reactor;
}

// The ZeroMQ+protobuf middleware ("rux"; schemes "rux.rr" and "rux.ps"). One per process,
// shared; its ZeroMQ context is never terminated, so a process exits promptly whatever its
// sockets and threads are doing. Its one I/O reactor thread serves the sockets of all clients
// and subscribers (started by the first of them); its completion pool runs the clients' reply
// completions and connection listeners and the subscribers' listeners
// (RuxSettings::completionThreads threads, started with the first client or subscriber).
class RuxQuib : public Quib {
 public:
  RuxQuib(std::shared_ptr<PluginResolver> resolver, QuibProperties properties);
  ~RuxQuib() override;

  std::string getName() const override { return "rux"; }
  zmq::context_t& getContext();
  PluginResolver& getResolver() { return *resolver_; }
  const QuibProperties& getProperties() const { return properties_; }
  // The settings read from the middleware's properties.
  const RuxSettings& getSettings() const { return settings_; }
  std::shared_ptr<RuxQuib> sharedRux();

  util::ThreadPool& completions() { return *completions_; }
  rux_detail::Reactor& reactor();

  // The publishing socket bound to the URI's host and port, shared by every publisher of this
  // process on that endpoint (topics are told apart by the topic frame); endpoints are the same
  // when their addresses are ("*" and "0.0.0.0", "localhost" and "127.0.0.1"). Binds on first
  // use, with the settings of the publisher that binds it; throws QuibException when the bind
  // fails.
  std::shared_ptr<ps::RuxPubSocket> getPubSocket(const network::uri& uri, const RuxSettings& settings);
  // The subscriptions to the URI's topic that a publishing socket of this process, bound to the
  // URI's address and port or to every address at that port, has taken in; nothing when this
  // process publishes at no such socket.
  std::optional<std::size_t> getSubscriptionCount(const network::uri& uri);

  std::unique_ptr<rr::Server> createServer(const network::uri& uri, const rr::qos::QoSList& qos,
                                           const QuibProperties& properties) override;
  void* createClient(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                     const rr::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createPublisher(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                        const ps::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                         const ps::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createMrvSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                            const ps::qos::QoSList& qos, const QuibProperties& properties) override;
  void* createDataEntity(const std::string& typeName, const std::string& libraryName) override;
  // The binding's entry point generated_rux_<role>_<typeName> (QuibException when missing).
  template <class Entry>
  Entry entry(const std::string& role, const std::string& typeName, const std::string& libraryName);

 private:
  std::shared_ptr<PluginResolver> resolver_;
  QuibProperties properties_;
  RuxSettings settings_;
  zmq::context_t* context_;  // deliberately never deleted
  std::unique_ptr<util::ThreadPool> completions_;
  std::mutex reactorMutex_;
  std::unique_ptr<rux_detail::Reactor> reactor_;  // destroyed before the pool
  std::mutex pubSocketsMutex_;
  std::map<std::string, std::weak_ptr<ps::RuxPubSocket>> pubSockets_;
};

}  // namespace quib
}  // namespace tavo

#endif
