// Entry points by which the framework creates the remote-control binding's objects.

#include <quib/QuibException.h>
#include <quib/rux/EntryPoints.h>

#include <memory>

#include "vyx/icd/remotecontrol/rux/AsyncRemoteControlRegistrationImpl.h"
#include "vyx/icd/remotecontrol/rux/AsyncRemoteControlRegistrationImplWrapper.h"
#include "vyx/icd/remotecontrol/rux/RemoteControlRegistrationAsyncImpl.h"
#include "vyx/icd/remotecontrol/rux/RemoteControlRegistrationSyncImpl.h"

namespace rc = ::tavo::vyx::remotecontrol;

// The names used in the body come from QUIB_RUX_SERVER_PARAMS. An entity of another type is
// refused with the text passed last.
extern "C" QUIB_RUX_ENTRY void
generated_rux_Server_registerService_tavo_vyx_remotecontrol_AsyncRemoteControlRegistration(QUIB_RUX_SERVER_PARAMS) {
  (void)instanceName;
  ::tavo::quib::rr::registerDispatcher<rc::AsyncRemoteControlRegistration, rc::rux::AsyncRemoteControlRegistrationImpl>(
      server, rrEntity, serviceName, quib,
      "Invalid service implementation. Should be: "
      "::tavo::vyx::remotecontrol::AsyncRemoteControlRegistration");
}

// Wraps a synchronous service in the asynchronous form and registers it through the entry point
// above, so both forms are served by the same dispatcher.
extern "C" QUIB_RUX_ENTRY void generated_rux_Server_registerService_tavo_vyx_remotecontrol_RemoteControlRegistration(
    QUIB_RUX_SERVER_PARAMS) {
  auto service = std::dynamic_pointer_cast<rc::RemoteControlRegistration>(rrEntity);
  // The cast gives null for an entity of another type and for a null rrEntity alike, so neither
  // gets as far as a wrapper.
  if (!service) {
    boost::throw_exception(
        ::tavo::quib::QuibException("Invalid service implementation. Should be: "
                                    "::tavo::vyx::remotecontrol::RemoteControlRegistration"));
  }
  // The wrapper holds its own reference to the service, which therefore outlives the local
  // pointer.
  generated_rux_Server_registerService_tavo_vyx_remotecontrol_AsyncRemoteControlRegistration(
      server, std::make_shared<rc::AsyncRemoteControlRegistrationImplWrapper>(service), serviceName, instanceName,
      quib);
}

// The void* result says nothing about the type behind it; the interface is told only by the
// function's name.
extern "C" QUIB_RUX_ENTRY void* generated_rux_Client_tavo_vyx_remotecontrol_RemoteControlRegistrationSync(
    QUIB_RUX_CLIENT_PARAMS) {
  return ::tavo::quib::rr::newClient<rc::RemoteControlRegistrationSync, rc::rux::RemoteControlRegistrationSyncImpl>(
      uri, standardQoS, quibSpecificProperties, ruxQuib);
}

// Differs from the synchronous entry point only in the interface and its implementation.
extern "C" QUIB_RUX_ENTRY void* generated_rux_Client_tavo_vyx_remotecontrol_RemoteControlRegistrationAsync(
    QUIB_RUX_CLIENT_PARAMS) {
  return ::tavo::quib::rr::newClient<rc::RemoteControlRegistrationAsync, rc::rux::RemoteControlRegistrationAsyncImpl>(
      uri, standardQoS, quibSpecificProperties, ruxQuib);
}
