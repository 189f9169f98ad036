#include "AnyMessage.h"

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
  bool found = false;
  auto one = [&](auto tag) {
    using M = typename decltype(tag)::type;
    if (found || id != M::ENCODING_ID) {
      return;
    }
    found = true;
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
  auto bytes = std::make_shared<const Bytes>(input.begin() + 1, input.end());
  if (input[0] == 0) {
    Decoder decoder(bytes);
    std::vector<std::uint8_t> out;
    reencodeMessage(decoder, out);
  }
}

}  // namespace fuzz

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
