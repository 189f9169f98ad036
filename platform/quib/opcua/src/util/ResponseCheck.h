#ifndef QUIB_OPCUA_UTIL_RESPONSE_CHECK_H
#define QUIB_OPCUA_UTIL_RESPONSE_CHECK_H

#include "ua/Services.h"

#include <quib/QuibException.h>

#include <boost/exception_ptr.hpp>
#include <boost/throw_exception.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

struct ResponseCheck {
  std::optional<opcua::ua::UaError> fault;                // ServiceFault, session fault or undecodable header
  opcua::ua::StatusCode status = opcua::ua::STATUS_GOOD;  // the service result
  bool sessionLost = false;                               // the session or channel is gone: reconnect
  bool serviceFault = false;                              // the server refused the request itself

  // The fault as the framework's exception for the caller of the request (its text): a
  // ServiceFault of a live session as RefusedException, others as QuibException; null without.
  boost::exception_ptr callerFailure() const;
};

// Looks at the type id and the ResponseHeader of a response message.
ResponseCheck checkResponse(const std::shared_ptr<const std::vector<std::uint8_t>>& message);

// Decodes a whole response message of type T; throws UaError BadUnknownResponse for another
// type and BadDecodingError "<what> at byte <offset>" for malformed content.
template <class T>
T decodeResponse(const std::shared_ptr<const std::vector<std::uint8_t>>& message) {
  opcua::ua::Decoder decoder(message);
  const opcua::ua::NodeId type = decoder.nodeId();
  if (type != opcua::ua::NodeId::numericId(0, T::ENCODING_ID)) {
    throw opcua::ua::UaError(opcua::ua::status::BadUnknownResponse);
  }
  return opcua::ua::decodeFields<T>(decoder);
}

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
