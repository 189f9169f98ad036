/*
 * Decodes built-in values by moving a cursor forward through a bounded range of a shared message
 * buffer. All bytes are obtained through take, which checks the bounds, and the composite readers
 * call the simple ones in wire order. Memory budget and nesting depth sit in an object shared with
 * the decoders made by sub, so a nested body cannot start with fresh limits. Where a leading mask
 * or encoding byte is refused, the cursor goes back to it first, so that the error offset points
 * at that byte.
 */
#include "Decoder.h"

#include "BuiltinTypes.h"
#include "Protocol.h"

#include <cstring>
#include <limits>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

constexpr std::size_t BUDGET_FACTOR = 8;
constexpr std::size_t BUDGET_EXTRA = 64 * 1024;
// Cannot clash with a real length, which comes from a non-negative Int32.
constexpr std::size_t NULL_LENGTH = std::numeric_limits<std::size_t>::max();

}  // namespace

Decoder::Decoder(std::shared_ptr<const Bytes> message) : Decoder(message, 0, message ? message->size() : 0) {}

// Expects begin <= end <= the buffer's size; later checks compare only against end.
Decoder::Decoder(std::shared_ptr<const Bytes> message, std::size_t begin, std::size_t end)
    : buffer_(std::move(message)), pos_(begin), end_(end), shared_(std::make_shared<Shared>()) {
  // A 1000-byte message may decode into 8 * 1000 + 65536 = 73536 charged bytes.
  shared_->budget = BUDGET_FACTOR * (end - begin) + BUDGET_EXTRA;
}

void Decoder::fail(const std::string& what) const {
  throw UaError(status::BadDecodingError, what + " at byte " + std::to_string(pos_));
}

// Compares with the bytes left instead of adding to pos_, so a huge length cannot overflow. On
// failure the cursor has not moved.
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

// Assembles from the last byte down, independent of the host's byte order: 34 12 gives 0x12, then
// 0x1234.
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

// The budget only shrinks; memory released later is not credited back. Testing first keeps the
// subtraction from wrapping.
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

// Divides rather than multiplies to avoid overflow: with 40 bytes left and elements of at least 4,
// a count of 10 passes and 11 fails.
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
  // Replaces the fresh budget and depth that the constructor has just created.
  inner.shared_ = shared_;
  return inner;
}

// Throws before incrementing. The destructor does not run for a guard whose constructor threw, so
// the depth stays balanced.
Decoder::Nested::Nested(Decoder& decoder) : decoder_(decoder) {
  if (decoder_.shared_->depth >= MAX_DEPTH) {
    decoder_.fail("nesting deeper than " + std::to_string(MAX_DEPTH));
  }
  ++decoder_.shared_->depth;
}

Decoder::Nested::~Nested() { --decoder_.shared_->depth; }

// Copies and charges nothing; the view is valid only as long as the buffer lives.
String Decoder::stringView() {
  const std::size_t n = length();
  if (n == NULL_LENGTH) {
    return String{};
  }
  String view;
  view.length = n;
  // The non-null sentinel tells an empty string from a null one, which string() detects by its
  // null data.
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
  // The last eight bytes are kept in wire order, unlike the three little-endian numbers before
  // them.
  std::memcpy(g.data4.data(), take(8), 8);
  return g;
}

