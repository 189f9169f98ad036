/*
 * Writes OPC UA built-in values in their binary wire form, appending to the vector the Encoder was
 * given. Composite values are built from calls to the smaller methods, so the order of calls is
 * the order of bytes on the wire. Optional fields are announced by a leading mask or flag byte and
 * take no room when absent. Nothing is rolled back: an exception leaves the bytes written before
 * it in the vector.
 */
#include "Encoder.h"

#include "BuiltinTypes.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

// Lengths travel as Int32, with -1 taken for null, so a larger size has to throw here: a plain
// cast could turn it negative.
std::int32_t checkedLength(std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("OPC UA length above Int32 range");
  }
  return static_cast<std::int32_t>(length);
}

}  // namespace

// Lowest byte first, whatever the host's byte order: 0x1234 in 2 bytes gives 34 12. `bytes` must
// not exceed 8, as a shift by 64 is undefined.
void Encoder::little(std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

void Encoder::f32(float value) {
  std::uint32_t bits;
  // The bit pattern is copied, not the number converted: 1.0f becomes 0x3F800000 and is sent as 00
  // 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  u32(bits);
}

void Encoder::f64(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  u64(bits);
}

void Encoder::patchU32(std::size_t position, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    // at() throws std::out_of_range past the end, so the four bytes must have been written before
    // they are patched.
    out_.at(position + i) = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

void Encoder::string(const String& view) {
  // Null and empty differ on the wire: null is length -1 (FF FF FF FF), empty is length 0 with no
  // bytes after it.
  if (view.data == nullptr) {
    i32(-1);
    return;
  }
  i32(checkedLength(view.length));
  if (view.length > 0) {
    raw(view.data, view.length);
  }
}

void Encoder::string(const std::optional<std::string>& text) {
  if (!text) {
    i32(-1);
    return;
  }
  string(*text);
}

void Encoder::string(const std::string& text) {
  i32(checkedLength(text.size()));
  raw(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The first three fields are little-endian numbers, while data4 goes out byte by byte in its
// stored order.
void Encoder::guid(const Guid& value) {
  u32(value.data1);
  u16(value.data2);
  u16(value.data3);
  raw(value.data4.data(), value.data4.size());
}

void Encoder::nodeId(const NodeId& id) {
  switch (id.kind) {
    case NodeId::Kind::Numeric:
      // The shortest form that holds the id is chosen. ns=0;i=85 takes two bytes, 00 55;
      // ns=2;i=1001 takes four, 01 02 E9 03; ns=300;i=1 has too large a namespace for one byte and
      // takes the seven-byte Numeric form.
      if (id.namespaceIndex == 0 && id.numeric <= 0xFF) {
        form(NodeIdEncoding::TwoByte);
        byte(static_cast<std::uint8_t>(id.numeric));
      } else if (id.namespaceIndex <= 0xFF && id.numeric <= 0xFFFF) {
        form(NodeIdEncoding::FourByte);
        byte(static_cast<std::uint8_t>(id.namespaceIndex));
        u16(static_cast<std::uint16_t>(id.numeric));
      } else {
        form(NodeIdEncoding::Numeric);
        u16(id.namespaceIndex);
        u32(id.numeric);
      }
      return;
    case NodeId::Kind::String:
      form(NodeIdEncoding::String);
      u16(id.namespaceIndex);
      string(id.bytes);
      return;
    case NodeId::Kind::Guid:
      form(NodeIdEncoding::Guid);
      u16(id.namespaceIndex);
      guid(id.guid);
      return;
    case NodeId::Kind::Opaque:
      form(NodeIdEncoding::Opaque);
      u16(id.namespaceIndex);
      // An opaque id has the layout of a string id, a length and its bytes; the form byte alone
      // tells them apart.
      string(id.bytes);
      return;
  }
}

void Encoder::expandedNodeId(const ExpandedNodeId& id) {
  // The position of the form byte is kept, not a reference to it, because the appends that follow
  // may reallocate the vector.
  const std::size_t flagsAt = out_.size();
  nodeId(id.nodeId);
  if (id.namespaceUri) {
    // The flags can be added afterwards since the form values 0 to 5 leave the two top bits clear.
    // ns=0;i=85 with server index 1 becomes 40 55 01 00 00 00.
    out_[flagsAt] |= EXPANDED_NAMESPACE_URI;
    string(id.namespaceUri);
  }
  if (id.serverIndex != 0) {
    out_[flagsAt] |= EXPANDED_SERVER_INDEX;
    u32(id.serverIndex);
  }
}

void Encoder::qualifiedName(const QualifiedName& name) {
  u16(name.namespaceIndex);
  string(name.name);
}

void Encoder::localizedText(const LocalizedText& text) {
  // The mask must agree with the two conditions below, or a reader would take the wrong bytes for
  // a field. Text "Hi" without a locale gives 02, then length 2 and the two letters.
  byte(static_cast<std::uint8_t>((text.locale ? LOCALIZED_TEXT_LOCALE : 0) | (text.text ? LOCALIZED_TEXT_TEXT : 0)));
  if (text.locale) {
    string(*text.locale);
  }
  if (text.text) {
    string(*text.text);
  }
}

void Encoder::extensionObject(const ExtensionObject& object) {
  nodeId(object.typeId);
  byte(static_cast<std::uint8_t>(object.encoding));
  // With encoding None the object ends at the encoding byte; not even a length follows.
  if (object.encoding != ExtensionObject::Encoding::None) {
    string(object.body);
  }
}

void Encoder::variant(const Variant& value) {
  if (value.type == nullptr) {
    byte(0);
    return;
  }
  const unsigned id = value.type->id;
  const BuiltinType* builtin = builtinType(id);
  // This check and the one for a nested scalar come before the first byte is written, so a refused
  // Variant adds nothing to the output.
  if (builtin == nullptr) {
    throw std::invalid_argument("variant of unknown type id " + std::to_string(id));
  }
  if (!value.isArray) {
    if (id == types::Variant->id) {
      throw std::invalid_argument("a scalar Variant cannot hold a Variant");
    }
    byte(static_cast<std::uint8_t>(id));
    builtin->encodeElement(*this, value.data, 0);
    return;
  }
  // The type id shares the byte with the two flags and so must fit in the low six bits. An array
  // of type id 6 gives 0x86, and 0xC6 when dimensions follow.
  byte(static_cast<std::uint8_t>(id | VARIANT_ARRAY | (value.dimensions.empty() ? 0 : VARIANT_DIMENSIONS)));
  arrayLength(value.arrayLength);
  for (std::size_t i = 0; i < value.arrayLength; ++i) {
    builtin->encodeElement(*this, value.data, i);
  }
  // Dimensions come after the elements, as an Int32 array with its own length.
  if (!value.dimensions.empty()) {
    arrayLength(value.dimensions.size());
    for (std::int32_t d : value.dimensions) {
      i32(d);
    }
  }
}

void Encoder::dataValue(const DataValue& value) {
  byte(static_cast<std::uint8_t>((value.hasValue ? DATA_VALUE_VALUE : 0) | (value.hasStatus ? DATA_VALUE_STATUS : 0) |
                                 (value.hasSourceTimestamp ? DATA_VALUE_SOURCE_TIMESTAMP : 0) |
                                 (value.hasServerTimestamp ? DATA_VALUE_SERVER_TIMESTAMP : 0) |
                                 (value.hasSourcePicoseconds ? DATA_VALUE_SOURCE_PICOSECONDS : 0) |
                                 (value.hasServerPicoseconds ? DATA_VALUE_SERVER_PICOSECONDS : 0)));
  if (value.hasValue) {
    variant(value.value);
  }
  if (value.hasStatus) {
    u32(value.status);
  }
  if (value.hasSourceTimestamp) {
    i64(value.sourceTimestamp);
  }
  // The picoseconds follow their own timestamp, so the order of fields here differs from the order
  // of the mask bits.
  if (value.hasSourcePicoseconds) {
    u16(value.sourcePicoseconds);
  }
  if (value.hasServerTimestamp) {
    i64(value.serverTimestamp);
  }
  if (value.hasServerPicoseconds) {
    u16(value.serverPicoseconds);
  }
}

void Encoder::diagnosticInfo(const DiagnosticInfo& info) {
  byte(static_cast<std::uint8_t>(
      (info.symbolicId ? DIAGNOSTIC_SYMBOLIC_ID : 0) | (info.namespaceUri ? DIAGNOSTIC_NAMESPACE_URI : 0) |
      (info.localizedText ? DIAGNOSTIC_LOCALIZED_TEXT : 0) | (info.locale ? DIAGNOSTIC_LOCALE : 0) |
      (info.additionalInfo ? DIAGNOSTIC_ADDITIONAL_INFO : 0) |
      (info.innerStatusCode ? DIAGNOSTIC_INNER_STATUS_CODE : 0) | (info.inner ? DIAGNOSTIC_INNER_DIAGNOSTIC_INFO : 0)));
  if (info.symbolicId) {
    i32(*info.symbolicId);
  }
  if (info.namespaceUri) {
    i32(*info.namespaceUri);
  }
  // The locale goes before the localized text although its mask bit is the higher one; swapping
  // them would exchange the two values for the reader.
  if (info.locale) {
    i32(*info.locale);
  }
  if (info.localizedText) {
    i32(*info.localizedText);
  }
  if (info.additionalInfo) {
    string(*info.additionalInfo);
  }
  if (info.innerStatusCode) {
    u32(*info.innerStatusCode);
  }
  if (info.inner) {
    // Each nested level is a complete DiagnosticInfo with its own mask byte; the recursion ends at
    // the level without an inner one.
    diagnosticInfo(*info.inner);
  }
}

void Encoder::arrayLength(std::size_t count) { i32(checkedLength(count)); }

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
