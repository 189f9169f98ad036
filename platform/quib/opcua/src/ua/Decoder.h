#ifndef QUIB_OPCUA_UA_DECODER_H
#define QUIB_OPCUA_UA_DECODER_H

#include "UaError.h"

#include <quib/opcua/ua/Types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

using Bytes = std::vector<std::uint8_t>;

// Reads built-in types from a bounded span of a shared message buffer. Every read checks the
// bytes left; lengths and counts are checked against them before anything is allocated;
// decoded objects are charged to a budget of 8 x message size + 64 KiB; nesting is capped at
// 16. Any failure throws UaError BadDecodingError "<what> at byte <offset>". Views in decoded variants point into the
// shared buffer, which their storage keeps alive.
class Decoder {
 public:
  static constexpr int MAX_DEPTH = 16;

  explicit Decoder(std::shared_ptr<const Bytes> message);
  Decoder(std::shared_ptr<const Bytes> message, std::size_t begin, std::size_t end);

  std::size_t offset() const { return pos_; }
  std::size_t remaining() const { return end_ - pos_; }
  const std::shared_ptr<const Bytes>& buffer() const { return buffer_; }

  bool boolean() { return byte() != 0; }
  std::uint8_t byte();
  std::int8_t sbyte() { return static_cast<std::int8_t>(byte()); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(little(2)); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(little(4)); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  std::uint64_t u64() { return little(8); }
  std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
  float f32();
  double f64();
  void skip(std::size_t length);

  String stringView();  // into the buffer; null when the length is -1
  std::optional<std::string> string();
  Guid guid();
  NodeId nodeId();
  ExpandedNodeId expandedNodeId();
  QualifiedName qualifiedName();
  LocalizedText localizedText();
  ExtensionObject extensionObject();
  Variant variant();
  DataValue dataValue();
  DiagnosticInfo diagnosticInfo();

  // Array count (a null array reads as 0), checked against the bytes left for elements of at
  // least `minElementSize` bytes each.
  std::size_t arrayLength(std::size_t minElementSize);
  // A reader of the next `length` bytes, sharing the budget and the depth; this one skips them.
  Decoder sub(std::size_t length);
  // Charges decoded memory to the budget.
  void charge(std::size_t bytes);
  [[noreturn]] void fail(const std::string& what) const;

  // Nesting guard for recursive values.
  class Nested {
   public:
    explicit Nested(Decoder& decoder);
    ~Nested();
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

   private:
    Decoder& decoder_;
  };

 private:
  struct Shared {
    std::size_t budget = 0;
    int depth = 0;
  };
  std::uint64_t little(int bytes);
  std::size_t length();  // Int32 length of a string; -1 gives SIZE_MAX
  const std::uint8_t* take(std::size_t length);
  NodeId nodeIdWithFlags(std::uint8_t& flags);

  std::shared_ptr<const Bytes> buffer_;
  std::size_t pos_;
  std::size_t end_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
