#ifndef VYX_ICD_RUX_LIST_CONVERSION_H
#define VYX_ICD_RUX_LIST_CONVERSION_H

#include <google/protobuf/repeated_field.h>

#include <string>
#include <vector>

namespace tavo {
namespace vyx {
namespace icd {

// Lists of texts between the interfaces (std::vector) and the wire (repeated string).
inline std::vector<std::string> toVector(
    const google::protobuf::RepeatedPtrField<std::string>& list) {
  return std::vector<std::string>(list.begin(), list.end());
}

inline void fillList(google::protobuf::RepeatedPtrField<std::string>* target,
                     const std::vector<std::string>& list) {
  target->Clear();
  target->Reserve(static_cast<int>(list.size()));
  for (const auto& text : list) *target->Add() = text;
}

}  // namespace icd
}  // namespace vyx
}  // namespace tavo

#endif
