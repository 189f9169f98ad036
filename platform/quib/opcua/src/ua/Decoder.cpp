#include "Decoder.h"

#include <cstring>
#include <limits>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

constexpr std::size_t BUDGET_FACTOR = 8;
constexpr std::size_t BUDGET_EXTRA = 64 * 1024;
constexpr std::size_t MAX_DIMENSIONS = 32;
constexpr std::size_t NULL_LENGTH = std::numeric_limits<std::size_t>::max();

// Smallest encoding of one element of each built-in type (index = type id).
constexpr std::size_t MIN_ENCODED_SIZE[26] = {0, 1,  1, 1, 2, 2, 4, 4, 8, 8, 4, 8, 4,
                                              8, 16, 4, 4, 2, 2, 4, 6, 1, 3, 1, 1, 1};

// Decoded elements of a variant, with the message bytes their views point into.
template <class T>
struct Elements {
  std::shared_ptr<const Bytes> buffer;
  std::unique_ptr<T[]> items;
};

}  // namespace

Decoder::Decoder(std::shared_ptr<const Bytes> message) : Decoder(message, 0, message ? message->size() : 0) {}

Decoder::Decoder(std::shared_ptr<const Bytes> message, std::size_t begin, std::size_t end)
    : buffer_(std::move(message)), pos_(begin), end_(end), shared_(std::make_shared<Shared>()) {
  shared_->budget = BUDGET_FACTOR * (end - begin) + BUDGET_EXTRA;
}

void Decoder::fail(const std::string& what) const { throw DecodeError(what, pos_); }

const std::uint8_t* Decoder::take(std::size_t length) {
  if (length > remaining()) {
    fail("need " + std::to_string(length) + " bytes, " + std::to_string(remaining()) + " left");
  }
  const std::uint8_t* at = buffer_->data() + pos_;
  pos_ += length;
  return at;
}

void Decoder::skip(std::size_t length) { take(length); }

std::uint8_t Decoder::byte() { return *take(1); }

std::uint64_t Decoder::little(int bytes) {
  const std::uint8_t* at = take(static_cast<std::size_t>(bytes));
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | at[i];
  }
  return value;
}

