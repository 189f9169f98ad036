#ifndef QUIB_CORE_TRANSPORT_REGISTRY_H
#define QUIB_CORE_TRANSPORT_REGISTRY_H

#include <network/uri.hpp>
#include <quib/JorvFactory.h>
#include <quib/QuibProperties.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace tavo {
namespace quib {

class PluginLoader;

namespace core {

// Which transport serves a URI scheme, and the transports loaded so far. A transport is the
// library "libquib-<transport>.so", loaded at run time the first time one of its schemes is
// asked for; its factory (made by the library's quib_transport_createFactory) lives for the
// rest of the process, as does the library.
class TransportRegistry {
 public:
  static TransportRegistry& instance();

  // The transport of a scheme ("rux.rr" -> "rux", "opc.ps" -> "opcua"), "" when none.
  static std::string transportOf(const std::string& scheme);
  // True for a scheme whose URIs name the nodes they reach in their fragment ("opc.rr").
  static bool namesNodesInFragment(const std::string& scheme);
  static std::string libraryOf(const std::string& transport) { return "libquib-" + transport + ".so"; }

  // The factory of the URI's transport; QuibException for an unknown scheme or a transport
  // library that cannot be loaded.
  std::shared_ptr<JorvFactory> factoryFor(const network::uri& uri, const QuibProperties& properties);

 private:
  TransportRegistry();

  std::mutex mutex_;
  std::shared_ptr<PluginLoader> bindings_;
  std::map<std::string, std::shared_ptr<JorvFactory>> factories_;  // by transport
};

}  // namespace core
}  // namespace quib
}  // namespace tavo

#endif
