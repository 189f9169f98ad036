#include "MetaDataBlock.h"

#include <vyx/VyxConstants.h>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>
#include <google/protobuf/unknown_field_set.h>

namespace vyx {

namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using google::protobuf::Reflection;

// True when the message, or a message inside it, holds a field whose number the schema gives
// but whose wire type differs from the schema's: damage, or a block of another kind. Fields of
// numbers the schema does not give come from a newer producer's schema and are skipped.
bool HoldsMistypedFields(const Message& message) {
  const Reflection* reflection = message.GetReflection();
  const google::protobuf::UnknownFieldSet& unknown = reflection->GetUnknownFields(message);
  for (int i = 0; i < unknown.field_count(); ++i) {
    if (message.GetDescriptor()->FindFieldByNumber(unknown.field(i).number()) != nullptr) {
      return true;
    }
  }
  std::vector<const FieldDescriptor*> fields;
  reflection->ListFields(message, &fields);
  for (const FieldDescriptor* field : fields) {
    if (field->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE) {
      continue;
    }
    if (!field->is_repeated()) {
      if (HoldsMistypedFields(reflection->GetMessage(message, field))) {
        return true;
      }
      continue;
    }
    for (int i = 0; i < reflection->FieldSize(message, field); ++i) {
      if (HoldsMistypedFields(reflection->GetRepeatedMessage(message, field, i))) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool WriteMetaDataBlock(const Message& message, std::vector<unsigned char>& block) {
  block.clear();
  const size_t size = message.ByteSizeLong();
  if (size > static_cast<size_t>(META_DATA_LENGTH)) {
    return false;
  }
  block.resize(size);
  if (!message.SerializeToArray(block.data(), static_cast<int>(size))) {
    block.clear();
    return false;
  }
  return true;
}

bool ReadMetaDataBlock(int length, const std::vector<unsigned char>& bytes, Message& message) {
  message.Clear();
  if (length < 0 || length > META_DATA_LENGTH || static_cast<size_t>(length) > bytes.size()) {
    return false;
  }
  // The partial parse does not log; completeness is checked here.
  if (!message.ParsePartialFromArray(bytes.data(), length) || !message.IsInitialized() ||
      HoldsMistypedFields(message)) {
    message.Clear();
    return false;
  }
  return true;
}

}  // namespace vyx
