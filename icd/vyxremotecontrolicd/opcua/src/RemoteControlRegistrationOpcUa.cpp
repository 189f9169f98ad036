// OPC UA clients of the remote-control service: operation i is one call of the URI's method pair i.
#include "vyx/icd/remotecontrol/RemoteControlOperations.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationAsync.h"
#include "vyx/icd/remotecontrol/RemoteControlRegistrationSync.h"
#include "vyx/icd/opcua/OpcUaClientOperations.h"

namespace generated {
namespace tavo {
namespace opcua {

// The primary template has no definition, so asking for the method count of an interface without a
// specialization fails to compile.
template <class I>
struct RrInterfaceTraits;

template <>
struct RrInterfaceTraits<::tavo::vyx::remotecontrol::RemoteControlRegistrationAsync> {
  // This constant is kept apart from VYX_REMOTE_CONTROL_OPERATIONS, and nothing here ties the two
  // together. Adding an operation to that list means revisiting this number.
  static std::size_t methodCount() { return 1; }
};

}  // namespace opcua
}  // namespace tavo

namespace opcua {
namespace tavo {
namespace vyx {
namespace remotecontrol {

#define VYX_ICD_OPCUA_INTERFACE "RemoteControlRegistration"
// The leading :: is needed in these arguments. Inside generated::opcua a plain tavo finds
// generated::opcua::tavo first, neither the global namespace of the interfaces nor generated::tavo
// with the traits.
VYX_ICD_OPCUA_CLIENT_CLASSES(RemoteControlRegistrationAsyncImpl, RemoteControlRegistrationSyncImpl,
                             ::tavo::vyx::remotecontrol::RemoteControlRegistrationAsync,
                             ::tavo::vyx::remotecontrol::RemoteControlRegistrationSync, VYX_REMOTE_CONTROL_OPERATIONS,
                             ::generated::tavo::opcua::RrInterfaceTraits<
                                 ::tavo::vyx::remotecontrol::RemoteControlRegistrationAsync>::methodCount())
#undef VYX_ICD_OPCUA_INTERFACE

}  // namespace remotecontrol
}  // namespace vyx
}  // namespace tavo
}  // namespace opcua
}  // namespace generated

// Expanded outside all namespaces, hence the full names. The first argument is the interface's
// qualified name with underscores for ::, the same text QuibTypeTraits gives as its name.
VYX_ICD_OPCUA_CLIENT_ENTRY(tavo_vyx_remotecontrol_RemoteControlRegistrationAsync,
                           ::tavo::vyx::remotecontrol::RemoteControlRegistrationAsync,
                           ::generated::opcua::tavo::vyx::remotecontrol::RemoteControlRegistrationAsyncImpl)
VYX_ICD_OPCUA_CLIENT_ENTRY(tavo_vyx_remotecontrol_RemoteControlRegistrationSync,
                           ::tavo::vyx::remotecontrol::RemoteControlRegistrationSync,
                           ::generated::opcua::tavo::vyx::remotecontrol::RemoteControlRegistrationSyncImpl)
