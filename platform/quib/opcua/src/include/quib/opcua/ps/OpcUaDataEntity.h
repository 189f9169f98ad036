#ifndef QUIB_OPCUA_PS_OPCUA_DATA_ENTITY_H
#define QUIB_OPCUA_PS_OPCUA_DATA_ENTITY_H

#include <quib/opcua/ua/Types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace tavo {
namespace quib {
namespace ps {

// A value as OPC UA data values, one per leaf field in field order (nested values flattened in
// place): data value k travels in node k of a topic.
class OpcUaSerializer {
 public:
  virtual ~OpcUaSerializer();
  virtual std::size_t getDataValueCount() const = 0;
  // Refreshes the data values from the fields and returns the first. Each holds only a scalar
  // variant that views its field (nothing allocated, no payload copied); they stay valid until
  // the value or one of its nested values changes or is destroyed.
  virtual const opcua::ua::DataValue* getOpcUaDataValues() const = 0;
  // Sets every field from getDataValueCount() data values. A data value of another type (or an
  // empty one) throws std::runtime_error "field <name>: expected data type <E>, received <R>";
  // the fields before it keep their new values.
  virtual void setOpcUaDataValues(const opcua::ua::DataValue* values) = 0;
};

// The OPC UA form of value type T. Invariant: its nested holders always point to OPC UA forms
// of their own (a new value makes them; copies and setters copy into them, never share).
template <class T>
class OpcUaDataEntity : public virtual OpcUaSerializer {
 public:
  // Sets every field from `from`, any implementation of T, through its getters; nested values
  // are copied into this value's nested forms.
  virtual void copy(const T& from) = 0;
};

// Per value type: `static constexpr std::size_t dataValueCount` and
// `static std::unique_ptr<T> makeImpl()`, a new empty OPC UA form of T.
template <class T>
struct QuibOpcUaTraits;

// Building blocks of the forms' flattening and rebuilding.
namespace leaf {

// `out` becomes a data value holding only a scalar of `type` that views `field`.
void view(opcua::ua::DataValue& out, const opcua::ua::DataType* type, const void* field);

// Values of the leaves; a wrong type throws the type-check text naming `field`.
std::int32_t int32(const opcua::ua::DataValue& in, const char* field);
std::uint64_t uint64(const opcua::ua::DataValue& in, const char* field);
// A String or ByteString leaf's bytes (a new string of exactly their length).
std::string bytes(const opcua::ua::DataValue& in, const opcua::ua::DataType* type, const char* field);

// A string field and its OPC UA String view (an empty string is an empty, never a null, String).
struct StringHolder {
  std::string value;
  mutable opcua::ua::String view;

  void flatten(opcua::ua::DataValue& out) const;
  void rebuild(const opcua::ua::DataValue& in, const char* field);
};

// An enum field and the Int32 copy that travels; any integer is taken back as is.
template <class E>
struct EnumHolder {
  E value{};
  mutable std::int32_t raw = 0;

  void flatten(opcua::ua::DataValue& out) const {
    raw = static_cast<std::int32_t>(value);
    view(out, opcua::ua::types::Int32, &raw);
  }
  void rebuild(const opcua::ua::DataValue& in, const char* field) { value = static_cast<E>(int32(in, field)); }
};

// A nested value must be an OPC UA form (else std::bad_cast).
template <class N>
const OpcUaSerializer& formOf(const N& nested) {
  return dynamic_cast<const OpcUaSerializer&>(nested);
}
template <class N>
OpcUaSerializer& formOf(N& nested) {
  return dynamic_cast<OpcUaSerializer&>(nested);
}

// Copies the nested value's data-value records (not the payload) to out[0..count).
template <class N>
void flattenNested(const N& nested, opcua::ua::DataValue* out) {
  const OpcUaSerializer& f = formOf(nested);
  const opcua::ua::DataValue* values = f.getOpcUaDataValues();
  for (std::size_t k = 0; k < f.getDataValueCount(); ++k) {
    out[k] = values[k];
  }
}

// Copies `from` into the nested OPC UA form `into` (a null `from` throws std::invalid_argument).
template <class N>
void copyNested(N& into, const std::shared_ptr<N>& from, const char* field) {
  if (!from) {
    throw std::invalid_argument(std::string("null value for ") + field);
  }
  dynamic_cast<OpcUaDataEntity<N>&>(into).copy(*from);
}

}  // namespace leaf
}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
