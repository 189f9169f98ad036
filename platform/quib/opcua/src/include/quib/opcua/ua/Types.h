#ifndef QUIB_OPCUA_UA_TYPES_H
#define QUIB_OPCUA_UA_TYPES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

using StatusCode = std::uint32_t;
using DateTime = std::int64_t;  // 100 ns ticks since 1601-01-01 UTC
constexpr DateTime DATETIME_UNIX_EPOCH = 116444736000000000LL;
DateTime dateTimeNow();  // the system clock
constexpr StatusCode STATUS_GOOD = 0;

// Marks an empty, non-null string or array: never dereferenced.
extern const std::uint8_t* const EMPTY_ARRAY_SENTINEL;

// Non-owning byte views; data == nullptr is a null string, EMPTY_ARRAY_SENTINEL an empty one.
struct String {
  std::size_t length = 0;
  const std::uint8_t* data = nullptr;
};
using ByteString = String;

// A view of text bytes; an empty text becomes an empty (not null) view.
String viewOf(const std::string& text);
// The bytes of a view (null and empty both read as empty).
std::string toStdString(const String& view);

struct Guid {
  std::uint32_t data1 = 0;
  std::uint16_t data2 = 0;
  std::uint16_t data3 = 0;
  std::array<std::uint8_t, 8> data4{};
  bool operator==(const Guid& other) const;
};

struct NodeId {
  enum class Kind : std::uint8_t { Numeric, String, Guid, Opaque };
  std::uint16_t namespaceIndex = 0;
  Kind kind = Kind::Numeric;
  std::uint32_t numeric = 0;
  std::string bytes;  // String and ByteString identifiers
  ua::Guid guid;

  static NodeId numericId(std::uint16_t ns, std::uint32_t id);
  static NodeId stringId(std::uint16_t ns, std::string text);
  // Text form: [ns=<n>;]i=<n> | s=<text> | g=<guid> | b=<base64>. Throws std::invalid_argument.
  static NodeId parse(const std::string& text);
  std::string toString() const;
  bool isNull() const;
  bool operator==(const NodeId& other) const;
  bool operator!=(const NodeId& other) const { return !(*this == other); }
};

struct NodeIdHash {
  std::size_t operator()(const NodeId& id) const;
};

struct ExpandedNodeId {
  NodeId nodeId;
  std::optional<std::string> namespaceUri;
  std::uint32_t serverIndex = 0;
};

struct QualifiedName {
  std::uint16_t namespaceIndex = 0;
  std::optional<std::string> name;
};

struct LocalizedText {
  std::optional<std::string> locale;
  std::optional<std::string> text;
};

struct ExtensionObject {
  enum class Encoding : std::uint8_t { None = 0, Binary = 1, Xml = 2 };
  NodeId typeId;  // binary encoding id of the body
  Encoding encoding = Encoding::None;
  std::string body;  // encoded body, kept opaque
};

struct DiagnosticInfo {
  std::optional<std::int32_t> symbolicId;
  std::optional<std::int32_t> namespaceUri;
  std::optional<std::int32_t> localizedText;
  std::optional<std::int32_t> locale;
  std::optional<std::string> additionalInfo;
  std::optional<StatusCode> innerStatusCode;
  std::shared_ptr<DiagnosticInfo> inner;
};

// A built-in type, ids 1..25 (the one table of them is the codec's).
struct DataType {
  std::uint8_t id;
  const char* name;
};
constexpr std::size_t BUILTIN_TYPE_COUNT = 25;
const DataType* typeById(unsigned id);  // null outside 1..25

namespace types {
extern const DataType* const Boolean;
extern const DataType* const SByte;
extern const DataType* const Byte;
extern const DataType* const Int16;
extern const DataType* const UInt16;
extern const DataType* const Int32;
extern const DataType* const UInt32;
extern const DataType* const Int64;
extern const DataType* const UInt64;
extern const DataType* const Float;
extern const DataType* const Double;
extern const DataType* const String;
extern const DataType* const DateTime;
extern const DataType* const Guid;
extern const DataType* const ByteString;
extern const DataType* const XmlElement;
extern const DataType* const NodeId;
extern const DataType* const ExpandedNodeId;
extern const DataType* const StatusCode;
extern const DataType* const QualifiedName;
extern const DataType* const LocalizedText;
extern const DataType* const ExtensionObject;
extern const DataType* const DataValue;
extern const DataType* const Variant;
extern const DataType* const DiagnosticInfo;
}  // namespace types

