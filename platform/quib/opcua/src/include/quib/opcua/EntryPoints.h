#ifndef QUIB_OPCUA_ENTRY_POINTS_H
#define QUIB_OPCUA_ENTRY_POINTS_H

// Entry points of an OPC UA binding plug-in "libquib-icd-<libraryName>-opcua.so": exported
// extern "C" functions named generated_opcua_<Role>_<QuibTypeTraits<T>::name>, with the
// parameter lists below. The returned object belongs to the caller (the framework).
//
//   extern "C" QUIB_OPCUA_ENTRY void*
//   generated_opcua_Client_tavo_vyx_remotecontrol_RemoteControlRegistrationSync(QUIB_OPCUA_CLIENT_PARAMS) {
//     return tavo::quib::rr::newOpcUaClient<RemoteControlRegistrationSync, RemoteControlRegistrationSyncImpl>(
//         uri, standardQoS, quibSpecificProperties, quib);
//   }

#include <network/uri.hpp>
#include <quib/QuibProperties.h>
#include <quib/ps/qos/QoS.h>
#include <quib/rr/qos/QoS.h>

#include <memory>
#include <string>

#define QUIB_OPCUA_ENTRY __attribute__((visibility("default")))

#define QUIB_OPCUA_CLIENT_PARAMS                                                \
  const ::network::uri &uri, const ::tavo::quib::rr::qos::QoSList &standardQoS, \
      const ::tavo::quib::QuibProperties &quibSpecificProperties, const std::shared_ptr<::tavo::quib::OpcUaQuib>&quib
#define QUIB_OPCUA_PS_PARAMS                                                    \
  const ::network::uri &uri, const ::tavo::quib::ps::qos::QoSList &standardQoS, \
      const ::tavo::quib::QuibProperties &quibSpecificProperties, const std::shared_ptr<::tavo::quib::OpcUaQuib>&quib

namespace tavo {
namespace quib {

class OpcUaQuib;

namespace opcua {

using ClientEntry = void* (*)(QUIB_OPCUA_CLIENT_PARAMS);
using PublisherEntry = void* (*)(QUIB_OPCUA_PS_PARAMS);
using SubscriberEntry = void* (*)(QUIB_OPCUA_PS_PARAMS);
using MrvSubscriberEntry = void* (*)(QUIB_OPCUA_PS_PARAMS);
using DataEntityEntry = void* (*)();

// "generated_opcua_" + role + "_" + type name.
inline std::string entryPointName(const std::string& role, const std::string& typeName) {
  return "generated_opcua_" + role + "_" + typeName;
}

}  // namespace opcua

namespace rr {

// A new client Impl, returned as its interface form I (the partly built object is freed when
// the construction throws).
template <class I, class Impl>
void* newOpcUaClient(QUIB_OPCUA_CLIENT_PARAMS) {
  std::unique_ptr<Impl> client(new Impl(uri, standardQoS, quibSpecificProperties, quib));
  I* form = client.release();
  return form;
}

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
