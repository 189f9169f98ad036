#ifndef QUIB_RUX_ENTRY_POINTS_H
#define QUIB_RUX_ENTRY_POINTS_H

// Entry points of a rux binding plug-in "libquib-icd-<libraryName>-rux.so". Each is an
// exported extern "C" function named generated_rux_<Role>_<QuibTypeTraits<T>::name>, with the
// parameter list of its role below (use the QUIB_RUX_*_PARAMS macros so the names match the
// helpers). The framework finds them with dlsym and calls them through these types.
//
//   extern "C" QUIB_RUX_ENTRY void
//   generated_rux_Server_registerService_tavo_vyx_remotecontrol_AsyncRemoteControlRegistration(
//       QUIB_RUX_SERVER_PARAMS) {
//     tavo::quib::rr::registerDispatcher<AsyncRemoteControlRegistration,
//                                        AsyncRemoteControlRegistrationImpl>(
//         server, rrEntity, serviceName, quib,
//         "Invalid service implementation. Should be: ::tavo::vyx::remotecontrol::AsyncRemoteControlRegistration");
//   }
//   extern "C" QUIB_RUX_ENTRY void*
//   generated_rux_Client_tavo_vyx_remotecontrol_RemoteControlRegistrationAsync(QUIB_RUX_CLIENT_PARAMS) {
//     return tavo::quib::rr::newClient<RemoteControlRegistrationAsync, RemoteControlRegistrationAsyncImpl>(
//         uri, standardQoS, quibSpecificProperties, ruxQuib);
//   }
//   extern "C" QUIB_RUX_ENTRY void* generated_rux_Publisher_tavo_vyx_datatransfer_DataPacket(QUIB_RUX_PS_PARAMS) {
//     return tavo::quib::ps::newPublisher<DataPacket, DataPacketImpl>(uri, standardQoS, quibSpecificProperties, quib);
//   }
//   ... newSubscriber / newMrvSubscriber likewise;
//   extern "C" QUIB_RUX_ENTRY void* generated_rux_DataEntity_tavo_vyx_datatransfer_DataPacket() {
//     return tavo::quib::ps::newDataEntity<DataPacket, DataPacketImpl>();
//   }
// Every returned object belongs to the caller (the framework), which deletes it through the
// virtual destructor of the type named in the entry point.

#include <boost/throw_exception.hpp>
#include <network/uri.hpp>
#include <quib/QuibException.h>
#include <quib/QuibProperties.h>
#include <quib/ps/qos/QoS.h>
#include <quib/rr/RrEntity.h>
#include <quib/rr/qos/QoS.h>
#include <quib/rux/RuxPublisher.h>
#include <quib/rux/RuxQuib.h>
#include <quib/rux/RuxServer.h>
#include <quib/rux/RuxSubscriber.h>

#include <memory>
#include <string>

#define QUIB_RUX_ENTRY __attribute__((visibility("default")))

#define QUIB_RUX_SERVER_PARAMS                                                                     \
  ::tavo::quib::rr::RuxServer *server, const std::shared_ptr<::tavo::quib::rr::RrEntity>&rrEntity, \
      const std::string &serviceName, const std::string &instanceName, const std::shared_ptr<::tavo::quib::Quib>&quib
#define QUIB_RUX_CLIENT_PARAMS                                                  \
  const ::network::uri &uri, const ::tavo::quib::rr::qos::QoSList &standardQoS, \
      const ::tavo::quib::QuibProperties &quibSpecificProperties, const std::shared_ptr<::tavo::quib::RuxQuib>&ruxQuib
#define QUIB_RUX_PS_PARAMS                                                      \
  const ::network::uri &uri, const ::tavo::quib::ps::qos::QoSList &standardQoS, \
      const ::tavo::quib::QuibProperties &quibSpecificProperties, const std::shared_ptr<::tavo::quib::RuxQuib>&quib

namespace tavo {
namespace quib {
namespace rux {

using ServerRegisterServiceEntry = void (*)(QUIB_RUX_SERVER_PARAMS);
using ClientEntry = void* (*)(QUIB_RUX_CLIENT_PARAMS);
using PublisherEntry = void* (*)(QUIB_RUX_PS_PARAMS);
using SubscriberEntry = void* (*)(QUIB_RUX_PS_PARAMS);
using MrvSubscriberEntry = void* (*)(QUIB_RUX_PS_PARAMS);
using DataEntityEntry = void* (*)();

// Entry point names: "generated_rux_" + role + "_" + type name.
std::string entryPointName(const std::string& role, const std::string& typeName);

}  // namespace rux

namespace rr {

// Serves `rrEntity` (which must be a ServiceForm, else QuibException with `wrongTypeText`)
// through a new Dispatcher(server, service, quib) registered under serviceName.
template <class ServiceForm, class Dispatcher>
void registerDispatcher(RuxServer* server, const std::shared_ptr<RrEntity>& rrEntity, const std::string& serviceName,
                        const std::shared_ptr<Quib>& quib, const std::string& wrongTypeText) {
  std::shared_ptr<ServiceForm> service = std::dynamic_pointer_cast<ServiceForm>(rrEntity);
  if (!service) boost::throw_exception(QuibException(wrongTypeText));
  std::shared_ptr<RuxRrEntity> dispatcher = std::make_shared<Dispatcher>(*server, service, quib);
  server->registerService(serviceName, dispatcher);
}

// A new client Impl, returned as a pointer to its form Form (what the framework casts back).
template <class Form, class Impl>
void* newClient(QUIB_RUX_CLIENT_PARAMS) {
  return static_cast<void*>(static_cast<Form*>(new Impl(uri, standardQoS, quibSpecificProperties, ruxQuib)));
}

}  // namespace rr

namespace ps {

template <class T, class Impl>
void* newPublisher(QUIB_RUX_PS_PARAMS) {
  return static_cast<void*>(
      static_cast<Publisher<T>*>(new RuxPublisher<T, Impl>(uri, standardQoS, quibSpecificProperties, quib)));
}
template <class T, class Impl>
void* newSubscriber(QUIB_RUX_PS_PARAMS) {
  return static_cast<void*>(
      static_cast<Subscriber<T>*>(new RuxSubscriber<T, Impl>(uri, standardQoS, quibSpecificProperties, quib)));
}
template <class T, class Impl>
void* newMrvSubscriber(QUIB_RUX_PS_PARAMS) {
  return static_cast<void*>(
      static_cast<MrvSubscriber<T>*>(new RuxMrvSubscriber<T, Impl>(uri, standardQoS, quibSpecificProperties, quib)));
}
template <class T, class Impl>
void* newDataEntity() {
  return static_cast<void*>(static_cast<T*>(new Impl()));
}

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
