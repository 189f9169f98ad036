/*
 * Maps a URI scheme to its transport through a fixed table and hands out one factory per
 * transport. factoryFor returns the stored factory if there is one; otherwise it opens the
 * transport's library, finds its creation function and keeps what that makes. The factories all
 * receive the same PluginLoader, so they share the binding libraries it has opened.
 */
#include "TransportRegistry.h"

#include <quib/QuibException.h>
#include <quib/transport/TransportEntry.h>

#include <boost/throw_exception.hpp>

#include "LibraryLoading.h"
#include "PluginLoader.h"

namespace tavo {
namespace quib {
namespace core {
namespace {

struct SchemeEntry {
  const char* scheme;
  const char* transport;
  bool nodesInFragment;  // the fragment names the nodes; the path is only the server's
};

// Schemes with the same transport name share one library and one factory.
const SchemeEntry SCHEMES[] = {
    {"rux.rr", "rux", false},   // ZeroMQ+protobuf request/reply
    {"rux.ps", "rux", false},   // ZeroMQ+protobuf publish/subscribe
    {"opc.rr", "opcua", true},  // OPC UA request/reply
    {"opc.ps", "opcua", true},  // OPC UA publish/subscribe
};

// The match is exact and case-sensitive; an unknown scheme gives null, which transportOf turns
// into "" and namesNodesInFragment into false.
const SchemeEntry* entryOf(const std::string& scheme) {
  for (const auto& entry : SCHEMES) {
    if (scheme == entry.scheme) return &entry;
  }
  return nullptr;
}

}  // namespace

TransportRegistry& TransportRegistry::instance() {
  // Never destroyed: objects of the transports may still run threads while the process exits.
  static TransportRegistry* registry = new TransportRegistry;
  return *registry;
}

TransportRegistry::TransportRegistry() : bindings_(std::make_shared<PluginLoader>()) {}

std::string TransportRegistry::transportOf(const std::string& scheme) {
  const SchemeEntry* entry = entryOf(scheme);
  return entry ? entry->transport : std::string();
}

bool TransportRegistry::namesNodesInFragment(const std::string& scheme) {
  const SchemeEntry* entry = entryOf(scheme);
  return entry && entry->nodesInFragment;
}

std::shared_ptr<JorvFactory> TransportRegistry::factoryFor(const network::uri& uri, const QuibProperties& properties) {
  const std::string transport = transportOf(uri.scheme());
  if (transport.empty()) {
    boost::throw_exception(
        QuibException("unsupported middleware scheme \"" + uri.scheme() + "\" in URI " + uri.string()));
  }
  // Held while loading, so that two threads asking for the same transport do not make two
  // factories.
  std::lock_guard<std::mutex> lock(mutex_);
  auto known = factories_.find(transport);
  // The properties count only for the call that creates the factory; later calls get the stored
  // one as it is.
  if (known != factories_.end()) return known->second;
  const std::string library = libraryOf(transport);
  void* handle = openLibrary(library, "transport library");
  auto create = reinterpret_cast<transport::CreateFactoryEntry>(findSymbol(handle, QUIB_TRANSPORT_ENTRY_NAME, library));
  std::shared_ptr<JorvFactory> factory(create(bindings_, properties));
  // Throws before anything is stored, so a later call tries again.
  if (!factory) boost::throw_exception(QuibException("transport library " + library + " made no factory"));
  factories_[transport] = factory;
  return factory;
}

}  // namespace core
}  // namespace quib
}  // namespace tavo