// Separates the flag bits from the form and hands them back, as only an ExpandedNodeId may carry
// them; the fields they announce are left for the caller to read.
NodeId Decoder::nodeIdWithFlags(std::uint8_t& flags) {
  const std::uint8_t encoding = byte();
  flags = encoding & (EXPANDED_NAMESPACE_URI | EXPANDED_SERVER_INDEX);
  NodeId id;
  const auto form = static_cast<NodeIdEncoding>(encoding & NODE_ID_FORM_MASK);
  switch (form) {
    case NodeIdEncoding::TwoByte:
      id.numeric = byte();
      break;
    case NodeIdEncoding::FourByte:
      id.namespaceIndex = byte();
      id.numeric = u16();
      break;
    case NodeIdEncoding::Numeric:
      id.namespaceIndex = u16();
      id.numeric = u32();
      break;
    case NodeIdEncoding::String:
    case NodeIdEncoding::Opaque: {
      id.kind = form == NodeIdEncoding::String ? NodeId::Kind::String : NodeId::Kind::Opaque;
      id.namespaceIndex = u16();
      // A null identifier becomes an empty one.
      id.bytes = string().value_or(std::string());
      break;
    }
    case NodeIdEncoding::Guid:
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
  // The URI precedes the server index on the wire, so these two steps cannot be swapped.
  if (flags & EXPANDED_NAMESPACE_URI) {
    id.namespaceUri = string().value_or(std::string());
  }
  if (flags & EXPANDED_SERVER_INDEX) {
    id.serverIndex = u32();
  }
  return id;
}

QualifiedName Decoder::qualifiedName() {
  QualifiedName name;
  name.namespaceIndex = u16();
  // Here null is kept distinct from empty, unlike in the other composite readers.
  name.name = string();
  return name;
}

LocalizedText Decoder::localizedText() {
  const std::uint8_t mask = byte();
  if (mask & ~(LOCALIZED_TEXT_LOCALE | LOCALIZED_TEXT_TEXT)) {
    --pos_;
    fail("LocalizedText mask " + std::to_string(mask));
  }
  LocalizedText text;
  if (mask & LOCALIZED_TEXT_LOCALE) {
    text.locale = string().value_or(std::string());
  }
  if (mask & LOCALIZED_TEXT_TEXT) {
    text.text = string().value_or(std::string());
  }
  return text;
}

ExtensionObject Decoder::extensionObject() {
  ExtensionObject object;
  // Uses the plain NodeId reader, so a type id with expanded flags fails.
  object.typeId = nodeId();
  const std::uint8_t encoding = byte();
  if (encoding > 2) {
    --pos_;
    fail("ExtensionObject encoding " + std::to_string(encoding));
  }
  object.encoding = static_cast<ExtensionObject::Encoding>(encoding);
  if (encoding != 0) {
    // The body is stored as undecoded bytes, charged to the budget by string().
    object.body = string().value_or(std::string());
  }
  return object;
}

Variant Decoder::variant() {
  // Held until return, so it also counts while the elements, which may be variants themselves, are
  // decoded.
  Nested nested(*this);
  const std::size_t at = pos_;
  const std::uint8_t mask = byte();
  const unsigned typeId = mask & VARIANT_TYPE_MASK;
  const bool array = (mask & VARIANT_ARRAY) != 0;
  const bool hasDimensions = (mask & VARIANT_DIMENSIONS) != 0;
  if (typeId == 0) {
    if (mask != 0) {
      pos_ = at;
      fail("variant flags without a type");
    }
    return Variant{};
  }
  const BuiltinType* builtin = builtinType(typeId);
  if (builtin == nullptr) {
    pos_ = at;
    fail("variant type id " + std::to_string(typeId));
  }
  if (hasDimensions && !array) {
    pos_ = at;
    fail("variant dimensions without array");
  }
  // Only an array may hold Variants; a scalar one is refused before any element is read.
  if (!array && typeId == types::Variant->id) {
    pos_ = at;
    fail("scalar Variant inside a Variant");
  }
  // The minimum size bounds the count before allocation. decodeElements fills the data but not the
  // type or the array flag, hence the assignments below.
  Variant v = builtin->decodeElements(*this, array ? arrayLength(builtin->minEncodedSize) : 1);
  v.type = &builtin->type;
  v.isArray = array;
  if (!array) {
    return v;
  }
  if (hasDimensions) {
    const std::size_t dims = arrayLength(4);
    if (dims > MAX_VARIANT_DIMENSIONS) {
      fail("more than " + std::to_string(MAX_VARIANT_DIMENSIONS) + " array dimensions");
    }
    std::uint64_t product = 1;
    for (std::size_t i = 0; i < dims; ++i) {
      const std::int32_t d = i32();
      if (d < 0) {
        fail("negative array dimension");
      }
      // Without this check four dimensions of 65536 would wrap to 0 and match an empty array.
      if (__builtin_mul_overflow(product, static_cast<std::uint64_t>(d), &product)) {
        fail("array dimensions overflow");
      }
      v.dimensions.push_back(d);
    }
    // Dimensions 2 and 3 require 6 elements. An empty dimension list is skipped, since its product
    // of 1 would wrongly demand one element.
    if (dims > 0 && product != v.arrayLength) {
      fail("array dimensions do not match the element count");
    }
  }
  return v;
}

DataValue Decoder::dataValue() {
  Nested nested(*this);
  const std::uint8_t mask = byte();
  // An unknown bit may announce a field this reader cannot skip, so everything after it would be
  // misread.
  if (mask & ~(DATA_VALUE_VALUE | DATA_VALUE_STATUS | DATA_VALUE_SOURCE_TIMESTAMP | DATA_VALUE_SERVER_TIMESTAMP |
               DATA_VALUE_SOURCE_PICOSECONDS | DATA_VALUE_SERVER_PICOSECONDS)) {
    --pos_;
    fail("DataValue mask " + std::to_string(mask));
  }
  DataValue value;
  value.hasValue = mask & DATA_VALUE_VALUE;
  value.hasStatus = mask & DATA_VALUE_STATUS;
  value.hasSourceTimestamp = mask & DATA_VALUE_SOURCE_TIMESTAMP;
  value.hasServerTimestamp = mask & DATA_VALUE_SERVER_TIMESTAMP;
  value.hasSourcePicoseconds = mask & DATA_VALUE_SOURCE_PICOSECONDS;
  value.hasServerPicoseconds = mask & DATA_VALUE_SERVER_PICOSECONDS;
  if (value.hasValue) {
    value.value = variant();
  }
  if (value.hasStatus) {
    value.status = u32();
  }
  if (value.hasSourceTimestamp) {
    value.sourceTimestamp = i64();
  }
  // Each picoseconds field directly follows its own timestamp on the wire, although its presence
  // is flagged independently.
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
  if (mask & ~(DIAGNOSTIC_SYMBOLIC_ID | DIAGNOSTIC_NAMESPACE_URI | DIAGNOSTIC_LOCALIZED_TEXT | DIAGNOSTIC_LOCALE |
               DIAGNOSTIC_ADDITIONAL_INFO | DIAGNOSTIC_INNER_STATUS_CODE | DIAGNOSTIC_INNER_DIAGNOSTIC_INFO)) {
    --pos_;
    fail("DiagnosticInfo mask " + std::to_string(mask));
  }
  DiagnosticInfo info;
  if (mask & DIAGNOSTIC_SYMBOLIC_ID) {
    info.symbolicId = i32();
  }
  if (mask & DIAGNOSTIC_NAMESPACE_URI) {
    info.namespaceUri = i32();
  }
  // Locale is read before localized text; both are Int32, so swapping them would go unnoticed by
  // the bounds checks.
  if (mask & DIAGNOSTIC_LOCALE) {
    info.locale = i32();
  }
  if (mask & DIAGNOSTIC_LOCALIZED_TEXT) {
    info.localizedText = i32();
  }
  if (mask & DIAGNOSTIC_ADDITIONAL_INFO) {
    info.additionalInfo = string().value_or(std::string());
  }
  if (mask & DIAGNOSTIC_INNER_STATUS_CODE) {
    info.innerStatusCode = u32();
  }
  if (mask & DIAGNOSTIC_INNER_DIAGNOSTIC_INFO) {
    // Pays for the heap object before recursing; the guard at the top limits how long such a chain
    // can get.
    charge(sizeof(DiagnosticInfo));
    info.inner = std::make_shared<DiagnosticInfo>(diagnosticInfo());
  }
  return info;
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
