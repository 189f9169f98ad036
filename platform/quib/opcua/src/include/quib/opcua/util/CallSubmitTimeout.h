#ifndef QUIB_OPCUA_UTIL_CALL_SUBMIT_TIMEOUT_H
#define QUIB_OPCUA_UTIL_CALL_SUBMIT_TIMEOUT_H

#include <quib/QuibProperties.h>

namespace tavo {
namespace quib {
namespace util {

// "opc.asyncCallSubmitTimeoutMs" (default 1000): how long a request waits for the session before
// it fails unsent. An unparsable value throws the property error.
inline int callSubmitTimeoutMs(const QuibProperties& properties) {
  return getQuibProperty<int>(properties, "opc.asyncCallSubmitTimeoutMs", 1000);
}

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
