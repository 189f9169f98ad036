/*
 * Turns a built-in type id into the pair of functions that encode one element or decode a run of
 * elements, so Variant code can work without a switch over types. Both functions are templates
 * instantiated per C++ representation and stored in one table. A decoded Variant gets a raw
 * pointer to its elements plus the storage that owns them; the caller still has to set its type
 * and array flag.
 */
#include "BuiltinTypes.h"

#include "Archive.h"

#include <memory>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

// The cast is unchecked: elements must point to an array of exactly the T named in the type's
// table entry.
template <class T>
void encodeElement(Encoder& encoder, const void* elements, std::size_t index) {
  EncodeArchive archive(encoder);
  archive(static_cast<const T*>(elements)[index]);
}

// Decoded elements, with the message bytes their views point into.
template <class T>
struct Elements {
  // Declared before items, so it is destroyed after them and the views never outlive their bytes.
  std::shared_ptr<const Bytes> buffer;
  std::unique_ptr<T[]> items;
};

template <class T>
Variant decodeElements(Decoder& decoder, std::size_t count) {
  Variant v;
  v.arrayLength = count;
  if (count == 0) {
    // A null array on the wire also arrives as count 0, so null and empty arrays both end here,
    // without storage.
    v.data = EMPTY_ARRAY_SENTINEL;
    return v;
  }
  // Charged before allocating, because small encodings can grow: a Variant element may take 1 byte
  // in the message but sizeof(Variant) in memory.
  decoder.charge(count * sizeof(T));
  auto elements = std::make_shared<Elements<T>>();
  elements->buffer = decoder.buffer();
  elements->items.reset(new T[count]);
  DecodeArchive archive(decoder);
  for (std::size_t i = 0; i < count; ++i) {
    archive(elements->items[i]);
  }
  // Read before the move below, which leaves elements null.
  v.data = elements->items.get();
  v.storage = std::move(elements);
  return v;
}

// T: the element's representation; several built-in types share one (String, ByteString and
// XmlElement are views; DateTime is an Int64, StatusCode a UInt32).
template <class T>
constexpr BuiltinType builtin(std::uint8_t id, const char* name, std::size_t minEncodedSize) {
  return {{id, name}, minEncodedSize, &encodeElement<T>, &decodeElements<T>};
}

// The entry of id n must sit at index n - 1. Each size is the smallest legal encoding, as a larger
// one would reject valid arrays: QualifiedName is 2 for the namespace plus 4 for the name's
// length, ExtensionObject 2 for the shortest NodeId plus 1 for the encoding byte.
const BuiltinType BUILTIN_TYPES[BUILTIN_TYPE_COUNT] = {
    builtin<bool>(1, "Boolean", 1),
    builtin<std::int8_t>(2, "SByte", 1),
    builtin<std::uint8_t>(3, "Byte", 1),
    builtin<std::int16_t>(4, "Int16", 2),
    builtin<std::uint16_t>(5, "UInt16", 2),
    builtin<std::int32_t>(6, "Int32", 4),
    builtin<std::uint32_t>(7, "UInt32", 4),
    builtin<std::int64_t>(8, "Int64", 8),
    builtin<std::uint64_t>(9, "UInt64", 8),
    builtin<float>(10, "Float", 4),
    builtin<double>(11, "Double", 8),
    builtin<String>(12, "String", 4),
    builtin<DateTime>(13, "DateTime", 8),
    builtin<Guid>(14, "Guid", 16),
    builtin<ByteString>(15, "ByteString", 4),
    builtin<String>(16, "XmlElement", 4),
    builtin<NodeId>(17, "NodeId", 2),
    builtin<ExpandedNodeId>(18, "ExpandedNodeId", 2),
    builtin<StatusCode>(19, "StatusCode", 4),
    builtin<QualifiedName>(20, "QualifiedName", 6),
    builtin<LocalizedText>(21, "LocalizedText", 1),
    builtin<ExtensionObject>(22, "ExtensionObject", 3),
    builtin<DataValue>(23, "DataValue", 1),
    builtin<Variant>(24, "Variant", 1),
    builtin<DiagnosticInfo>(25, "DiagnosticInfo", 1),
};

}  // namespace

const BuiltinType* builtinType(unsigned id) {
  return id >= 1 && id <= BUILTIN_TYPE_COUNT ? &BUILTIN_TYPES[id - 1] : nullptr;
}

const DataType* typeById(unsigned id) {
  const BuiltinType* builtin = builtinType(id);
  return builtin ? &builtin->type : nullptr;
}

namespace types {
// These indexes repeat the table order by hand, so moving an entry means changing them too.
const DataType* const Boolean = &BUILTIN_TYPES[0].type;
const DataType* const SByte = &BUILTIN_TYPES[1].type;
const DataType* const Byte = &BUILTIN_TYPES[2].type;
const DataType* const Int16 = &BUILTIN_TYPES[3].type;
const DataType* const UInt16 = &BUILTIN_TYPES[4].type;
const DataType* const Int32 = &BUILTIN_TYPES[5].type;
const DataType* const UInt32 = &BUILTIN_TYPES[6].type;
const DataType* const Int64 = &BUILTIN_TYPES[7].type;
const DataType* const UInt64 = &BUILTIN_TYPES[8].type;
const DataType* const Float = &BUILTIN_TYPES[9].type;
const DataType* const Double = &BUILTIN_TYPES[10].type;
const DataType* const String = &BUILTIN_TYPES[11].type;
const DataType* const DateTime = &BUILTIN_TYPES[12].type;
const DataType* const Guid = &BUILTIN_TYPES[13].type;
const DataType* const ByteString = &BUILTIN_TYPES[14].type;
const DataType* const XmlElement = &BUILTIN_TYPES[15].type;
const DataType* const NodeId = &BUILTIN_TYPES[16].type;
const DataType* const ExpandedNodeId = &BUILTIN_TYPES[17].type;
const DataType* const StatusCode = &BUILTIN_TYPES[18].type;
const DataType* const QualifiedName = &BUILTIN_TYPES[19].type;
const DataType* const LocalizedText = &BUILTIN_TYPES[20].type;
const DataType* const ExtensionObject = &BUILTIN_TYPES[21].type;
const DataType* const DataValue = &BUILTIN_TYPES[22].type;
const DataType* const Variant = &BUILTIN_TYPES[23].type;
const DataType* const DiagnosticInfo = &BUILTIN_TYPES[24].type;
}  // namespace types

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
