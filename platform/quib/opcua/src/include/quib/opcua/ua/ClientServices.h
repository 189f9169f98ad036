/*
 * Plain data structures for the Call, Read and Write services. Requests name nodes and carry
 * values; each response pairs a common header with a vector of per-item results, so a service can
 * succeed as a whole while single items fail.
 */
#ifndef QUIB_OPCUA_UA_CLIENT_SERVICES_H
#define QUIB_OPCUA_UA_CLIENT_SERVICES_H

#include <quib/opcua/ua/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The requests and responses of Call, Read and Write, as util::OpcUaClient takes and returns
// them. Their encoding (and every other service structure) stays inside the library.
using OptString = std::optional<std::string>;

// The Value attribute of a node, used by default for reads and writes.
constexpr std::uint32_t ATTRIBUTE_VALUE = 13;

struct ResponseHeader {
  DateTime timestamp = 0;
  std::uint32_t requestHandle = 0;
  // Outcome of the whole service; the status of a single item is in the response's results.
  StatusCode serviceResult = STATUS_GOOD;
  DiagnosticInfo serviceDiagnostics;
  std::vector<OptString> stringTable;
  ExtensionObject additionalHeader;
};

struct ReadValueId {
  NodeId nodeId;
  std::uint32_t attributeId = ATTRIBUTE_VALUE;
  OptString indexRange;
  QualifiedName dataEncoding;
};

struct ReadResponse {
  static constexpr std::uint32_t ENCODING_ID = 634;
  ResponseHeader responseHeader;
  std::vector<DataValue> results;
  std::vector<DiagnosticInfo> diagnosticInfos;
};

struct WriteValue {
  NodeId nodeId;
  std::uint32_t attributeId = ATTRIBUTE_VALUE;
  OptString indexRange;
  DataValue value;
};

struct WriteResponse {
  static constexpr std::uint32_t ENCODING_ID = 676;
  ResponseHeader responseHeader;
  std::vector<StatusCode> results;
  std::vector<DiagnosticInfo> diagnosticInfos;
};

struct CallMethodRequest {
  NodeId objectId;
  NodeId methodId;
  // These variants may only reference the caller's objects, which must then live until the request
  // is encoded.
  std::vector<Variant> inputArguments;
};

struct CallMethodResult {
  // Starts as Good, so a default-constructed result looks successful until a status is assigned.
  StatusCode statusCode = STATUS_GOOD;
  std::vector<StatusCode> inputArgumentResults;
  std::vector<DiagnosticInfo> inputArgumentDiagnosticInfos;
  std::vector<Variant> outputArguments;
};

struct CallResponse {
  static constexpr std::uint32_t ENCODING_ID = 715;
  ResponseHeader responseHeader;
  std::vector<CallMethodResult> results;
  std::vector<DiagnosticInfo> diagnosticInfos;
};

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
