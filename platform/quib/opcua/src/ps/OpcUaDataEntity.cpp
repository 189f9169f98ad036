/*
 * Moves single fields between C++ values and OPC UA DataValues: flatten() and view() wrap a field
 * for writing, while rebuild() and the typed readers check the received type first and then copy
 * the value out.
 */
#include <quib/opcua/ps/OpcUaDataEntity.h>
#include <quib/opcua/rr/TypeCheck.h>

namespace tavo {
namespace quib {
namespace ps {

namespace ua = opcua::ua;

OpcUaSerializer::~OpcUaSerializer() = default;

namespace leaf {

void view(ua::DataValue& out, const ua::DataType* type, const void* field) {
  out = ua::DataValue{};
  out.hasValue = true;
  out.value.type = type;
  // Only the address is stored, so the field must stay alive and in place for as long as `out` is
  // used.
  out.value.data = field;
}

std::int32_t int32(const ua::DataValue& in, const char* field) {
  util::ensureCorrectType(in.value, ua::types::Int32, field);
  return in.value.scalar<std::int32_t>();
}

std::uint64_t uint64(const ua::DataValue& in, const char* field) {
  util::ensureCorrectType(in.value, ua::types::UInt64, field);
  return in.value.scalar<std::uint64_t>();
}

std::string bytes(const ua::DataValue& in, const ua::DataType* type, const char* field) {
  util::ensureCorrectType(in.value, type, field);
  return ua::toStdString(in.value.scalar<ua::String>());
}

void StringHolder::flatten(ua::DataValue& out) const {
  // Kept in the member because `out` stores its address; a local would be gone on return.
  view = ua::viewOf(value);
  leaf::view(out, ua::types::String, &view);
}

void StringHolder::rebuild(const ua::DataValue& in, const char* field) { value = bytes(in, ua::types::String, field); }

}  // namespace leaf
}  // namespace ps
}  // namespace quib
}  // namespace tavo
