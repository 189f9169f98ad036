#ifndef VYX_ICD_RUX_WIRE_FIELD_H
#define VYX_ICD_RUX_WIRE_FIELD_H

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/reflection.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace tavo {
namespace vyx {
namespace icd {

// The wire field that carries a parameter or result of an interface operation, by its C++ type:
//   std::string: string, std::int32_t: sfixed32, std::uint64_t: fixed64, bool: bool,
//   std::vector<std::string>: repeated string.
template <class T>
constexpr bool kIsWireValue = std::is_same<T, std::string>::value || std::is_same<T, std::int32_t>::value ||
                              std::is_same<T, std::uint64_t>::value || std::is_same<T, bool>::value ||
                              std::is_same<T, std::vector<std::string>>::value;

// Whether `field` carries values of type T.
template <class T>
bool fieldCarries(const google::protobuf::FieldDescriptor& field) {
  static_assert(kIsWireValue<T>, "no wire field for this type");
  using Field = google::protobuf::FieldDescriptor;
  if (std::is_same<T, std::vector<std::string>>::value) {
    return field.is_repeated() && field.type() == Field::TYPE_STRING;
  }
  if (field.is_repeated()) return false;
  if (std::is_same<T, std::string>::value) return field.type() == Field::TYPE_STRING;
  if (std::is_same<T, std::int32_t>::value) return field.cpp_type() == Field::CPPTYPE_INT32;
  if (std::is_same<T, std::uint64_t>::value) return field.cpp_type() == Field::CPPTYPE_UINT64;
  return field.cpp_type() == Field::CPPTYPE_BOOL;
}

// Sets `field` (one that carries T) of `message` to `value`.
template <class T>
void writeField(google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field, const T& value) {
  static_assert(kIsWireValue<T>, "no wire field for this type");
  const google::protobuf::Reflection& reflection = *message.GetReflection();
  if constexpr (std::is_same<T, std::vector<std::string>>::value) {
    reflection.ClearField(&message, &field);
    for (const std::string& text : value) reflection.AddString(&message, &field, text);
  } else if constexpr (std::is_same<T, std::string>::value) {
    reflection.SetString(&message, &field, value);
  } else if constexpr (std::is_same<T, std::int32_t>::value) {
    reflection.SetInt32(&message, &field, value);
  } else if constexpr (std::is_same<T, std::uint64_t>::value) {
    reflection.SetUInt64(&message, &field, value);
  } else {
    reflection.SetBool(&message, &field, value);
  }
}

// The value of `field` (one that carries T) of `message`; the field's default when unset.
template <class T>
T readField(const google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field) {
  static_assert(kIsWireValue<T>, "no wire field for this type");
  const google::protobuf::Reflection& reflection = *message.GetReflection();
  if constexpr (std::is_same<T, std::vector<std::string>>::value) {
    const auto list = reflection.GetRepeatedFieldRef<std::string>(message, &field);
    return T(list.begin(), list.end());
  } else if constexpr (std::is_same<T, std::string>::value) {
    return reflection.GetString(message, &field);
  } else if constexpr (std::is_same<T, std::int32_t>::value) {
    return reflection.GetInt32(message, &field);
  } else if constexpr (std::is_same<T, std::uint64_t>::value) {
    return reflection.GetUInt64(message, &field);
  } else {
    return reflection.GetBool(message, &field);
  }
}

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

#endif
