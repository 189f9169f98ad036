/*
 * Checks the type of a received value and, on a mismatch, throws an error naming the field, the
 * expected and the received type.
 */
#include <quib/opcua/rr/TypeCheck.h>

#include <stdexcept>

namespace tavo {
namespace quib {
namespace util {

std::string receivedTypeName(const opcua::ua::Variant& value) {
  if (value.isEmpty()) {
    return "(empty)";
  }
  return std::string(value.type->name) + (value.isArray ? "[]" : "");
}

void ensureCorrectType(const opcua::ua::Variant& value, const opcua::ua::DataType* expected, const std::string& field,
                       ValueShape shape) {
  // Types are compared by address, so `expected` must be the same descriptor object the value
  // refers to; arrays pass only with ArrayOrScalar.
  if (value.type == expected && (shape == ValueShape::ArrayOrScalar || !value.isArray)) {
    return;
  }
  throw std::runtime_error("field " + field + ": expected data type " + expected->name + ", received " +
                           receivedTypeName(value));
}

}  // namespace util
}  // namespace quib
}  // namespace tavo
