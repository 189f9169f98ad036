// OPC UA clients of the broker service: operation i is one call of the URI's method pair i.
#include "vyx/icd/datatransfer/DataBrokerOperations.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationAsync.h"
#include "vyx/icd/datatransfer/DataBrokerRegistrationSync.h"
#include "vyx/icd/opcua/OpcUaClientOperations.h"

namespace generated {
namespace tavo {
namespace opcua {

template <class I>
struct RrInterfaceTraits;

template <>
struct RrInterfaceTraits<::tavo::vyx::datatransfer::DataBrokerRegistrationAsync> {
  static std::size_t methodCount() { return 23; }
};

}  // namespace opcua
}  // namespace tavo

namespace opcua {
namespace tavo {
namespace vyx {
namespace datatransfer {

#define VYX_ICD_OPCUA_INTERFACE "DataBrokerRegistration"
VYX_ICD_OPCUA_CLIENT_CLASSES(
    DataBrokerRegistrationAsyncImpl, DataBrokerRegistrationSyncImpl,
    ::tavo::vyx::datatransfer::DataBrokerRegistrationAsync, ::tavo::vyx::datatransfer::DataBrokerRegistrationSync,
    VYX_DATA_BROKER_OPERATIONS,
    ::generated::tavo::opcua::RrInterfaceTraits<::tavo::vyx::datatransfer::DataBrokerRegistrationAsync>::methodCount())
#undef VYX_ICD_OPCUA_INTERFACE

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
}  // namespace opcua
}  // namespace generated

VYX_ICD_OPCUA_CLIENT_ENTRY(tavo_vyx_datatransfer_DataBrokerRegistrationAsync,
                           ::tavo::vyx::datatransfer::DataBrokerRegistrationAsync,
                           ::generated::opcua::tavo::vyx::datatransfer::DataBrokerRegistrationAsyncImpl)
VYX_ICD_OPCUA_CLIENT_ENTRY(tavo_vyx_datatransfer_DataBrokerRegistrationSync,
                           ::tavo::vyx::datatransfer::DataBrokerRegistrationSync,
                           ::generated::opcua::tavo::vyx::datatransfer::DataBrokerRegistrationSyncImpl)
