#ifndef QUIB_OPCUA_UA_UA_ERROR_H
#define QUIB_OPCUA_UA_UA_ERROR_H

#include <quib/opcua/ua/Types.h>

#include <stdexcept>
#include <string>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The stack's one exception: a status code and what happened. what() is the status code's name,
// followed by ": " and the detail when there is one ("BadDecodingError: negative length -2 at
// byte 17"). The client hands it to its callers as the framework's QuibException of that text.
class UaError : public std::runtime_error {
 public:
  explicit UaError(StatusCode status, const std::string& detail = std::string());
  StatusCode status() const { return status_; }
  std::string statusName() const { return statusCodeName(status_); }
  const std::string& detail() const { return detail_; }

 private:
  StatusCode status_;
  std::string detail_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
