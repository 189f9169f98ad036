/*
 * Declares the writer that turns built-in values into bytes at the end of a vector owned by the
 * caller. Fixed-width integers go through one little-endian helper, signed ones after a cast to
 * the unsigned type of the same width. The methods for structured types call these in wire order,
 * and sizes unknown at first can be patched in later.
 */
#ifndef QUIB_OPCUA_UA_ENCODER_H
#define QUIB_OPCUA_UA_ENCODER_H

#include <quib/opcua/ua/Types.h>

#include "Protocol.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// Appends the binary encoding of built-in types (little-endian) to a byte vector.
class Encoder {
 public:
  // Keeps a reference, so the vector must outlive the Encoder. Bytes already in it stay, and
  // size() counts them too.
  explicit Encoder(std::vector<std::uint8_t>& out) : out_(out) {}

  std::vector<std::uint8_t>& bytes() { return out_; }
  std::size_t size() const { return out_.size(); }

  void boolean(bool value) { byte(value ? 1 : 0); }
  void byte(std::uint8_t value) { out_.push_back(value); }
  void sbyte(std::int8_t value) { byte(static_cast<std::uint8_t>(value)); }
  void u16(std::uint16_t value) { little(value, 2); }
  void i16(std::int16_t value) { u16(static_cast<std::uint16_t>(value)); }
  void u32(std::uint32_t value) { little(value, 4); }
  void i32(std::int32_t value) { u32(static_cast<std::uint32_t>(value)); }
  void u64(std::uint64_t value) { little(value, 8); }
  void i64(std::int64_t value) { u64(static_cast<std::uint64_t>(value)); }
  void f32(float value);
  void f64(double value);
  // `data` must not point into the output vector itself, since insert does not allow a range from
  // its own container.
  void raw(const std::uint8_t* data, std::size_t length) { out_.insert(out_.end(), data, data + length); }
  // Overwrites four bytes at `position` (sizes filled in afterwards).
  void patchU32(std::size_t position, std::uint32_t value);

  void string(const String& view);                      // null when data is null
  void string(const std::optional<std::string>& text);  // null when absent
  void string(const std::string& text);                 // never null
  void guid(const Guid& value);
  void nodeId(const NodeId& id);
  void expandedNodeId(const ExpandedNodeId& id);
  void qualifiedName(const QualifiedName& name);
  void localizedText(const LocalizedText& text);
  void extensionObject(const ExtensionObject& object);
  void variant(const Variant& value);
  void dataValue(const DataValue& value);
  void diagnosticInfo(const DiagnosticInfo& info);
  void arrayLength(std::size_t count);
  // A null array has length -1, unlike arrayLength(0), which writes an empty one.
  void nullArray() { i32(-1); }

 private:
  void little(std::uint64_t value, int bytes);
  void form(NodeIdEncoding encoding) { byte(static_cast<std::uint8_t>(encoding)); }

  std::vector<std::uint8_t>& out_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