// A value of one built-in type, scalar or array. Element representation per type: bool,
// std::int8_t .. double, ua::String (String, ByteString, XmlElement), DateTime (Int64),
// ua::Guid, ua::NodeId, ua::ExpandedNodeId, StatusCode (UInt32), ua::QualifiedName,
// ua::LocalizedText, ua::ExtensionObject, ua::DataValue, ua::Variant, ua::DiagnosticInfo.
// `data` points to one element (scalar) or arrayLength elements (array; EMPTY_ARRAY_SENTINEL
// when empty). NoDelete: the caller's objects; Owned: `storage` keeps the elements (and the
// bytes the views point into) alive, shared between copies.
struct Variant {
  const DataType* type = nullptr;  // null: empty
  bool isArray = false;
  std::size_t arrayLength = 0;
  const void* data = nullptr;
  std::vector<std::int32_t> dimensions;
  std::shared_ptr<const void> storage;

  bool isEmpty() const { return type == nullptr; }
  bool isScalar() const { return type != nullptr && !isArray; }
  template <class T>
  const T& scalar() const {
    return *static_cast<const T*>(data);
  }
  template <class T>
  const T* elements() const {
    return static_cast<const T*>(data);
  }

  // References the caller's object without owning it.
  template <class T>
  static Variant scalarOf(const DataType* type, const T* value) {
    Variant v;
    v.type = type;
    v.data = value;
    return v;
  }
  template <class T>
  static Variant arrayOf(const DataType* type, const T* values, std::size_t count) {
    Variant v;
    v.type = type;
    v.isArray = true;
    v.arrayLength = count;
    v.data = count == 0 ? static_cast<const void*>(EMPTY_ARRAY_SENTINEL) : values;
    return v;
  }
  // Owns a copy of the value.
  template <class T>
  static Variant owning(const DataType* type, T value) {
    auto held = std::make_shared<T>(std::move(value));
    Variant v;
    v.type = type;
    v.data = held.get();
    v.storage = std::move(held);
    return v;
  }
};

struct DataValue {
  bool hasValue = false;
  bool hasStatus = false;
  bool hasSourceTimestamp = false;
  bool hasServerTimestamp = false;
  bool hasSourcePicoseconds = false;
  bool hasServerPicoseconds = false;
  Variant value;
  StatusCode status = STATUS_GOOD;
  DateTime sourceTimestamp = 0;
  DateTime serverTimestamp = 0;
  std::uint16_t sourcePicoseconds = 0;  // 10 ps units, 0..9999
  std::uint16_t serverPicoseconds = 0;
};

// Name of a status code (info bits cleared); unknown codes as "0x" + 8 hex digits.
std::string statusCodeName(StatusCode code);
inline bool isBad(StatusCode code) { return (code & 0x80000000u) != 0; }
inline bool isGood(StatusCode code) { return (code & 0xC0000000u) == 0; }

namespace status {
constexpr StatusCode BadUnexpectedError = 0x80010000;
constexpr StatusCode BadInternalError = 0x80020000;
constexpr StatusCode BadCommunicationError = 0x80050000;
constexpr StatusCode BadDecodingError = 0x80070000;
constexpr StatusCode BadUnknownResponse = 0x80090000;
constexpr StatusCode BadTimeout = 0x800A0000;
constexpr StatusCode BadSecurityChecksFailed = 0x80130000;
constexpr StatusCode BadUserAccessDenied = 0x801F0000;
constexpr StatusCode BadIdentityTokenInvalid = 0x80200000;
constexpr StatusCode BadIdentityTokenRejected = 0x80210000;
constexpr StatusCode BadSecureChannelIdInvalid = 0x80220000;
constexpr StatusCode BadSessionIdInvalid = 0x80250000;
constexpr StatusCode BadSessionClosed = 0x80260000;
constexpr StatusCode BadSessionNotActivated = 0x80270000;
constexpr StatusCode BadSecurityModeRejected = 0x80540000;
constexpr StatusCode BadSecurityPolicyRejected = 0x80550000;
constexpr StatusCode BadTooManySessions = 0x80560000;
constexpr StatusCode BadTooManyPublishRequests = 0x80780000;
constexpr StatusCode BadNoSubscription = 0x80790000;
constexpr StatusCode BadTcpServerTooBusy = 0x807D0000;
constexpr StatusCode BadTcpMessageTypeInvalid = 0x807E0000;
constexpr StatusCode BadTcpMessageTooLarge = 0x80800000;
constexpr StatusCode BadTcpInternalError = 0x80820000;
constexpr StatusCode BadTcpEndpointUrlInvalid = 0x80830000;
constexpr StatusCode BadSecureChannelClosed = 0x80860000;
constexpr StatusCode BadSecureChannelTokenUnknown = 0x80870000;
constexpr StatusCode BadSequenceNumberInvalid = 0x80880000;
constexpr StatusCode BadNotConnected = 0x808A0000;
constexpr StatusCode BadInvalidArgument = 0x80AB0000;
constexpr StatusCode BadConnectionClosed = 0x80AE0000;
constexpr StatusCode BadRequestTooLarge = 0x80B80000;
constexpr StatusCode BadResponseTooLarge = 0x80B90000;
constexpr StatusCode BadProtocolVersionUnsupported = 0x80BE0000;
}  // namespace status

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
