#ifndef QUIB_OPCUA_RR_TYPE_CHECK_H
#define QUIB_OPCUA_RR_TYPE_CHECK_H

#include <quib/opcua/ua/Types.h>

#include <string>

namespace tavo {
namespace quib {
namespace util {

enum class ValueShape { Scalar, ArrayOrScalar };

// What a variant holds, as the type-check message names it: the type name, "<name>[]" for an
// array, "(empty)" for an empty variant.
std::string receivedTypeName(const opcua::ua::Variant& value);

// Throws std::runtime_error "field <field>: expected data type <expected>, received <what>"
// unless the variant holds `expected`: a scalar for Scalar (an array is a mismatch); an array
// or a scalar for ArrayOrScalar.
void ensureCorrectType(const opcua::ua::Variant& value, const opcua::ua::DataType* expected, const std::string& field,
                       ValueShape shape = ValueShape::Scalar);

}  // namespace util
}  // namespace quib
}  // namespace tavo

#endif
