#ifndef VYX_ICD_OPCUA_OPCUA_CLIENT_OPERATIONS_H
#define VYX_ICD_OPCUA_OPCUA_CLIENT_OPERATIONS_H

// Member makers of the OPC UA client bindings for an interface's operation list
// (vyx/icd/OperationList.h). The binding defines VYX_ICD_OPCUA_INTERFACE (the interface's name
// as the type-check messages print it) and, in the client class, `Operation`: an enum made with
// VYX_ICD_OPCUA_OPERATION_INDEX, so that operation i calls the URI's method pair i.

#include <cstddef>

// NAME,  (an enumerator per operation, in declaration order)
#define VYX_ICD_OPCUA_OPERATION_INDEX(RESULT, NAME, PARAMETERS, ARGUMENTS) NAME,

// future<result> name(parameters) override: one method call (quib::rr::OpcUaClientRrEntity).
#define VYX_ICD_OPCUA_ASYNC_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS)                            \
  ::tavo::quib::future<RESULT> NAME PARAMETERS override {                                            \
    return this->template operation<RESULT>(static_cast<std::size_t>(Operation::NAME),               \
                                            VYX_ICD_OPCUA_INTERFACE "::" #NAME " (return value)") ARGUMENTS; \
  }

// result name(parameters) override: the asynchronous delegate's call, waited for
// (quib::rr::OpcUaSyncClientBase).
#define VYX_ICD_OPCUA_SYNC_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS) \
  RESULT NAME PARAMETERS override { return this->wait(m_asyncClient.NAME ARGUMENTS); }

#endif
