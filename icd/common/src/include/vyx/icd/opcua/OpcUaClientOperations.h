#ifndef VYX_ICD_OPCUA_OPCUA_CLIENT_OPERATIONS_H
#define VYX_ICD_OPCUA_OPCUA_CLIENT_OPERATIONS_H

// The OPC UA client classes of an interface, made from its operation list
// (vyx/icd/OperationList.h) by VYX_ICD_OPCUA_CLIENT_CLASSES. The binding defines
// VYX_ICD_OPCUA_INTERFACE (the interface's name as the type-check messages print it).

#include <quib/opcua/EntryPoints.h>
#include <quib/opcua/rr/OpcUaClientRrEntity.h>
#include <quib/opcua/rr/OpcUaSyncClientBase.h>

#include <cstddef>

// NAME,  (an enumerator per operation, in declaration order)
#define VYX_ICD_OPCUA_OPERATION_INDEX(RESULT, NAME, PARAMETERS, ARGUMENTS) NAME,

// future<result> name(parameters) override: one method call (quib::rr::OpcUaClientRrEntity).
#define VYX_ICD_OPCUA_ASYNC_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS)                                   \
  ::tavo::quib::future<RESULT> NAME PARAMETERS override {                                                    \
    return this->template operation<RESULT>(static_cast<std::size_t>(Operation::NAME),                       \
                                            VYX_ICD_OPCUA_INTERFACE "::" #NAME " (return value)") ARGUMENTS; \
  }

// result name(parameters) override: the asynchronous delegate's call, waited for
// (quib::rr::OpcUaSyncClientBase).
#define VYX_ICD_OPCUA_SYNC_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS) \
  RESULT NAME PARAMETERS override { return this->wait(m_asyncClient.NAME ARGUMENTS); }

// ASYNC_IMPL: the asynchronous form ASYNC_FORM, operation i one call of the URI's method pair i.
// SYNC_IMPL: the synchronous form SYNC_FORM around an ASYNC_IMPL member m_asyncClient; its
// close() releases the connection, after which calls of either form fail with "client closed".
#define VYX_ICD_OPCUA_CLIENT_CLASSES(ASYNC_IMPL, SYNC_IMPL, ASYNC_FORM, SYNC_FORM, OPERATIONS, METHOD_COUNT)       \
  class ASYNC_IMPL : public virtual ASYNC_FORM, public virtual ::tavo::quib::rr::OpcUaClientRrEntity<ASYNC_FORM> { \
   public:                                                                                                         \
    enum class Operation : std::size_t { OPERATIONS(VYX_ICD_OPCUA_OPERATION_INDEX) };                              \
    explicit ASYNC_IMPL(QUIB_OPCUA_CLIENT_PARAMS)                                                                  \
        : ::tavo::quib::rr::OpcUaClientRrEntity<ASYNC_FORM>(uri, standardQoS, quibSpecificProperties, quib,        \
                                                            METHOD_COUNT) {}                                       \
    OPERATIONS(VYX_ICD_OPCUA_ASYNC_OPERATION)                                                                      \
  };                                                                                                               \
  class SYNC_IMPL : public virtual SYNC_FORM, public virtual ::tavo::quib::rr::OpcUaSyncClientBase {               \
   public:                                                                                                         \
    explicit SYNC_IMPL(QUIB_OPCUA_CLIENT_PARAMS)                                                                   \
        : ::tavo::quib::rr::OpcUaSyncClientBase(standardQoS, quib),                                                \
          m_asyncClient(uri, standardQoS, quibSpecificProperties, quib) {}                                         \
    OPERATIONS(VYX_ICD_OPCUA_SYNC_OPERATION)                                                                       \
    ::tavo::quib::future<void> asyncConnect() override { return m_asyncClient.asyncConnect(); }                    \
    ::tavo::quib::rr::ListenerRegistration registerConnectionListener(                                             \
        ::tavo::quib::rr::ConnectionListener listener) override {                                                  \
      return m_asyncClient.registerConnectionListener(std::move(listener));                                        \
    }                                                                                                              \
    void close() override { m_asyncClient.close(); }                                                               \
                                                                                                                   \
   private:                                                                                                        \
    ASYNC_IMPL m_asyncClient;                                                                                      \
  };

// The exported entry point generated_opcua_Client_<TYPE_NAME> that makes an IMPL seen as FORM.
#define VYX_ICD_OPCUA_CLIENT_ENTRY(TYPE_NAME, FORM, IMPL)                                                \
  extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Client_##TYPE_NAME(QUIB_OPCUA_CLIENT_PARAMS) {       \
    return ::tavo::quib::rr::newOpcUaClient<FORM, IMPL>(uri, standardQoS, quibSpecificProperties, quib); \
  }

#endif