float Decoder::f32() {
  const std::uint32_t bits = u32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

double Decoder::f64() {
  const std::uint64_t bits = u64();
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void Decoder::charge(std::size_t bytes) {
  if (bytes > shared_->budget) {
    fail("decoded data exceeds the memory budget");
  }
  shared_->budget -= bytes;
}

std::size_t Decoder::length() {
  const std::int32_t n = i32();
  if (n == -1) {
    return NULL_LENGTH;
  }
  if (n < 0) {
    fail("negative length " + std::to_string(n));
  }
  if (static_cast<std::size_t>(n) > remaining()) {
    fail("length " + std::to_string(n) + " exceeds the " + std::to_string(remaining()) + " bytes left");
  }
  return static_cast<std::size_t>(n);
}

std::size_t Decoder::arrayLength(std::size_t minElementSize) {
  const std::int32_t n = i32();
  if (n == -1) {
    return 0;
  }
  if (n < 0) {
    fail("negative array length " + std::to_string(n));
  }
  const std::size_t count = static_cast<std::size_t>(n);
  if (minElementSize > 0 && count > remaining() / minElementSize) {
    fail("array of " + std::to_string(n) + " elements exceeds the " + std::to_string(remaining()) + " bytes left");
  }
  return count;
}

Decoder Decoder::sub(std::size_t length) {
  const std::size_t begin = pos_;
  take(length);
  Decoder inner(buffer_, begin, begin + length);
  inner.shared_ = shared_;
  return inner;
}

Decoder::Nested::Nested(Decoder& decoder) : decoder_(decoder) {
  if (decoder_.shared_->depth >= MAX_DEPTH) {
    decoder_.fail("nesting deeper than " + std::to_string(MAX_DEPTH));
  }
  ++decoder_.shared_->depth;
}

Decoder::Nested::~Nested() { --decoder_.shared_->depth; }

String Decoder::stringView() {
  const std::size_t n = length();
  if (n == NULL_LENGTH) {
    return String{};
  }
  String view;
  view.length = n;
  view.data = n == 0 ? EMPTY_ARRAY_SENTINEL : take(n);
  return view;
}

std::optional<std::string> Decoder::string() {
  const String view = stringView();
  if (view.data == nullptr) {
    return std::nullopt;
  }
  charge(view.length);
  return toStdString(view);
}

Guid Decoder::guid() {
  Guid g;
  g.data1 = u32();
  g.data2 = u16();
  g.data3 = u16();
  std::memcpy(g.data4.data(), take(8), 8);
  return g;
}

NodeId Decoder::nodeIdWithFlags(std::uint8_t& flags) {
  const std::uint8_t encoding = byte();
  flags = encoding & 0xC0;
  NodeId id;
  switch (encoding & 0x3F) {
    case 0x00:
      id.numeric = byte();
      break;
    case 0x01:
      id.namespaceIndex = byte();
      id.numeric = u16();
      break;
    case 0x02:
      id.namespaceIndex = u16();
      id.numeric = u32();
      break;
    case 0x03:
    case 0x05: {
      id.kind = (encoding & 0x3F) == 0x03 ? NodeId::Kind::String : NodeId::Kind::Opaque;
      id.namespaceIndex = u16();
      id.bytes = string().value_or(std::string());
      break;
    }
    case 0x04:
      id.kind = NodeId::Kind::Guid;
      id.namespaceIndex = u16();
      id.guid = guid();
      break;
    default:
      --pos_;
      fail("unknown NodeId encoding " + std::to_string(encoding));
  }
  return id;
}

NodeId Decoder::nodeId() {
  std::uint8_t flags = 0;
  const std::size_t at = pos_;
  NodeId id = nodeIdWithFlags(flags);
  if (flags != 0) {
    pos_ = at;
    fail("ExpandedNodeId flags where a NodeId is expected");
  }
  return id;
}

ExpandedNodeId Decoder::expandedNodeId() {
  std::uint8_t flags = 0;
  ExpandedNodeId id;
  id.nodeId = nodeIdWithFlags(flags);
  if (flags & 0x80) {
    id.namespaceUri = string().value_or(std::string());
  }
  if (flags & 0x40) {
    id.serverIndex = u32();
  }
  return id;
}

QualifiedName Decoder::qualifiedName() {
  QualifiedName name;
  name.namespaceIndex = u16();
  name.name = string();
  return name;
}

LocalizedText Decoder::localizedText() {
  const std::uint8_t mask = byte();
  if (mask > 0x03) {
    --pos_;
    fail("LocalizedText mask " + std::to_string(mask));
  }
  LocalizedText text;
  if (mask & 0x01) {
    text.locale = string().value_or(std::string());
  }
  if (mask & 0x02) {
    text.text = string().value_or(std::string());
  }
  return text;
}

ExtensionObject Decoder::extensionObject() {
  ExtensionObject object;
  object.typeId = nodeId();
  const std::uint8_t encoding = byte();
  if (encoding > 2) {
    --pos_;
    fail("ExtensionObject encoding " + std::to_string(encoding));
  }
  object.encoding = static_cast<ExtensionObject::Encoding>(encoding);
  if (encoding != 0) {
    object.body = string().value_or(std::string());
  }
  return object;
}

Variant Decoder::variantElements(unsigned typeId, std::size_t count) {
  Variant v;
  v.type = typeById(typeId);
  v.arrayLength = count;
  if (count == 0) {
    v.data = EMPTY_ARRAY_SENTINEL;
    return v;
  }
  auto fill = [&](auto read) {
    using T = decltype(read());
    charge(count * sizeof(T));
    auto elements = std::make_shared<Elements<T>>();
    elements->buffer = buffer_;
    elements->items.reset(new T[count]);
    for (std::size_t i = 0; i < count; ++i) {
      elements->items[i] = read();
    }
    v.data = elements->items.get();
    v.storage = std::move(elements);
  };
  switch (typeId) {
    case 1:
      fill([&] { return boolean(); });
      break;
    case 2:
      fill([&] { return sbyte(); });
      break;
    case 3:
      fill([&] { return byte(); });
      break;
    case 4:
      fill([&] { return i16(); });
      break;
    case 5:
      fill([&] { return u16(); });
      break;
    case 6:
      fill([&] { return i32(); });
      break;
    case 7:
      fill([&] { return u32(); });
      break;
    case 8:
      fill([&] { return i64(); });
      break;
    case 9:
      fill([&] { return u64(); });
      break;
    case 10:
      fill([&] { return f32(); });
      break;
    case 11:
      fill([&] { return f64(); });
      break;
    case 12:
    case 15:
    case 16:
      fill([&] { return stringView(); });
      break;
    case 13:
      fill([&] { return DateTime{i64()}; });
      break;
    case 14:
      fill([&] { return guid(); });
      break;
    case 17:
      fill([&] { return nodeId(); });
      break;
    case 18:
      fill([&] { return expandedNodeId(); });
      break;
    case 19:
      fill([&] { return StatusCode{u32()}; });
      break;
    case 20:
      fill([&] { return qualifiedName(); });
      break;
    case 21:
      fill([&] { return localizedText(); });
      break;
    case 22:
      fill([&] { return extensionObject(); });
      break;
    case 23:
      fill([&] { return dataValue(); });
      break;
    case 24:
      fill([&] { return variant(); });
      break;
    case 25:
      fill([&] { return diagnosticInfo(); });
      break;
    default:
      fail("variant type id " + std::to_string(typeId));
  }
  return v;
}

Variant Decoder::variant() {
  Nested nested(*this);
  const std::size_t at = pos_;
  const std::uint8_t mask = byte();
  const unsigned typeId = mask & 0x3F;
  const bool array = (mask & 0x80) != 0;
  const bool hasDimensions = (mask & 0x40) != 0;
  if (typeId == 0) {
    if (mask != 0) {
      pos_ = at;
      fail("variant flags without a type");
    }
    return Variant{};
  }
  if (typeId > BUILTIN_TYPE_COUNT) {
    pos_ = at;
    fail("variant type id " + std::to_string(typeId));
  }
  if (hasDimensions && !array) {
    pos_ = at;
    fail("variant dimensions without array");
  }
  if (!array && typeId == 24) {
    pos_ = at;
    fail("scalar Variant inside a Variant");
  }
  if (!array) {
    return variantElements(typeId, 1);
  }
  const std::size_t count = arrayLength(MIN_ENCODED_SIZE[typeId]);
  Variant v = variantElements(typeId, count);
  v.isArray = true;
  if (hasDimensions) {
    const std::size_t dims = arrayLength(4);
    if (dims > MAX_DIMENSIONS) {
      fail("more than " + std::to_string(MAX_DIMENSIONS) + " array dimensions");
    }
    std::uint64_t product = 1;
    for (std::size_t i = 0; i < dims; ++i) {
      const std::int32_t d = i32();
      if (d < 0) {
        fail("negative array dimension");
      }
      if (__builtin_mul_overflow(product, static_cast<std::uint64_t>(d), &product)) {
        fail("array dimensions overflow");
      }
      v.dimensions.push_back(d);
    }
    if (dims > 0 && product != count) {
      fail("array dimensions do not match the element count");
    }
  }
  return v;
}

DataValue Decoder::dataValue() {
  Nested nested(*this);
  const std::uint8_t mask = byte();
  if (mask & 0xC0) {
    --pos_;
    fail("DataValue mask " + std::to_string(mask));
  }
  DataValue value;
  value.hasValue = mask & 0x01;
  value.hasStatus = mask & 0x02;
  value.hasSourceTimestamp = mask & 0x04;
  value.hasServerTimestamp = mask & 0x08;
  value.hasSourcePicoseconds = mask & 0x10;
  value.hasServerPicoseconds = mask & 0x20;
  if (value.hasValue) {
    value.value = variant();
  }
  if (value.hasStatus) {
    value.status = u32();
  }
  if (value.hasSourceTimestamp) {
    value.sourceTimestamp = i64();
  }
  if (value.hasSourcePicoseconds) {
    value.sourcePicoseconds = u16();
  }
  if (value.hasServerTimestamp) {
    value.serverTimestamp = i64();
  }
  if (value.hasServerPicoseconds) {
    value.serverPicoseconds = u16();
  }
  return value;
}

DiagnosticInfo Decoder::diagnosticInfo() {
  Nested nested(*this);
  const std::uint8_t mask = byte();
  if (mask & 0x80) {
    --pos_;
    fail("DiagnosticInfo mask " + std::to_string(mask));
  }
  DiagnosticInfo info;
  if (mask & 0x01) {
    info.symbolicId = i32();
  }
  if (mask & 0x02) {
    info.namespaceUri = i32();
  }
  if (mask & 0x08) {
    info.locale = i32();
  }
  if (mask & 0x04) {
    info.localizedText = i32();
  }
  if (mask & 0x10) {
    info.additionalInfo = string().value_or(std::string());
  }
  if (mask & 0x20) {
    info.innerStatusCode = u32();
  }
  if (mask & 0x40) {
    charge(sizeof(DiagnosticInfo));
    info.inner = std::make_shared<DiagnosticInfo>(diagnosticInfo());
  }
  return info;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
