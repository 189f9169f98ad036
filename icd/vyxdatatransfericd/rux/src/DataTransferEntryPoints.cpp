// Entry points by which the framework creates the data-transfer binding's objects.

#include <quib/QuibException.h>
#include <quib/rux/EntryPoints.h>

#include <memory>

#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImpl.h"
#include "vyx/icd/datatransfer/rux/AsyncDataBrokerRegistrationImplWrapper.h"
#include "vyx/icd/datatransfer/rux/DataBrokerRegistrationAsyncImpl.h"
#include "vyx/icd/datatransfer/rux/DataBrokerRegistrationSyncImpl.h"
#include "vyx/icd/datatransfer/rux/DataPacketImpl.h"
#include "vyx/icd/datatransfer/rux/NotificationSampleImpl.h"
#include "vyx/icd/datatransfer/rux/SampleImpl.h"

namespace dt = ::tavo::vyx::datatransfer;

// extern "C" keeps the symbol name unmangled, so the function must keep exactly this spelling for
// a lookup by name to find it. instanceName comes in with the parameter macro but is not needed,
// and the cast to void keeps the compiler from warning about it. The last argument is the error
// text for an entity of the wrong type.
extern "C" QUIB_RUX_ENTRY void generated_rux_Server_registerService_tavo_vyx_datatransfer_AsyncDataBrokerRegistration(
    QUIB_RUX_SERVER_PARAMS) {
  (void)instanceName;
  ::tavo::quib::rr::registerDispatcher<dt::AsyncDataBrokerRegistration, dt::rux::AsyncDataBrokerRegistrationImpl>(
      server, rrEntity, serviceName, quib,
      "Invalid service implementation. Should be: "
      "::tavo::vyx::datatransfer::AsyncDataBrokerRegistration");
}

// Registers a synchronous service by wrapping it in the asynchronous interface and passing it to
// the entry above, so both kinds of service share one dispatcher class. The type is tested here,
// before wrapping, because the wrapper itself has the asynchronous type and would hide a wrong
// entity from the later test.
extern "C" QUIB_RUX_ENTRY void generated_rux_Server_registerService_tavo_vyx_datatransfer_DataBrokerRegistration(
    QUIB_RUX_SERVER_PARAMS) {
  // The cast also gives null for a null rrEntity, so a missing service ends in the same exception
  // as one of the wrong type.
  auto service = std::dynamic_pointer_cast<dt::DataBrokerRegistration>(rrEntity);
  if (!service) {
    boost::throw_exception(
        ::tavo::quib::QuibException("Invalid service implementation. Should be: "
                                    "::tavo::vyx::datatransfer::DataBrokerRegistration"));
  }
  // Arguments follow the order of the server parameter macro, with instanceName before quib.
  generated_rux_Server_registerService_tavo_vyx_datatransfer_AsyncDataBrokerRegistration(
      server, std::make_shared<dt::AsyncDataBrokerRegistrationImplWrapper>(service), serviceName, instanceName, quib);
}

// The result leaves as void*, so the type is known only from the entry's name: the caller must
// treat it as the synchronous client and not mix it up with the asynchronous one below.
extern "C" QUIB_RUX_ENTRY void* generated_rux_Client_tavo_vyx_datatransfer_DataBrokerRegistrationSync(
    QUIB_RUX_CLIENT_PARAMS) {
  return ::tavo::quib::rr::newClient<dt::DataBrokerRegistrationSync, dt::rux::DataBrokerRegistrationSyncImpl>(
      uri, standardQoS, quibSpecificProperties, ruxQuib);
}

// Takes the same parameters as the synchronous entry, but calls on this client return futures
// instead of waiting.
extern "C" QUIB_RUX_ENTRY void* generated_rux_Client_tavo_vyx_datatransfer_DataBrokerRegistrationAsync(
    QUIB_RUX_CLIENT_PARAMS) {
  return ::tavo::quib::rr::newClient<dt::DataBrokerRegistrationAsync, dt::rux::DataBrokerRegistrationAsyncImpl>(
      uri, standardQoS, quibSpecificProperties, ruxQuib);
}

// Publisher, subscriber, most-recent-value subscriber and empty value of each value type.
#define VYX_DATATRANSFER_VALUE_ENTRY_POINTS(TYPE)                                                                      \
  extern "C" QUIB_RUX_ENTRY void* generated_rux_Publisher_tavo_vyx_datatransfer_##TYPE(QUIB_RUX_PS_PARAMS) {           \
    return ::tavo::quib::ps::newPublisher<dt::TYPE, dt::rux::TYPE##Impl>(uri, standardQoS, quibSpecificProperties,     \
                                                                         quib);                                        \
  }                                                                                                                    \
  extern "C" QUIB_RUX_ENTRY void* generated_rux_Subscriber_tavo_vyx_datatransfer_##TYPE(QUIB_RUX_PS_PARAMS) {          \
    return ::tavo::quib::ps::newSubscriber<dt::TYPE, dt::rux::TYPE##Impl>(uri, standardQoS, quibSpecificProperties,    \
                                                                          quib);                                       \
  }                                                                                                                    \
  extern "C" QUIB_RUX_ENTRY void* generated_rux_MrvSubscriber_tavo_vyx_datatransfer_##TYPE(QUIB_RUX_PS_PARAMS) {       \
    return ::tavo::quib::ps::newMrvSubscriber<dt::TYPE, dt::rux::TYPE##Impl>(uri, standardQoS, quibSpecificProperties, \
                                                                             quib);                                    \
  }                                                                                                                    \
  extern "C" QUIB_RUX_ENTRY void* generated_rux_DataEntity_tavo_vyx_datatransfer_##TYPE() {                            \
    return ::tavo::quib::ps::newDataEntity<dt::TYPE, dt::rux::TYPE##Impl>();                                           \
  }

// Each use defines four functions. TYPE must be the bare type name, as it is pasted into the
// symbol and into the class name: NotificationSample gives
// generated_rux_Publisher_tavo_vyx_datatransfer_NotificationSample, built from
// dt::NotificationSample and dt::rux::NotificationSampleImpl. A new value type needs its own line
// here and the include of its Impl header.
VYX_DATATRANSFER_VALUE_ENTRY_POINTS(NotificationSample)
VYX_DATATRANSFER_VALUE_ENTRY_POINTS(Sample)
VYX_DATATRANSFER_VALUE_ENTRY_POINTS(DataPacket)
