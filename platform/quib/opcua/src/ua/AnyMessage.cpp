/*
 * Decodes OPC UA messages of the listed types and encodes them again, picking the structure by the
 * encoding id at the front. A second entry feeds this from raw bytes, as a single message or as a
 * stream of chunks that are parsed and reassembled first.
 */
#include "AnyMessage.h"

#include "Reassembler.h"
#include "Services.h"

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

namespace {

template <class... T>
struct TypeList {};

using KnownMessages =
    TypeList<ServiceFault, OpenSecureChannelRequest, OpenSecureChannelResponse, CloseSecureChannelRequest,
             CreateSessionRequest, CreateSessionResponse, ActivateSessionRequest, ActivateSessionResponse,
             CloseSessionRequest, CloseSessionResponse, ReadRequest, ReadResponse, WriteRequest, WriteResponse,
             CallRequest, CallResponse, CreateSubscriptionRequest, CreateSubscriptionResponse,
             CreateMonitoredItemsRequest, CreateMonitoredItemsResponse, PublishRequest, PublishResponse,
             DeleteSubscriptionsRequest, DeleteSubscriptionsResponse>;

// Known bodies nested in a decoded message are decoded too.
template <class T>
void decodeNestedBodies(const T&) {}

void decodeNestedBodies(const PublishResponse& response) {
  // The decoded bodies are dropped; the point is the UaError thrown when one is malformed. Other
  // notification types are skipped.
  for (const ExtensionObject& data : response.notificationMessage.notificationData) {
    if (data.typeId == NodeId::numericId(0, DataChangeNotification::ENCODING_ID)) {
      fromExtensionObject<DataChangeNotification>(data);
    } else if (data.typeId == NodeId::numericId(0, StatusChangeNotification::ENCODING_ID)) {
      fromExtensionObject<StatusChangeNotification>(data);
    }
  }
}

void decodeNestedBodies(const ActivateSessionRequest& request) {
  fromExtensionObject<AnonymousIdentityToken>(request.userIdentityToken);
}

void decodeNestedBodies(const CreateMonitoredItemsRequest& request) {
  for (const MonitoredItemCreateRequest& item : request.itemsToCreate) {
    fromExtensionObject<DataChangeFilter>(item.requestedParameters.filter);
  }
}

template <class... T>
bool reencode(TypeList<T...>, std::uint32_t id, Decoder& decoder, std::vector<std::uint8_t>& out) {
  // Set at the first match, so the remaining types do not read on from a decoder that is already
  // consumed.
  bool found = false;
  // The tag carries the type without creating a message; the fold below calls this once per listed
  // type, and types with another id return at once.
  auto one = [&](auto tag) {
    using M = typename decltype(tag)::type;
    if (found || id != M::ENCODING_ID) {
      return;
    }
    found = true;
    // The fields are decoded before the encoder is created, so malformed input throws with `out`
    // untouched.
    const M message = decodeFields<M>(decoder);
    decodeNestedBodies(message);
    Encoder encoder(out);
    encodeMessage(encoder, message);
  };
  (one(std::common_type<T>{}), ...);
  return found;
}

}  // namespace

bool reencodeMessage(Decoder& decoder, std::vector<std::uint8_t>& out) {
  // Reading the id moves the decoder to the first field, where decodeFields() goes on.
  const NodeId type = decoder.nodeId();
  if (type.namespaceIndex != 0 || type.kind != NodeId::Kind::Numeric) {
    return false;
  }
  return reencode(KnownMessages{}, type.numeric, decoder, out);
}

namespace fuzz {

void decode(const std::vector<std::uint8_t>& input) {
  if (input.empty()) {
    return;
  }
  // The first byte only selects the mode and is left out: 4 input bytes leave 3 to decode.
  auto bytes = std::make_shared<const Bytes>(input.begin() + 1, input.end());
  std::vector<std::uint8_t> out;
  if (input[0] == 0) {
    Decoder decoder(bytes);
    reencodeMessage(decoder, out);
    return;
  }
  // A chunk stream of channel 5 (the fuzz seeds' channel).
  ChannelReader reader;
  reader.setChannelId(5);
  Reassembler reassembler(1u << 20, 64);
  try {
    std::size_t at = 0;
    // `at` never passes the end, because a chunk longer than the rest returns below: at 60 of 100
    // bytes, a size of 50 exceeds the 40 left.
    while (bytes->size() - at >= CHUNK_HEADER_SIZE) {
      const ChunkHeader header = parseChunkHeader(bytes->data() + at, 65536);
      if (header.size > bytes->size() - at) {
        return;  // the rest of the chunk never arrives
      }
      const std::vector<std::uint8_t> chunk(bytes->begin() + static_cast<std::ptrdiff_t>(at),
                                            bytes->begin() + static_cast<std::ptrdiff_t>(at + header.size));
      // Advanced before the type test, so `continue` goes on with the next chunk.
      at += header.size;
      if (header.type != MessageType::OpenChannel && header.type != MessageType::Message) {
        continue;
      }
      const auto message = reassembler.add(reader.parse(header, chunk), true);
      if (message && message->body) {
        Decoder decoder(message->body);
        reencodeMessage(decoder, out);
      }
    }
  } catch (const UaError& e) {
    if (e.status() == status::BadDecodingError) {
      throw;  // a malformed message
    }
    // a framing error: the connection would be dropped
  }
}

}  // namespace fuzz

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
