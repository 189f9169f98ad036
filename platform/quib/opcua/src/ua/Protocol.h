#ifndef QUIB_OPCUA_UA_PROTOCOL_H
#define QUIB_OPCUA_UA_PROTOCOL_H

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The protocol's values the client uses, each named once. Binary encoding ids of the service
// structures are their ENCODING_ID (Services.h, ClientServices.h), the attribute id of a value
// is ATTRIBUTE_VALUE (ClientServices.h).

// UA-TCP: the message type in the first three bytes of a chunk header.
enum class MessageType : std::uint8_t { Hello, Acknowledge, Error, OpenChannel, Message, CloseChannel };
// "HEL", "ACK", "ERR", "OPN", "MSG", "CLO".
const char* messageTypeCode(MessageType type);
// The message type of a header's first three bytes; none for an unknown code.
std::optional<MessageType> messageTypeOf(const std::uint8_t* code);

// The chunk type in the fourth byte of a chunk header.
enum class ChunkType : char { Final = 'F', Intermediate = 'C', Abort = 'A' };
std::optional<ChunkType> chunkTypeOf(std::uint8_t code);

constexpr std::uint32_t PROTOCOL_VERSION = 0;
constexpr std::size_t CHUNK_HEADER_SIZE = 8;  // type, chunk type, UInt32 size
constexpr std::uint32_t MIN_BUFFER_SIZE = 8192;
constexpr std::size_t MAX_ENDPOINT_URL = 4096;

// Secure conversation, policy None.
constexpr const char* SECURITY_POLICY_NONE = "http://opcfoundation.org/UA/SecurityPolicy#None";
constexpr const char* BINARY_TRANSPORT_PROFILE = "http://opcfoundation.org/UA-Profile/Transport/uatcp-uasc-uabinary";
// Sequence numbers wrap below SEQUENCE_WRAP_LIMIT after LAST_SEQUENCE_BEFORE_WRAP.
constexpr std::uint32_t LAST_SEQUENCE_BEFORE_WRAP = 4294966271u;
constexpr std::uint32_t SEQUENCE_WRAP_LIMIT = 1024;

// Enumerations of the service structures (sent as Int32; a decoded one may hold any value).
enum class SecurityTokenRequestType : std::int32_t { Issue = 0, Renew = 1 };
enum class MessageSecurityMode : std::int32_t { Invalid = 0, None = 1, Sign = 2, SignAndEncrypt = 3 };
enum class ApplicationType : std::int32_t { Server = 0, Client = 1, ClientAndServer = 2, DiscoveryServer = 3 };
enum class UserTokenType : std::int32_t { Anonymous = 0, UserName = 1, Certificate = 2, IssuedToken = 3 };
enum class TimestampsToReturn : std::int32_t { Source = 0, Server = 1, Both = 2, Neither = 3 };
enum class MonitoringMode : std::int32_t { Disabled = 0, Sampling = 1, Reporting = 2 };
enum class DataChangeTrigger : std::int32_t { Status = 0, StatusValue = 1, StatusValueTimestamp = 2 };

// Binary encoding: the leading byte of a NodeId (form, and two flags of an ExpandedNodeId).
enum class NodeIdEncoding : std::uint8_t { TwoByte = 0, FourByte = 1, Numeric = 2, String = 3, Guid = 4, Opaque = 5 };
constexpr std::uint8_t NODE_ID_FORM_MASK = 0x3F;
constexpr std::uint8_t EXPANDED_NAMESPACE_URI = 0x80;
constexpr std::uint8_t EXPANDED_SERVER_INDEX = 0x40;
// The mask byte of a Variant: the type id, then whether an array (and its dimensions) follow.
constexpr std::uint8_t VARIANT_TYPE_MASK = 0x3F;
constexpr std::uint8_t VARIANT_ARRAY = 0x80;
constexpr std::uint8_t VARIANT_DIMENSIONS = 0x40;
constexpr std::size_t MAX_VARIANT_DIMENSIONS = 32;
// The mask byte of a DataValue: the fields present.
constexpr std::uint8_t DATA_VALUE_VALUE = 0x01;
constexpr std::uint8_t DATA_VALUE_STATUS = 0x02;
constexpr std::uint8_t DATA_VALUE_SOURCE_TIMESTAMP = 0x04;
constexpr std::uint8_t DATA_VALUE_SERVER_TIMESTAMP = 0x08;
constexpr std::uint8_t DATA_VALUE_SOURCE_PICOSECONDS = 0x10;
constexpr std::uint8_t DATA_VALUE_SERVER_PICOSECONDS = 0x20;
// The mask byte of a DiagnosticInfo: the fields present.
constexpr std::uint8_t DIAGNOSTIC_SYMBOLIC_ID = 0x01;
constexpr std::uint8_t DIAGNOSTIC_NAMESPACE_URI = 0x02;
constexpr std::uint8_t DIAGNOSTIC_LOCALIZED_TEXT = 0x04;
constexpr std::uint8_t DIAGNOSTIC_LOCALE = 0x08;
constexpr std::uint8_t DIAGNOSTIC_ADDITIONAL_INFO = 0x10;
constexpr std::uint8_t DIAGNOSTIC_INNER_STATUS_CODE = 0x20;
constexpr std::uint8_t DIAGNOSTIC_INNER_DIAGNOSTIC_INFO = 0x40;
// The mask byte of a LocalizedText.
constexpr std::uint8_t LOCALIZED_TEXT_LOCALE = 0x01;
constexpr std::uint8_t LOCALIZED_TEXT_TEXT = 0x02;

constexpr std::uint32_t SERVER_CURRENT_TIME = 2258;  // ns=0: the server's clock (keep-alive reads)

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
