#ifndef QUIB_TRANSPORT_TRANSPORT_ENTRY_H
#define QUIB_TRANSPORT_TRANSPORT_ENTRY_H

// Entry point of a transport library "libquib-<transport>.so" (libquib-rux, libquib-opcua).
// libquib's transport registry loads the library the first time a URI selects its transport
// and calls the entry point once; the factory lives for the rest of the process.
//
//   extern "C" QUIB_TRANSPORT_ENTRY ::tavo::quib::JorvFactory* quib_transport_createFactory(
//       QUIB_TRANSPORT_PARAMS) {
//     return new MyJorvFactory(resolver, properties);
//   }

#include <quib/JorvFactory.h>
#include <quib/PluginResolver.h>
#include <quib/QuibProperties.h>

#include <memory>

#define QUIB_TRANSPORT_ENTRY __attribute__((visibility("default")))
#define QUIB_TRANSPORT_ENTRY_NAME "quib_transport_createFactory"
#define QUIB_TRANSPORT_PARAMS \
  const std::shared_ptr<::tavo::quib::PluginResolver>&resolver, const ::tavo::quib::QuibProperties &properties

namespace tavo {
namespace quib {
namespace transport {

// `resolver` finds the entry points of the interface bindings "libquib-icd-<name>-<transport>.so";
// the new factory belongs to the caller.
using CreateFactoryEntry = JorvFactory* (*)(QUIB_TRANSPORT_PARAMS);

}  // namespace transport
}  // namespace quib
}  // namespace tavo

#endif
