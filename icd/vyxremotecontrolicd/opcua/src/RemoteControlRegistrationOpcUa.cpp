// OPC UA clients of the remote-control service: operation i is one call of the URI's method pair i.
#include <quib/opcua/EntryPoints.h>
#include <quib/opcua/rr/OpcUaClientRrEntity.h>
#include <quib/opcua/rr/OpcUaSyncClientBase.h>

#include "vyx/icd/remotecontrol/RemoteControlOperations.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationAsync.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/opcua/OpcUaClientOperations.h"

namespace generated {
namespace tavo {
namespace opcua {

template <class I>
struct RrInterfaceTraits;

template <>
struct RrInterfaceTraits<::tavo::vyx::remotecontrol::RemoteControlRegistrationAsync> {
  static std::size_t methodCount() { return 1; }
};

}  // namespace opcua
}  // namespace tavo

namespace opcua {
namespace tavo {
namespace vyx {
namespace remotecontrol {

namespace quib = ::tavo::quib;
using ::tavo::vyx::remotecontrol::RemoteControlRegistrationAsync;
using ::tavo::vyx::remotecontrol::RemoteControlRegistrationSync;

#define VYX_ICD_OPCUA_INTERFACE "RemoteControlRegistration"

class RemoteControlRegistrationAsyncImpl : public virtual RemoteControlRegistrationAsync,
                                        public virtual quib::rr::OpcUaClientRrEntity<RemoteControlRegistrationAsync> {
 public:
  enum class Operation : std::size_t { VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_OPCUA_OPERATION_INDEX) };

  RemoteControlRegistrationAsyncImpl(QUIB_OPCUA_CLIENT_PARAMS)
      : quib::rr::OpcUaClientRrEntity<RemoteControlRegistrationAsync>(
            uri, standardQoS, quibSpecificProperties, quib,
            ::generated::tavo::opcua::RrInterfaceTraits<RemoteControlRegistrationAsync>::methodCount()) {}

  VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_OPCUA_ASYNC_OPERATION)
};

class RemoteControlRegistrationSyncImpl : public virtual RemoteControlRegistrationSync,
                                       public virtual quib::rr::OpcUaSyncClientBase {
 public:
  RemoteControlRegistrationSyncImpl(QUIB_OPCUA_CLIENT_PARAMS)
      : quib::rr::OpcUaSyncClientBase(standardQoS, quib),
        m_asyncClient(uri, standardQoS, quibSpecificProperties, quib) {}

  VYX_REMOTE_CONTROL_OPERATIONS(VYX_ICD_OPCUA_SYNC_OPERATION)

  quib::future<void> asyncConnect() override { return m_asyncClient.asyncConnect(); }
  quib::rr::ListenerRegistration registerConnectionListener(quib::rr::ConnectionListener listener) override {
    return m_asyncClient.registerConnectionListener(std::move(listener));
  }
  // Releases the connection: later calls of either form fail with "client closed".
  void close() override { m_asyncClient.close(); }

 private:
  RemoteControlRegistrationAsyncImpl m_asyncClient;
};

#undef VYX_ICD_OPCUA_INTERFACE

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
}  // namespace opcua
}  // namespace generated

using generated::opcua::tavo::vyx::remotecontrol::RemoteControlRegistrationAsyncImpl;
using generated::opcua::tavo::vyx::remotecontrol::RemoteControlRegistrationSyncImpl;

extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Client_tavo_vyx_remotecontrol_RemoteControlRegistrationAsync(
    QUIB_OPCUA_CLIENT_PARAMS) {
  return tavo::quib::rr::newOpcUaClient<tavo::vyx::remotecontrol::RemoteControlRegistrationAsync,
                                        RemoteControlRegistrationAsyncImpl>(uri, standardQoS, quibSpecificProperties,
                                                                         quib);
}

extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Client_tavo_vyx_remotecontrol_RemoteControlRegistrationSync(
    QUIB_OPCUA_CLIENT_PARAMS) {
  return tavo::quib::rr::newOpcUaClient<tavo::vyx::remotecontrol::RemoteControlRegistrationSync,
                                        RemoteControlRegistrationSyncImpl>(uri, standardQoS, quibSpecificProperties,
                                                                        quib);
}
