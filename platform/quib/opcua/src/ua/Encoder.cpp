#include "Encoder.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

std::int32_t checkedLength(std::size_t length) {
  if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("OPC UA length above Int32 range");
  }
  return static_cast<std::int32_t>(length);
}

}  // namespace

void Encoder::little(std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

void Encoder::f32(float value) {
  std::uint32_t bits;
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
    out_.at(position + i) = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

void Encoder::string(const String& view) {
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

void Encoder::guid(const Guid& value) {
  u32(value.data1);
  u16(value.data2);
  u16(value.data3);
  raw(value.data4.data(), value.data4.size());
}

void Encoder::nodeId(const NodeId& id) {
  switch (id.kind) {
    case NodeId::Kind::Numeric:
      if (id.namespaceIndex == 0 && id.numeric <= 0xFF) {
        byte(0x00);
        byte(static_cast<std::uint8_t>(id.numeric));
      } else if (id.namespaceIndex <= 0xFF && id.numeric <= 0xFFFF) {
        byte(0x01);
        byte(static_cast<std::uint8_t>(id.namespaceIndex));
        u16(static_cast<std::uint16_t>(id.numeric));
      } else {
        byte(0x02);
        u16(id.namespaceIndex);
        u32(id.numeric);
      }
      return;
    case NodeId::Kind::String:
      byte(0x03);
      u16(id.namespaceIndex);
      string(id.bytes);
      return;
    case NodeId::Kind::Guid:
      byte(0x04);
      u16(id.namespaceIndex);
      guid(id.guid);
      return;
    case NodeId::Kind::Opaque:
      byte(0x05);
      u16(id.namespaceIndex);
      string(id.bytes);
      return;
  }
}

void Encoder::expandedNodeId(const ExpandedNodeId& id) {
  const std::size_t flagsAt = out_.size();
  nodeId(id.nodeId);
  if (id.namespaceUri) {
    out_[flagsAt] |= 0x80;
    string(id.namespaceUri);
  }
  if (id.serverIndex != 0) {
    out_[flagsAt] |= 0x40;
    u32(id.serverIndex);
  }
}

void Encoder::qualifiedName(const QualifiedName& name) {
  u16(name.namespaceIndex);
  string(name.name);
}

void Encoder::localizedText(const LocalizedText& text) {
  byte(static_cast<std::uint8_t>((text.locale ? 0x01 : 0) | (text.text ? 0x02 : 0)));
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
  if (object.encoding != ExtensionObject::Encoding::None) {
    string(object.body);
  }
}

void Encoder::element(unsigned typeId, const void* data, std::size_t index) {
  switch (typeId) {
    case 1:
      return boolean(static_cast<const bool*>(data)[index]);
    case 2:
      return sbyte(static_cast<const std::int8_t*>(data)[index]);
    case 3:
      return byte(static_cast<const std::uint8_t*>(data)[index]);
    case 4:
      return i16(static_cast<const std::int16_t*>(data)[index]);
    case 5:
      return u16(static_cast<const std::uint16_t*>(data)[index]);
    case 6:
      return i32(static_cast<const std::int32_t*>(data)[index]);
    case 7:
      return u32(static_cast<const std::uint32_t*>(data)[index]);
    case 8:
      return i64(static_cast<const std::int64_t*>(data)[index]);
    case 9:
      return u64(static_cast<const std::uint64_t*>(data)[index]);
    case 10:
      return f32(static_cast<const float*>(data)[index]);
    case 11:
      return f64(static_cast<const double*>(data)[index]);
    case 12:
    case 15:
    case 16:
      return string(static_cast<const String*>(data)[index]);
    case 13:
      return i64(static_cast<const DateTime*>(data)[index]);
    case 14:
      return guid(static_cast<const Guid*>(data)[index]);
    case 17:
      return nodeId(static_cast<const NodeId*>(data)[index]);
    case 18:
      return expandedNodeId(static_cast<const ExpandedNodeId*>(data)[index]);
    case 19:
      return u32(static_cast<const StatusCode*>(data)[index]);
    case 20:
      return qualifiedName(static_cast<const QualifiedName*>(data)[index]);
    case 21:
      return localizedText(static_cast<const LocalizedText*>(data)[index]);
    case 22:
      return extensionObject(static_cast<const ExtensionObject*>(data)[index]);
    case 23:
      return dataValue(static_cast<const DataValue*>(data)[index]);
    case 24:
      return variant(static_cast<const Variant*>(data)[index]);
    case 25:
      return diagnosticInfo(static_cast<const DiagnosticInfo*>(data)[index]);
    default:
      throw std::invalid_argument("variant of unknown type id " + std::to_string(typeId));
  }
}

void Encoder::variant(const Variant& value) {
  if (value.type == nullptr) {
    byte(0);
    return;
  }
  const unsigned id = value.type->id;
  if (!value.isArray) {
    if (id == 24) {
      throw std::invalid_argument("a scalar Variant cannot hold a Variant");
    }
    byte(static_cast<std::uint8_t>(id));
    element(id, value.data, 0);
    return;
  }
  byte(static_cast<std::uint8_t>(id | 0x80 | (value.dimensions.empty() ? 0 : 0x40)));
  arrayLength(value.arrayLength);
  for (std::size_t i = 0; i < value.arrayLength; ++i) {
    element(id, value.data, i);
  }
  if (!value.dimensions.empty()) {
    arrayLength(value.dimensions.size());
    for (std::int32_t d : value.dimensions) {
      i32(d);
    }
  }
}

void Encoder::dataValue(const DataValue& value) {
  byte(static_cast<std::uint8_t>((value.hasValue ? 0x01 : 0) | (value.hasStatus ? 0x02 : 0) |
                                 (value.hasSourceTimestamp ? 0x04 : 0) | (value.hasServerTimestamp ? 0x08 : 0) |
                                 (value.hasSourcePicoseconds ? 0x10 : 0) | (value.hasServerPicoseconds ? 0x20 : 0)));
  if (value.hasValue) {
    variant(value.value);
  }
  if (value.hasStatus) {
    u32(value.status);
  }
  if (value.hasSourceTimestamp) {
    i64(value.sourceTimestamp);
  }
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
  byte(static_cast<std::uint8_t>((info.symbolicId ? 0x01 : 0) | (info.namespaceUri ? 0x02 : 0) |
                                 (info.localizedText ? 0x04 : 0) | (info.locale ? 0x08 : 0) |
                                 (info.additionalInfo ? 0x10 : 0) | (info.innerStatusCode ? 0x20 : 0) |
                                 (info.inner ? 0x40 : 0)));
  if (info.symbolicId) {
    i32(*info.symbolicId);
  }
  if (info.namespaceUri) {
    i32(*info.namespaceUri);
  }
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
    diagnosticInfo(*info.inner);
  }
}

void Encoder::arrayLength(std::size_t count) { i32(checkedLength(count)); }

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
