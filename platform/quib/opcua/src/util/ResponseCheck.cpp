/*
 * Sorts a response by its type id and header alone, leaving the body undecoded. checkResponse()
 * fills in the result, and callerFailure() turns its fault into the exception for the caller.
 */
#include "util/ResponseCheck.h"

namespace tavo {
namespace quib {
namespace util {

namespace ua = opcua::ua;

namespace {

// For example 0x80250480 becomes 0x80250000, so info bits do not spoil the comparisons below.
constexpr ua::StatusCode STATUS_CODE_MASK = 0xFFFF0000u;  // without the info bits

}  // namespace

boost::exception_ptr ResponseCheck::callerFailure() const {
  if (!fault) {
    return boost::exception_ptr();
  }
  if (serviceFault && !sessionLost) {
    return boost::copy_exception(RefusedException(fault->what()));
  }
  return boost::copy_exception(QuibException(fault->what()));
}

ResponseCheck checkResponse(const std::shared_ptr<const std::vector<std::uint8_t>>& message) {
  ResponseCheck check;
  ua::Decoder decoder(message);
  try {
    const ua::NodeId type = decoder.nodeId();
    const auto header = ua::decodeFields<ua::ResponseHeader>(decoder);
    const ua::StatusCode result = header.serviceResult & STATUS_CODE_MASK;
    check.status = header.serviceResult;
    check.sessionLost = result == ua::status::BadSessionIdInvalid || result == ua::status::BadSessionClosed ||
                        result == ua::status::BadSessionNotActivated ||
                        result == ua::status::BadSecureChannelIdInvalid || result == ua::status::BadSecureChannelClosed;
    check.serviceFault = type == ua::NodeId::numericId(0, ua::ServiceFault::ENCODING_ID);
    // A bad result in an ordinary response sets no fault, so that message still reaches the
    // requester whole.
    if (check.sessionLost || check.serviceFault) {
      check.fault = ua::UaError(header.serviceResult);
    }
  } catch (const ua::UaError& e) {
    // status keeps its good default when the header cannot be decoded, so test fault, not status,
    // for success.
    check.fault = e;
  }
  return check;
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
