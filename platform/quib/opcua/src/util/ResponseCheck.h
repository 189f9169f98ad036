#ifndef QUIB_OPCUA_UTIL_RESPONSE_CHECK_H
#define QUIB_OPCUA_UTIL_RESPONSE_CHECK_H

#include "ua/Services.h"

#include <quib/QuibException.h>

#include <boost/exception_ptr.hpp>
#include <boost/throw_exception.hpp>

#include <memory>
#include <vector>

namespace tavo {
namespace quib {
namespace util {

struct ResponseCheck {
  boost::exception_ptr error;  // ServiceFault, session fault or undecodable header
  bool sessionLost = false;    // the session or channel is gone: reconnect
};

// Looks at the type id and the ResponseHeader of a response message.
ResponseCheck checkResponse(const std::shared_ptr<const std::vector<std::uint8_t>>& message);

// Decodes a whole response message of type T; throws QuibException "BadUnknownResponse" for
// another type and "BadDecodingError: <what> at byte <offset>" for malformed content.
template <class T>
T decodeResponse(const std::shared_ptr<const std::vector<std::uint8_t>>& message) {
  opcua::ua::Decoder decoder(message);
  try {
    const opcua::ua::NodeId type = decoder.nodeId();
    if (type != opcua::ua::NodeId::numericId(0, T::ENCODING_ID)) {
      boost::throw_exception(QuibException("BadUnknownResponse"));
    }
    return opcua::ua::decodeFields<T>(decoder);
  } catch (const opcua::ua::DecodeError& e) {
    boost::throw_exception(QuibException(std::string("BadDecodingError: ") + e.what()));
  }
}

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
