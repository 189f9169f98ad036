/*
 * Creates OPC UA endpoints by delegation: a role and a type name become a function name, the
 * resolver finds that function in the binding library, and its result goes back to the framework
 * as an untyped pointer. Apart from data entities, the created objects receive a shared pointer to
 * the middleware, through which they can ask for a connection. Connections are cached weakly under
 * one mutex, so the cache alone keeps none of them open.
 */
#include <quib/opcua/OpcUaQuib.h>

#include <quib/QuibException.h>
#include <quib/opcua/EntryPoints.h>
#include <quib/opcua/OpcUaUriHelper.h>

#include <boost/throw_exception.hpp>

namespace tavo {
namespace quib {

OpcUaQuib::OpcUaQuib(std::shared_ptr<PluginResolver> resolver, QuibProperties properties)
    : resolver_(std::move(resolver)), properties_(std::move(properties)) {}

OpcUaQuib::~OpcUaQuib() = default;

std::shared_ptr<OpcUaQuib> OpcUaQuib::sharedOpcUa() { return std::static_pointer_cast<OpcUaQuib>(shared_from_this()); }

// The endpoint text is the key, so two spellings of one address get two connections. The lock is
// held through creation, so two threads asking for the same endpoint at once cannot both create a
// client.
std::shared_ptr<util::OpcUaClient> OpcUaQuib::getClient(const std::string& endpoint, const QuibProperties&) {
  std::lock_guard<std::mutex> lock(clientsMutex_);
  // Drops the entries of connections whose last user is gone; without this sweep the map would
  // grow with each endpoint ever used.
  for (auto it = clients_.begin(); it != clients_.end();) {
    it = it->second.expired() ? clients_.erase(it) : std::next(it);
  }
  // operator[] inserts an empty weak pointer for a new endpoint; if create then throws, that entry
  // counts as expired and the next call's sweep removes it.
  if (auto live = clients_[endpoint].lock()) {
    return live;
  }
  auto client = util::OpcUaClient::create(endpoint);
  clients_[endpoint] = client;
  return client;
}

template <class Entry>
Entry OpcUaQuib::entry(const std::string& role, const std::string& typeName, const std::string& libraryName) {
  // The cast is unchecked: Entry must match the parameter list exported for this role, or the call
  // is undefined behaviour.
  return reinterpret_cast<Entry>(resolver_->resolve(libraryName, "opcua", opcua::entryPointName(role, typeName)));
}

std::unique_ptr<rr::Server> OpcUaQuib::createServer(const network::uri& uri, const rr::qos::QoSList&,
                                                    const QuibProperties&) {
  boost::throw_exception(QuibException("the OPC UA middleware offers no servers: " + uri.string()));
}

void* OpcUaQuib::createClient(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                              const rr::qos::QoSList& qos, const QuibProperties& properties) {
  return entry<opcua::ClientEntry>("Client", typeName, libraryName)(uri, qos, properties, sharedOpcUa());
}

void* OpcUaQuib::createPublisher(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                                 const ps::qos::QoSList& qos, const QuibProperties& properties) {
  return entry<opcua::PublisherEntry>("Publisher", typeName, libraryName)(uri, qos, properties, sharedOpcUa());
}

void* OpcUaQuib::createSubscriber(const std::string& typeName, const std::string& libraryName, const network::uri& uri,
                                  const ps::qos::QoSList& qos, const QuibProperties& properties) {
  return entry<opcua::SubscriberEntry>("Subscriber", typeName, libraryName)(uri, qos, properties, sharedOpcUa());
}

void* OpcUaQuib::createMrvSubscriber(const std::string& typeName, const std::string& libraryName,
                                     const network::uri& uri, const ps::qos::QoSList& qos,
                                     const QuibProperties& properties) {
  return entry<opcua::MrvSubscriberEntry>("MrvSubscriber", typeName, libraryName)(uri, qos, properties, sharedOpcUa());
}

void* OpcUaQuib::createDataEntity(const std::string& typeName, const std::string& libraryName) {
  return entry<opcua::DataEntityEntry>("DataEntity", typeName, libraryName)();
}

namespace {

class OpcUaJorvFactory : public JorvFactory {
 public:
  // The quib must be owned by a shared_ptr from the start, because sharedOpcUa relies on
  // shared_from_this.
  OpcUaJorvFactory(std::shared_ptr<PluginResolver> resolver, const QuibProperties& properties)
      : quib_(std::make_shared<OpcUaQuib>(std::move(resolver), properties)) {}
  std::shared_ptr<Quib> getQuib(const network::uri& uri) override {
    if (!util::OpcUaUriHelper::isReqResUri(uri) && !util::OpcUaUriHelper::isPubSubUri(uri)) {
      boost::throw_exception(QuibException("not an OPC UA URI: " + uri.string()));
    }
    return quib_;
  }

 private:
  std::shared_ptr<OpcUaQuib> quib_;
};

}  // namespace

JorvFactory* newOpcUaJorvFactory(std::shared_ptr<PluginResolver> resolver, const QuibProperties& properties) {
  return new OpcUaJorvFactory(std::move(resolver), properties);
}

}  // namespace quib
}  // namespace tavo
