#include "util/ResponseCheck.h"

namespace tavo {
namespace quib {
namespace util {

namespace ua = opcua::ua;

ResponseCheck checkResponse(const std::shared_ptr<const std::vector<std::uint8_t>>& message) {
  ResponseCheck check;
  ua::Decoder decoder(message);
  try {
    const ua::NodeId type = decoder.nodeId();
    const auto header = ua::decodeFields<ua::ResponseHeader>(decoder);
    const ua::StatusCode result = header.serviceResult & 0xFFFF0000u;
    check.sessionLost = result == ua::status::BadSessionIdInvalid || result == ua::status::BadSessionClosed ||
                        result == ua::status::BadSessionNotActivated ||
                        result == ua::status::BadSecureChannelIdInvalid || result == ua::status::BadSecureChannelClosed;
    if (check.sessionLost || type == ua::NodeId::numericId(0, ua::ServiceFault::ENCODING_ID)) {
      check.error = boost::copy_exception(QuibException(ua::statusCodeName(header.serviceResult)));
    }
  } catch (const ua::DecodeError& e) {
    check.error = boost::copy_exception(QuibException(std::string("BadDecodingError: ") + e.what()));
  }
  return check;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
