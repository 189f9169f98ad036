/*
 * Translates structures to and from the OPC UA binary encoding. One archive sends each field to an
 * Encoder, the other fills it from a Decoder, and overload resolution picks the call by the
 * field's type; vectors and nested structures recurse into the same archive. As both run over the
 * same fields() list, its order is the wire order in both directions. The functions at the end
 * wrap this for plain fields, whole messages and ExtensionObject bodies.
 */
#ifndef QUIB_OPCUA_UA_ARCHIVE_H
#define QUIB_OPCUA_UA_ARCHIVE_H

#include "Decoder.h"
#include "Encoder.h"

#include <type_traits>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// A NodeId kept as the bytes it arrived in, sent back verbatim (session tokens).
struct RawNodeId {
  std::vector<std::uint8_t> encoded;
};

// Structures are described once as field lists, `template <class A> void fields(A&, T&)`;
// these two archives visit them to encode and to decode.
class EncodeArchive {
 public:
  // Holds only a reference, so the encoder must outlive the archive.
  explicit EncodeArchive(Encoder& encoder) : e_(encoder) {}

  void operator()(const bool& v) { e_.boolean(v); }
  void operator()(const std::int8_t& v) { e_.sbyte(v); }
  void operator()(const std::uint8_t& v) { e_.byte(v); }
  void operator()(const std::int16_t& v) { e_.i16(v); }
  void operator()(const std::uint16_t& v) { e_.u16(v); }
  void operator()(const std::int32_t& v) { e_.i32(v); }
  void operator()(const std::uint32_t& v) { e_.u32(v); }
  void operator()(const std::int64_t& v) { e_.i64(v); }
  void operator()(const std::uint64_t& v) { e_.u64(v); }
  void operator()(const float& v) { e_.f32(v); }
  void operator()(const double& v) { e_.f64(v); }
  void operator()(const String& v) { e_.string(v); }
  void operator()(const std::optional<std::string>& v) { e_.string(v); }
  void operator()(const Guid& v) { e_.guid(v); }
  void operator()(const NodeId& v) { e_.nodeId(v); }
  void operator()(const ExpandedNodeId& v) { e_.expandedNodeId(v); }
  void operator()(const RawNodeId& v) {
    // With no bytes held, a default NodeId is written, because writing nothing would shift the
    // fields after it.
    if (v.encoded.empty()) {
      e_.nodeId(NodeId{});
    } else {
      e_.raw(v.encoded.data(), v.encoded.size());
    }
  }
  void operator()(const QualifiedName& v) { e_.qualifiedName(v); }
  void operator()(const LocalizedText& v) { e_.localizedText(v); }
  void operator()(const ExtensionObject& v) { e_.extensionObject(v); }
  void operator()(const Variant& v) { e_.variant(v); }
  void operator()(const DataValue& v) { e_.dataValue(v); }
  void operator()(const DiagnosticInfo& v) { e_.diagnosticInfo(v); }
  // Enumerations go as Int32.
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  void operator()(const E& v) {
    e_.i32(static_cast<std::int32_t>(v));
  }
  template <class T>
  void operator()(const std::vector<T>& items) {
    e_.arrayLength(items.size());
    for (const T& item : items) {
      (*this)(item);
    }
  }
  // Takes part only for types that have a matching fields() function; for others the decltype
  // fails and the overload drops out.
  template <class T, class = decltype(fields(std::declval<EncodeArchive&>(), std::declval<T&>()))>
  void operator()(const T& structure) {
    // fields() takes T& so that one list serves both archives; the overloads of this class take
    // const references, so the cast is not there to change anything.
    fields(*this, const_cast<T&>(structure));
  }

 private:
  Encoder& e_;
};

class DecodeArchive {
 public:
  explicit DecodeArchive(Decoder& decoder) : d_(decoder) {}

