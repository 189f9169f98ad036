#ifndef VYX_ICD_OPERATION_LIST_H
#define VYX_ICD_OPERATION_LIST_H

// Each interface lists its request/reply operations once, as a macro LIST(X) that calls
//
//   X(result, name, (parameters), (arguments))
//
// for each operation in wire order; the arguments are the parameters' names, e.g.
//
//   X(std::int32_t, UnregisterSubscriber,
//     (const std::string& data_stream_identifier, const std::string& subscriber_uuid),
//     (data_stream_identifier, subscriber_uuid))
//
// The interface's forms, the bindings' clients, dispatchers and adapters and the tests' mocks
// declare one member per operation by passing LIST a member maker: the two below for the
// interface's forms, the bindings' own (vyx/icd/rux/) for the bindings.

// virtual result name(parameters) = 0;  (the synchronous form)
#define VYX_ICD_SYNC_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS) virtual RESULT NAME PARAMETERS = 0;

// virtual future<result> name(parameters) = 0;  (the asynchronous form)
#define VYX_ICD_ASYNC_OPERATION(RESULT, NAME, PARAMETERS, ARGUMENTS) \
  virtual ::tavo::quib::future<RESULT> NAME PARAMETERS = 0;

#endif
