/*
 * Ties the rux middleware together: the factory hands out one RuxQuib, which owns the ZeroMQ
 * context and the I/O reactor and creates the typed endpoints. Clients, publishers, subscribers
 * and data entities come from entry points that the resolver looks up by role and type name; those
 * for endpoints also get a shared pointer back to this object. Publishing sockets are shared per
 * endpoint key through weak pointers, so subscription counts can be asked for by URI.
 */
#include <quib/rux/RuxQuib.h>

#include <quib/rux/EntryPoints.h>
#include <quib/rux/RuxPublisherEndpoint.h>
#include <quib/rux/RuxServer.h>
#include <quib/util/ThreadPool.h>
#include <quib/transport/TransportEntry.h>

#include <zmq.hpp>

#include <mutex>

#include "RuxPubSocket.h"
#include "RuxReactor.h"
#include "ZmqSupport.h"

namespace tavo {
namespace quib {
namespace {

const char* const MIDDLEWARE = "rux";

// The factory of the rux middleware: one shared RuxQuib for every URI.
class RuxJorvFactory : public JorvFactory {
 public:
  RuxJorvFactory(std::shared_ptr<PluginResolver> resolver, QuibProperties properties)
      : quib_(std::make_shared<RuxQuib>(std::move(resolver), std::move(properties))) {}
  std::shared_ptr<Quib> getQuib(const network::uri& /*uri*/) override { return quib_; }

 private:
  std::shared_ptr<RuxQuib> quib_;
};

}  // namespace

// settings_ reads the member properties_, because the parameter has already been moved from.
RuxQuib::RuxQuib(std::shared_ptr<PluginResolver> resolver, QuibProperties properties)
    : resolver_(std::move(resolver)),
      properties_(std::move(properties)),
      settings_(properties_),
      context_(new zmq::context_t(1)),
      completions_(new util::ThreadPool(settings_.completionThreads)) {
  // Keep a blocked close from ever holding up the process: sockets close with their own
  // linger, and the context is never terminated.
  context_->set(zmq::ctxopt::blocky, 0);
}

RuxQuib::~RuxQuib() = default;  // context_ is left alone on purpose

// The reactor starts its thread on construction, so it is created on first use; the mutex keeps
// two first callers from starting two.
rux_detail::Reactor& RuxQuib::reactor() {
  std::lock_guard<std::mutex> lock(reactorMutex_);
  if (!reactor_) reactor_.reset(new rux_detail::Reactor);
  return *reactor_;
}

zmq::context_t& RuxQuib::getContext() { return *context_; }

// Needs a shared_ptr that already owns this object, as the factory's make_shared provides, so it
// can't be called from the constructor.
std::shared_ptr<RuxQuib> RuxQuib::sharedRux() { return std::static_pointer_cast<RuxQuib>(shared_from_this()); }

template <class Entry>
Entry RuxQuib::entry(const std::string& role, const std::string& typeName, const std::string& libraryName) {
  // The cast is unchecked: Entry must be the function type that belongs to the role, or the call
  // through it is undefined.
  return reinterpret_cast<Entry>(resolver_->resolve(libraryName, MIDDLEWARE, rux::entryPointName(role, typeName)));
}

// Used by RuxServer for service registration.
template rux::ServerRegisterServiceEntry RuxQuib::entry<rux::ServerRegisterServiceEntry>(const std::string&,
                                                                                         const std::string&,
                                                                                         const std::string&);

// The lock is held across lookup and construction, so two callers can't both bind one address. The
// settings count only for the caller that creates the socket; later callers share it as it is.
std::shared_ptr<ps::RuxPubSocket> RuxQuib::getPubSocket(const network::uri& uri, const RuxSettings& settings) {
  const std::string key = rux_detail::endpointKey(uri);
  std::lock_guard<std::mutex> lock(pubSocketsMutex_);
  std::shared_ptr<ps::RuxPubSocket> socket = pubSockets_[key].lock();
  if (!socket) {
    socket = std::make_shared<ps::RuxPubSocket>(*context_, uri, settings);
    // Stored weakly: the publishers own the socket, and it closes with the last of them. The
    // expired entry stays in the map and is filled again by the next call.
    pubSockets_[key] = socket;
  }
  return socket;
}

std::optional<std::size_t> RuxQuib::getSubscriptionCount(const network::uri& uri) {
  const std::string key = rux_detail::endpointKey(uri);
  const std::string everyAddress = "0.0.0.0" + key.substr(key.rfind(':'));  // as "*" binds
  std::lock_guard<std::mutex> lock(pubSocketsMutex_);
  for (const std::string& bound : {key, everyAddress}) {
    const auto it = pubSockets_.find(bound);
    if (it == pubSockets_.end()) continue;
    // The first live socket answers, even with a count of 0; the wildcard address is tried only
    // when the exact key has none.
    if (const auto socket = it->second.lock()) return socket->getSubscriptionCount(uri.path());
  }
  // No live socket here publishes at this address, which callers can tell apart from a count of 0.
  return std::nullopt;
}

std::unique_ptr<rr::Server> RuxQuib::createServer(const network::uri& uri, const rr::qos::QoSList& /*qos*/,
                                                  const QuibProperties& properties) {
  // Built directly, without a type name; typed entry points are resolved later, per registered
  // service.
  return std::unique_ptr<rr::Server>(new rr::RuxServer(sharedRux(), uri, properties));
}

void* RuxQuib::createClient(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                            const rr::qos::QoSList& qos, const QuibProperties& properties) {
  return entry<rux::ClientEntry>("Client", typeName, libraryName)(uri, qos, properties, sharedRux());
}

void* RuxQuib::createPublisher(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                               const ps::qos::QoSList& qos, const QuibProperties& properties) {
  return entry<rux::PublisherEntry>("Publisher", typeName, libraryName)(uri, qos, properties, sharedRux());
}

void* RuxQuib::createSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                                const ps::qos::QoSList& qos, const QuibProperties& properties) {
  return entry<rux::SubscriberEntry>("Subscriber", typeName, libraryName)(uri, qos, properties, sharedRux());
}

void* RuxQuib::createMrvSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                                   const ps::qos::QoSList& qos, const QuibProperties& properties) {
  return entry<rux::MrvSubscriberEntry>("MrvSubscriber", typeName, libraryName)(uri, qos, properties, sharedRux());
}

void* RuxQuib::createDataEntity(const std::string& typeName, const std::string& libraryName) {
  return entry<rux::DataEntityEntry>("DataEntity", typeName, libraryName)();
}

}  // namespace quib
}  // namespace tavo

// The entry point by which libquib's transport registry loads this middleware.
extern "C" QUIB_TRANSPORT_ENTRY ::tavo::quib::JorvFactory* quib_transport_createFactory(QUIB_TRANSPORT_PARAMS) {
  return new ::tavo::quib::RuxJorvFactory(resolver, properties);
}
