// OPC UA clients of the broker service: operation i is one call of the URI's method pair i.
#include <quib/opcua/EntryPoints.h>
#include <quib/opcua/rr/OpcUaClientRrEntity.h>
#include <quib/opcua/rr/OpcUaSyncClientBase.h>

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

namespace quib = ::tavo::quib;
using ::tavo::vyx::datatransfer::DataBrokerRegistrationAsync;
using ::tavo::vyx::datatransfer::DataBrokerRegistrationSync;

#define VYX_ICD_OPCUA_INTERFACE "DataBrokerRegistration"

class DataBrokerRegistrationAsyncImpl : public virtual DataBrokerRegistrationAsync,
                                        public virtual quib::rr::OpcUaClientRrEntity<DataBrokerRegistrationAsync> {
 public:
  enum class Operation : std::size_t { VYX_DATA_BROKER_OPERATIONS(VYX_ICD_OPCUA_OPERATION_INDEX) };

  DataBrokerRegistrationAsyncImpl(QUIB_OPCUA_CLIENT_PARAMS)
      : quib::rr::OpcUaClientRrEntity<DataBrokerRegistrationAsync>(
            uri, standardQoS, quibSpecificProperties, quib,
            ::generated::tavo::opcua::RrInterfaceTraits<DataBrokerRegistrationAsync>::methodCount()) {}

  VYX_DATA_BROKER_OPERATIONS(VYX_ICD_OPCUA_ASYNC_OPERATION)
};

class DataBrokerRegistrationSyncImpl : public virtual DataBrokerRegistrationSync,
                                       public virtual quib::rr::OpcUaSyncClientBase {
 public:
  DataBrokerRegistrationSyncImpl(QUIB_OPCUA_CLIENT_PARAMS)
      : quib::rr::OpcUaSyncClientBase(standardQoS, quib),
        m_asyncClient(uri, standardQoS, quibSpecificProperties, quib) {}

  VYX_DATA_BROKER_OPERATIONS(VYX_ICD_OPCUA_SYNC_OPERATION)

  quib::future<void> asyncConnect() override { return m_asyncClient.asyncConnect(); }
  quib::rr::ListenerRegistration registerConnectionListener(quib::rr::ConnectionListener listener) override {
    return m_asyncClient.registerConnectionListener(std::move(listener));
  }
  // Releases the connection: later calls of either form fail with "client closed".
  void close() override { m_asyncClient.close(); }

 private:
  DataBrokerRegistrationAsyncImpl m_asyncClient;
};

#undef VYX_ICD_OPCUA_INTERFACE

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
}  // namespace opcua
}  // namespace generated

using generated::opcua::tavo::vyx::datatransfer::DataBrokerRegistrationAsyncImpl;
using generated::opcua::tavo::vyx::datatransfer::DataBrokerRegistrationSyncImpl;

extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Client_tavo_vyx_datatransfer_DataBrokerRegistrationAsync(
    QUIB_OPCUA_CLIENT_PARAMS) {
  return tavo::quib::rr::newOpcUaClient<tavo::vyx::datatransfer::DataBrokerRegistrationAsync,
                                        DataBrokerRegistrationAsyncImpl>(uri, standardQoS, quibSpecificProperties,
                                                                         quib);
}

extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Client_tavo_vyx_datatransfer_DataBrokerRegistrationSync(
    QUIB_OPCUA_CLIENT_PARAMS) {
  return tavo::quib::rr::newOpcUaClient<tavo::vyx::datatransfer::DataBrokerRegistrationSync,
                                        DataBrokerRegistrationSyncImpl>(uri, standardQoS, quibSpecificProperties,
                                                                        quib);
}
