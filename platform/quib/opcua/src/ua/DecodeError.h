#ifndef QUIB_OPCUA_UA_DECODE_ERROR_H
#define QUIB_OPCUA_UA_DECODE_ERROR_H

#include <cstddef>
#include <stdexcept>
#include <string>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The decoder's only exception: the input does not hold what it was read as.
class DecodeError : public std::runtime_error {
 public:
  DecodeError(const std::string& what, std::size_t offset)
      : std::runtime_error(what + " at byte " + std::to_string(offset)), offset_(offset) {}
  std::size_t offset() const { return offset_; }

 private:
  std::size_t offset_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
