#ifndef QUIB_OPCUA_UA_BUILTIN_TYPES_H
#define QUIB_OPCUA_UA_BUILTIN_TYPES_H

#include <quib/opcua/ua/Types.h>

#include <cstddef>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

class Encoder;
class Decoder;

// One of the 25 built-in types of the binary encoding: its id and name, and how the encoder
// and the decoder handle its elements in a Variant (the representation given at ua::Variant).
struct BuiltinType {
  DataType type;
  std::size_t minEncodedSize;  // of one element: bounds an array's count by the bytes left
  void (*encodeElement)(Encoder& encoder, const void* elements, std::size_t index);
  // `count` elements (1 for a scalar) into a Variant that owns them.
  Variant (*decodeElements)(Decoder& decoder, std::size_t count);
};

// The table's entry of a type id; null outside 1..25.
const BuiltinType* builtinType(unsigned id);

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
