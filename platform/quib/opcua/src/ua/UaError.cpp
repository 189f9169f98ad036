#include "UaError.h"

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

UaError::UaError(StatusCode status, const std::string& detail)
    : std::runtime_error(detail.empty() ? statusCodeName(status) : statusCodeName(status) + ": " + detail),
      status_(status),
      detail_(detail) {}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