  void operator()(bool& v) { v = d_.boolean(); }
  void operator()(std::int8_t& v) { v = d_.sbyte(); }
  void operator()(std::uint8_t& v) { v = d_.byte(); }
  void operator()(std::int16_t& v) { v = d_.i16(); }
  void operator()(std::uint16_t& v) { v = d_.u16(); }
  void operator()(std::int32_t& v) { v = d_.i32(); }
  void operator()(std::uint32_t& v) { v = d_.u32(); }
  void operator()(std::int64_t& v) { v = d_.i64(); }
  void operator()(std::uint64_t& v) { v = d_.u64(); }
  void operator()(float& v) { v = d_.f32(); }
  void operator()(double& v) { v = d_.f64(); }
  void operator()(String& v) { v = d_.stringView(); }
  void operator()(std::optional<std::string>& v) { v = d_.string(); }
  void operator()(Guid& v) { v = d_.guid(); }
  void operator()(NodeId& v) { v = d_.nodeId(); }
  void operator()(ExpandedNodeId& v) { v = d_.expandedNodeId(); }
  void operator()(RawNodeId& v) {
    // The NodeId is parsed only to find its end, then its bytes are copied from the buffer:
    // offsets 12 before and 17 after give the 5 bytes 12 to 16.
    const std::size_t begin = d_.offset();
    d_.nodeId();
    v.encoded.assign(d_.buffer()->begin() + static_cast<std::ptrdiff_t>(begin),
                     d_.buffer()->begin() + static_cast<std::ptrdiff_t>(d_.offset()));
  }
  void operator()(QualifiedName& v) { v = d_.qualifiedName(); }
  void operator()(LocalizedText& v) { v = d_.localizedText(); }
  void operator()(ExtensionObject& v) { v = d_.extensionObject(); }
  void operator()(Variant& v) { v = d_.variant(); }
  void operator()(DataValue& v) { v = d_.dataValue(); }
  void operator()(DiagnosticInfo& v) { v = d_.diagnosticInfo(); }
  // Enumerations come as Int32; any value is kept (it matches no enumerator).
  template <class E, std::enable_if_t<std::is_enum_v<E>, int> = 0>
  void operator()(E& v) {
    v = static_cast<E>(d_.i32());
  }
  template <class T>
  void operator()(std::vector<T>& items) {
    const std::size_t count = d_.arrayLength(1);
    // The decoder is given the memory the items take, 24000 for 1000 items of 24 bytes, before
    // reserve() allocates it.
    d_.charge(count * sizeof(T));
    items.clear();
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      items.emplace_back();
      (*this)(items.back());
    }
  }
  template <class T, class = decltype(fields(std::declval<DecodeArchive&>(), std::declval<T&>()))>
  void operator()(T& structure) {
    // Lives until the field list is done, so structures within structures hold one for each level.
    Decoder::Nested nested(d_);
    fields(*this, structure);
  }

 private:
  Decoder& d_;
};

template <class T>
void encodeFields(Encoder& encoder, const T& structure) {
  EncodeArchive archive(encoder);
  archive(structure);
}

template <class T>
T decodeFields(Decoder& decoder) {
  // Value-initialised, so a plain member that the field list leaves out is zero and not
  // indeterminate.
  T structure{};
  DecodeArchive archive(decoder);
  archive(structure);
  return structure;
}

// A message body: the structure's binary encoding id, then its fields.
template <class T>
void encodeMessage(Encoder& encoder, const T& body) {
  // The id is what a receiver reads first to choose the structure, as reencodeMessage() does.
  encoder.nodeId(NodeId::numericId(0, T::ENCODING_ID));
  encodeFields(encoder, body);
}

// An ExtensionObject with the structure as its binary body.
template <class T>
ExtensionObject toExtensionObject(const T& body) {
  // Encoded into a buffer of its own, without the id: that goes into typeId, and the body holds
  // the fields alone.
  std::vector<std::uint8_t> bytes;
  Encoder encoder(bytes);
  encodeFields(encoder, body);
  ExtensionObject object;
  object.typeId = NodeId::numericId(0, T::ENCODING_ID);
  object.encoding = ExtensionObject::Encoding::Binary;
  object.body.assign(bytes.begin(), bytes.end());
  return object;
}

// Decodes a binary body within its length (trailing bytes ignored).
template <class T>
T fromExtensionObject(const ExtensionObject& object) {
  // Only the encoding is checked; typeId is not compared, so the caller must pick T by it
  // beforehand where several types can occur.
  if (object.encoding != ExtensionObject::Encoding::Binary) {
    throw UaError(status::BadDecodingError, "ExtensionObject without binary body");
  }
  // The decoder gets a copy of the body alone, so it cannot read on into the data around it.
  auto bytes = std::make_shared<const Bytes>(object.body.begin(), object.body.end());
  Decoder decoder(bytes);
  return decodeFields<T>(decoder);
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
