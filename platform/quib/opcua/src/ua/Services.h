/*
 * Describes OPC UA requests, responses and notifications as plain structs, each paired with a
 * fields() template that hands the members to an archive in wire order. The archive decides the
 * direction, so encoding and decoding share one list and cannot drift apart. Structures defined
 * here that travel as a message or inside an ExtensionObject carry an ENCODING_ID, while those
 * nested directly in another structure have none. At the end, encodeFieldsAfterHeader runs the
 * same lists with the RequestHeader left out, so a body can be encoded before its header is known.
 */
#ifndef QUIB_OPCUA_UA_SERVICES_H
#define QUIB_OPCUA_UA_SERVICES_H

#include "Archive.h"
#include "Protocol.h"

#include <quib/opcua/ua/ClientServices.h>
#include <quib/opcua/ua/Types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

// The service structures the client uses, each described once as a field list (those of Call,
// Read and Write are defined in ClientServices.h). Both requests and responses encode and decode
// (the tests' scripted server answers with these encoders).

struct RequestHeader {
  // Kept raw, unlike the NodeId used for sessionId, because the token has to go back to the server
  // exactly as CreateSessionResponse delivered it. Session::header fills it in.
  RawNodeId authenticationToken;
  DateTime timestamp = 0;
  std::uint32_t requestHandle = 0;
  std::uint32_t returnDiagnostics = 0;
  OptString auditEntryId;
  std::uint32_t timeoutHint = 0;
  ExtensionObject additionalHeader;
};
// The binary encoding carries no field names or tags, so this sequence is the wire format itself.
// The comma operator evaluates left to right, which guarantees the order. Swapping two members
// still compiles, but everything from there on is then misread by the peer.
template <class A>
void fields(A& a, RequestHeader& s) {
  a(s.authenticationToken), a(s.timestamp), a(s.requestHandle), a(s.returnDiagnostics), a(s.auditEntryId),
      a(s.timeoutHint), a(s.additionalHeader);
}

// The struct itself comes from an included header and only its wire order is given here. Since
// serviceResult is third, the timestamp and the request handle must be decoded before the outcome
// is known.
template <class A>
void fields(A& a, ResponseHeader& s) {
  a(s.timestamp), a(s.requestHandle), a(s.serviceResult), a(s.serviceDiagnostics), a(s.stringTable),
      a(s.additionalHeader);
}

// A server may send this in place of the response a request expects, so the encoding id has to be
// looked at before a body is decoded. The body is no help: CloseSessionResponse has the same
// single field, and only 397 against 476 tells them apart.
struct ServiceFault {
  static constexpr std::uint32_t ENCODING_ID = 397;
  ResponseHeader responseHeader;
};
template <class A>
void fields(A& a, ServiceFault& s) {
  a(s.responseHeader);
}

// The lifetime is the one the server granted, in milliseconds, and may differ from
// requestedLifetime. A renewal has to be timed by this value, not by the requested one.
struct ChannelSecurityToken {
  std::uint32_t channelId = 0;
  std::uint32_t tokenId = 0;
  DateTime createdAt = 0;
  std::uint32_t revisedLifetime = 0;
};
template <class A>
void fields(A& a, ChannelSecurityToken& s) {
  a(s.channelId), a(s.tokenId), a(s.createdAt), a(s.revisedLifetime);
}

struct OpenSecureChannelRequest {
  static constexpr std::uint32_t ENCODING_ID = 446;
  RequestHeader requestHeader;
  std::uint32_t clientProtocolVersion = PROTOCOL_VERSION;
  // The default opens a new channel. Renewing the token of an existing channel needs this field
  // set to the renewing type.
  SecurityTokenRequestType requestType = SecurityTokenRequestType::Issue;
  MessageSecurityMode securityMode = MessageSecurityMode::None;
  // Nonces, certificates and signatures use OptString as well, because OPC UA encodes a byte
  // string just like a text string: a length, then the bytes. An absent value is written as length
  // -1, an empty one as length 0, so the two stay distinct.
  OptString clientNonce;
  std::uint32_t requestedLifetime = 0;
};
template <class A>
void fields(A& a, OpenSecureChannelRequest& s) {
  a(s.requestHeader), a(s.clientProtocolVersion), a(s.requestType), a(s.securityMode), a(s.clientNonce),
      a(s.requestedLifetime);
}

struct OpenSecureChannelResponse {
  static constexpr std::uint32_t ENCODING_ID = 449;
  ResponseHeader responseHeader;
  std::uint32_t serverProtocolVersion = 0;
  ChannelSecurityToken securityToken;
  OptString serverNonce;
};
template <class A>
void fields(A& a, OpenSecureChannelResponse& s) {
  a(s.responseHeader), a(s.serverProtocolVersion), a(s.securityToken), a(s.serverNonce);
}

// No response structure goes with this request, as the server closes the channel without
// answering. Code that sends it must not wait for a reply.
struct CloseSecureChannelRequest {
  static constexpr std::uint32_t ENCODING_ID = 452;
  RequestHeader requestHeader;
};
template <class A>
void fields(A& a, CloseSecureChannelRequest& s) {
  a(s.requestHeader);
}

// Used in both directions: the client describes itself with it in CreateSessionRequest, and the
// server is described by it in each EndpointDescription. As the type defaults to Server, the
// client has to set its own type explicitly, which Session::createRequest does.
struct ApplicationDescription {
  OptString applicationUri;
  OptString productUri;
  LocalizedText applicationName;
  ApplicationType applicationType = ApplicationType::Server;
  OptString gatewayServerUri;
  OptString discoveryProfileUri;
  std::vector<OptString> discoveryUrls;
};
template <class A>
void fields(A& a, ApplicationDescription& s) {
  a(s.applicationUri), a(s.productUri), a(s.applicationName), a(s.applicationType), a(s.gatewayServerUri),
      a(s.discoveryProfileUri), a(s.discoveryUrls);
}

// The policyId is the server's own label for a way to log in. The client returns it in its
// identity token, so it must be taken from the server's list and not made up.
struct UserTokenPolicy {
  OptString policyId;
  UserTokenType tokenType = UserTokenType::Anonymous;
  OptString issuedTokenType;
  OptString issuerEndpointUrl;
  OptString securityPolicyUri;
};
template <class A>
void fields(A& a, UserTokenPolicy& s) {
  a(s.policyId), a(s.tokenType), a(s.issuedTokenType), a(s.issuerEndpointUrl), a(s.securityPolicyUri);
}

// Session chooses by securityMode, securityPolicyUri, transportProfileUri and userIdentityTokens.
// The other members must still be listed, since a decoder can reach the next endpoint in the array
// only by reading this one to its end.
struct EndpointDescription {
  OptString endpointUrl;
  ApplicationDescription server;
  OptString serverCertificate;
  MessageSecurityMode securityMode = MessageSecurityMode::None;
  OptString securityPolicyUri;
  std::vector<UserTokenPolicy> userIdentityTokens;
  OptString transportProfileUri;
  std::uint8_t securityLevel = 0;
};
template <class A>
void fields(A& a, EndpointDescription& s) {
  a(s.endpointUrl), a(s.server), a(s.serverCertificate), a(s.securityMode), a(s.securityPolicyUri),
      a(s.userIdentityTokens), a(s.transportProfileUri), a(s.securityLevel);
}

struct SignedSoftwareCertificate {
  OptString certificateData;
  OptString signature;
};
template <class A>
void fields(A& a, SignedSoftwareCertificate& s) {
  a(s.certificateData), a(s.signature);
}

// Without security both members stay absent, but the structure still takes its place on the wire
// as two null strings. It cannot be left out of a message.
struct SignatureData {
  OptString algorithm;
  OptString signature;
};
template <class A>
void fields(A& a, SignatureData& s) {
  a(s.algorithm), a(s.signature);
}

struct CreateSessionRequest {
  static constexpr std::uint32_t ENCODING_ID = 461;
  RequestHeader requestHeader;
  ApplicationDescription clientDescription;
  OptString serverUri;
  OptString endpointUrl;
  OptString sessionName;
  OptString clientNonce;
  OptString clientCertificate;
  // In milliseconds, as a double. The server may grant another value, returned as
  // revisedSessionTimeout.
  double requestedSessionTimeout = 0;
  std::uint32_t maxResponseMessageSize = 0;
};
template <class A>
void fields(A& a, CreateSessionRequest& s) {
  a(s.requestHeader), a(s.clientDescription), a(s.serverUri), a(s.endpointUrl), a(s.sessionName), a(s.clientNonce),
      a(s.clientCertificate), a(s.requestedSessionTimeout), a(s.maxResponseMessageSize);
}

// The server's answer supplies what the session needs from then on: the token for later request
// headers, the timeout that sets the keep-alive pace, the endpoints to pick a login policy from,
// and the size limit for requests. Session::created takes these over.
struct CreateSessionResponse {
  static constexpr std::uint32_t ENCODING_ID = 464;
  ResponseHeader responseHeader;
  NodeId sessionId;
  RawNodeId authenticationToken;
  double revisedSessionTimeout = 0;
  OptString serverNonce;
  OptString serverCertificate;
  std::vector<EndpointDescription> serverEndpoints;
  std::vector<SignedSoftwareCertificate> serverSoftwareCertificates;
  SignatureData serverSignature;
  std::uint32_t maxRequestMessageSize = 0;
};
template <class A>
void fields(A& a, CreateSessionResponse& s) {
  a(s.responseHeader), a(s.sessionId), a(s.authenticationToken), a(s.revisedSessionTimeout), a(s.serverNonce),
      a(s.serverCertificate), a(s.serverEndpoints), a(s.serverSoftwareCertificates), a(s.serverSignature),
      a(s.maxRequestMessageSize);
}

// Travels wrapped in an ExtensionObject as ActivateSessionRequest::userIdentityToken, which is why
// it has an encoding id without being a message.
struct AnonymousIdentityToken {
  static constexpr std::uint32_t ENCODING_ID = 321;
  OptString policyId;
};
template <class A>
void fields(A& a, AnonymousIdentityToken& s) {
  a(s.policyId);
}

// Must follow a successful CreateSession, because both the token in its header and the policy in
// userIdentityToken come from that answer. Session::created sets just the identity token; the
// signatures and lists keep their empty defaults.
struct ActivateSessionRequest {
  static constexpr std::uint32_t ENCODING_ID = 467;
  RequestHeader requestHeader;
  SignatureData clientSignature;
  std::vector<SignedSoftwareCertificate> clientSoftwareCertificates;
  std::vector<OptString> localeIds;
  ExtensionObject userIdentityToken;
  SignatureData userTokenSignature;
};
template <class A>
void fields(A& a, ActivateSessionRequest& s) {
  a(s.requestHeader), a(s.clientSignature), a(s.clientSoftwareCertificates), a(s.localeIds), a(s.userIdentityToken),
      a(s.userTokenSignature);
}

struct ActivateSessionResponse {
  static constexpr std::uint32_t ENCODING_ID = 470;
  ResponseHeader responseHeader;
  OptString serverNonce;
  std::vector<StatusCode> results;
  std::vector<DiagnosticInfo> diagnosticInfos;
};
template <class A>
void fields(A& a, ActivateSessionResponse& s) {
  a(s.responseHeader), a(s.serverNonce), a(s.results), a(s.diagnosticInfos);
}

struct CloseSessionRequest {
  static constexpr std::uint32_t ENCODING_ID = 473;
  RequestHeader requestHeader;
  // With true the server drops the session's subscriptions at once. With false they would live on
  // until their own lifetime runs out.
  bool deleteSubscriptions = true;
};
template <class A>
void fields(A& a, CloseSessionRequest& s) {
  a(s.requestHeader), a(s.deleteSubscriptions);
}

struct CloseSessionResponse {
  static constexpr std::uint32_t ENCODING_ID = 476;
  ResponseHeader responseHeader;
};
template <class A>
void fields(A& a, CloseSessionResponse& s) {
  a(s.responseHeader);
}

// Shared by ReadRequest and MonitoredItemCreateRequest, so a change here alters both messages. An
// absent indexRange means the whole value.
template <class A>
void fields(A& a, ReadValueId& s) {
  a(s.nodeId), a(s.attributeId), a(s.indexRange), a(s.dataEncoding);
}

struct ReadRequest {
  static constexpr std::uint32_t ENCODING_ID = 631;
  RequestHeader requestHeader;
  // Zero asks the server for a fresh value instead of a cached one.
  double maxAge = 0;
  TimestampsToReturn timestampsToReturn = TimestampsToReturn::Both;
  std::vector<ReadValueId> nodesToRead;
};
template <class A>
void fields(A& a, ReadRequest& s) {
  a(s.requestHeader), a(s.maxAge), a(s.timestampsToReturn), a(s.nodesToRead);
}

// The results carry no node ids: results[i] answers nodesToRead[i], so the caller has to keep its
// request order. The same holds for the results of Write and Call.
template <class A>
void fields(A& a, ReadResponse& s) {
  a(s.responseHeader), a(s.results), a(s.diagnosticInfos);
}

template <class A>
void fields(A& a, WriteValue& s) {
  a(s.nodeId), a(s.attributeId), a(s.indexRange), a(s.value);
}

struct WriteRequest {
  static constexpr std::uint32_t ENCODING_ID = 673;
  RequestHeader requestHeader;
  std::vector<WriteValue> nodesToWrite;
};
template <class A>
void fields(A& a, WriteRequest& s) {
  a(s.requestHeader), a(s.nodesToWrite);
}

template <class A>
void fields(A& a, WriteResponse& s) {
  a(s.responseHeader), a(s.results), a(s.diagnosticInfos);
}

// The input arguments are matched to the method's parameters by position, so their order and
// number matter.
template <class A>
void fields(A& a, CallMethodRequest& s) {
  a(s.objectId), a(s.methodId), a(s.inputArguments);
}

struct CallRequest {
  static constexpr std::uint32_t ENCODING_ID = 712;
  RequestHeader requestHeader;
  std::vector<CallMethodRequest> methodsToCall;
};
template <class A>
void fields(A& a, CallRequest& s) {
  a(s.requestHeader), a(s.methodsToCall);
}

// Success has several levels. The service result in the response header covers the whole call
// request, statusCode covers one method, and inputArgumentResults covers its single arguments. A
// good service result alone does not mean that the method ran.
template <class A>
void fields(A& a, CallMethodResult& s) {
  a(s.statusCode), a(s.inputArgumentResults), a(s.inputArgumentDiagnosticInfos), a(s.outputArguments);
}

template <class A>
void fields(A& a, CallResponse& s) {
  a(s.responseHeader), a(s.results), a(s.diagnosticInfos);
}

// Both counts are in publishing intervals, not in time. With an interval of 500 ms and a
// keep-alive count of 10, an idle subscription reports after 5000 ms. The lifetime count must be
// at least three times the keep-alive count, here 30 or 15000 ms.
struct CreateSubscriptionRequest {
  static constexpr std::uint32_t ENCODING_ID = 787;
  RequestHeader requestHeader;
  double requestedPublishingInterval = 0;
  std::uint32_t requestedLifetimeCount = 0;
  std::uint32_t requestedMaxKeepAliveCount = 0;
  std::uint32_t maxNotificationsPerPublish = 0;
  bool publishingEnabled = true;
  std::uint8_t priority = 0;
};
template <class A>
void fields(A& a, CreateSubscriptionRequest& s) {
  a(s.requestHeader), a(s.requestedPublishingInterval), a(s.requestedLifetimeCount), a(s.requestedMaxKeepAliveCount),
      a(s.maxNotificationsPerPublish), a(s.publishingEnabled), a(s.priority);
}

// The server may change each of the requested timings. Supervision of the subscription has to use
// these revised values, as the requested ones may never have taken effect.
struct CreateSubscriptionResponse {
  static constexpr std::uint32_t ENCODING_ID = 790;
  ResponseHeader responseHeader;
  std::uint32_t subscriptionId = 0;
  double revisedPublishingInterval = 0;
  std::uint32_t revisedLifetimeCount = 0;
  std::uint32_t revisedMaxKeepAliveCount = 0;
};
template <class A>
void fields(A& a, CreateSubscriptionResponse& s) {
  a(s.responseHeader), a(s.subscriptionId), a(s.revisedPublishingInterval), a(s.revisedLifetimeCount),
      a(s.revisedMaxKeepAliveCount);
}

// Goes into MonitoringParameters::filter as an ExtensionObject. With deadbandType 0 no deadband
// applies and deadbandValue has no effect.
struct DataChangeFilter {
  static constexpr std::uint32_t ENCODING_ID = 724;
  DataChangeTrigger trigger = DataChangeTrigger::StatusValueTimestamp;
  std::uint32_t deadbandType = 0;
  double deadbandValue = 0;
};
template <class A>
void fields(A& a, DataChangeFilter& s) {
  a(s.trigger), a(s.deadbandType), a(s.deadbandValue);
}

struct MonitoringParameters {
  // Chosen by the client and returned in each MonitoredItemNotification, where it is the sole link
  // from a value to its item. It therefore has to be unique within the subscription.
  std::uint32_t clientHandle = 0;
  double samplingInterval = 0;
  ExtensionObject filter;
  // With one slot and discardOldest set, a slow publisher delivers just the latest sample: of 1,
  // 2, 3 taken between two publishes only 3 arrives. A queue of 2 would deliver 2 and 3.
  std::uint32_t queueSize = 1;
  bool discardOldest = true;
};
template <class A>
void fields(A& a, MonitoringParameters& s) {
  a(s.clientHandle), a(s.samplingInterval), a(s.filter), a(s.queueSize), a(s.discardOldest);
}

struct MonitoredItemCreateRequest {
  ReadValueId itemToMonitor;
  MonitoringMode monitoringMode = MonitoringMode::Reporting;
  MonitoringParameters requestedParameters;
};
template <class A>
void fields(A& a, MonitoredItemCreateRequest& s) {
  a(s.itemToMonitor), a(s.monitoringMode), a(s.requestedParameters);
}

struct CreateMonitoredItemsRequest {
  static constexpr std::uint32_t ENCODING_ID = 751;
  RequestHeader requestHeader;
  // Comes from CreateSubscriptionResponse, so the subscription must exist before items can be
  // added to it.
  std::uint32_t subscriptionId = 0;
  TimestampsToReturn timestampsToReturn = TimestampsToReturn::Both;
  std::vector<MonitoredItemCreateRequest> itemsToCreate;
};
template <class A>
void fields(A& a, CreateMonitoredItemsRequest& s) {
  a(s.requestHeader), a(s.subscriptionId), a(s.timestampsToReturn), a(s.itemsToCreate);
}

// One result per requested item, in request order. A bad statusCode means that this item was not
// created, even though the service result is good and its neighbours work.
struct MonitoredItemCreateResult {
  StatusCode statusCode = STATUS_GOOD;
  std::uint32_t monitoredItemId = 0;
  double revisedSamplingInterval = 0;
  std::uint32_t revisedQueueSize = 0;
  ExtensionObject filterResult;
};
template <class A>
void fields(A& a, MonitoredItemCreateResult& s) {
  a(s.statusCode), a(s.monitoredItemId), a(s.revisedSamplingInterval), a(s.revisedQueueSize), a(s.filterResult);
}

struct CreateMonitoredItemsResponse {
  static constexpr std::uint32_t ENCODING_ID = 754;
  ResponseHeader responseHeader;
  std::vector<MonitoredItemCreateResult> results;
  std::vector<DiagnosticInfo> diagnosticInfos;
};
template <class A>
void fields(A& a, CreateMonitoredItemsResponse& s) {
  a(s.responseHeader), a(s.results), a(s.diagnosticInfos);
}

// Built from the subscriptionId and the notificationMessage.sequenceNumber of an earlier
// PublishResponse. Until it is acknowledged, the server may keep the message for retransmission.
struct SubscriptionAcknowledgement {
  std::uint32_t subscriptionId = 0;
  std::uint32_t sequenceNumber = 0;
};
template <class A>
void fields(A& a, SubscriptionAcknowledgement& s) {
  a(s.subscriptionId), a(s.sequenceNumber);
}

// Names no subscription: the server holds the request until one of the session's subscriptions has
// something to send. A long wait for the answer is therefore normal, and the response has to say
// which subscription it is for.
struct PublishRequest {
  static constexpr std::uint32_t ENCODING_ID = 826;
  RequestHeader requestHeader;
  std::vector<SubscriptionAcknowledgement> subscriptionAcknowledgements;
};
template <class A>
void fields(A& a, PublishRequest& s) {
  a(s.requestHeader), a(s.subscriptionAcknowledgements);
}

struct NotificationMessage {
  std::uint32_t sequenceNumber = 0;
  DateTime publishTime = 0;
  // Empty in a keep-alive message, whose sequence number is that of the next real message and must
  // not be acknowledged. Otherwise each element has to be told apart by its encoding id before
  // decoding, for instance 811 for data changes and 820 for a status change.
  std::vector<ExtensionObject> notificationData;
};
template <class A>
void fields(A& a, NotificationMessage& s) {
  a(s.sequenceNumber), a(s.publishTime), a(s.notificationData);
}

struct PublishResponse {
  static constexpr std::uint32_t ENCODING_ID = 829;
  ResponseHeader responseHeader;
  std::uint32_t subscriptionId = 0;
  std::vector<std::uint32_t> availableSequenceNumbers;
  bool moreNotifications = false;
  NotificationMessage notificationMessage;
  // These answer the acknowledgements sent with the request, in their order, and say nothing about
  // the notifications delivered here.
  std::vector<StatusCode> results;
  std::vector<DiagnosticInfo> diagnosticInfos;
};
template <class A>
void fields(A& a, PublishResponse& s) {
  a(s.responseHeader), a(s.subscriptionId), a(s.availableSequenceNumbers), a(s.moreNotifications),
      a(s.notificationMessage), a(s.results), a(s.diagnosticInfos);
}

struct MonitoredItemNotification {
  std::uint32_t clientHandle = 0;
  DataValue value;
};
template <class A>
void fields(A& a, MonitoredItemNotification& s) {
  a(s.clientHandle), a(s.value);
}

struct DataChangeNotification {
  static constexpr std::uint32_t ENCODING_ID = 811;
  std::vector<MonitoredItemNotification> monitoredItems;
  std::vector<DiagnosticInfo> diagnosticInfos;
};
template <class A>
void fields(A& a, DataChangeNotification& s) {
  a(s.monitoredItems), a(s.diagnosticInfos);
}

// Concerns the subscription as a whole, for example that it has timed out, and so carries no
// client handle.
struct StatusChangeNotification {
  static constexpr std::uint32_t ENCODING_ID = 820;
  StatusCode status = STATUS_GOOD;
  DiagnosticInfo diagnosticInfo;
};
template <class A>
void fields(A& a, StatusChangeNotification& s) {
  a(s.status), a(s.diagnosticInfo);
}

// Just an id: it lets an event list inside notificationData be recognised, while no field list
// here decodes its content.
constexpr std::uint32_t EVENT_NOTIFICATION_LIST_ID = 916;

struct DeleteSubscriptionsRequest {
  static constexpr std::uint32_t ENCODING_ID = 847;
  RequestHeader requestHeader;
  std::vector<std::uint32_t> subscriptionIds;
};
template <class A>
void fields(A& a, DeleteSubscriptionsRequest& s) {
  a(s.requestHeader), a(s.subscriptionIds);
}

// results[i] belongs to subscriptionIds[i], so one deletion can fail while the others succeed.
struct DeleteSubscriptionsResponse {
  static constexpr std::uint32_t ENCODING_ID = 850;
  ResponseHeader responseHeader;
  std::vector<StatusCode> results;
  std::vector<DiagnosticInfo> diagnosticInfos;
};
template <class A>
void fields(A& a, DeleteSubscriptionsResponse& s) {
  a(s.responseHeader), a(s.results), a(s.diagnosticInfos);
}

// Encodes a request's fields after its RequestHeader (the header is prepended at send time).
class BodyArchive : public EncodeArchive {
 public:
  using EncodeArchive::EncodeArchive;
  using EncodeArchive::operator();
  // Takes the header's turn in a field list and writes nothing. The using-declaration above is
  // needed because this overload would otherwise hide the base class's operators for all other
  // field types.
  void operator()(const RequestHeader&) {}
};
// The field lists take a non-const reference so that they can also decode, hence the const_cast;
// encoding only reads the request. For a CallRequest just methodsToCall is written, and the
// handle, timestamp and token can be settled later.
template <class T>
void encodeFieldsAfterHeader(Encoder& encoder, const T& request) {
  BodyArchive archive(encoder);
  fields(archive, const_cast<T&>(request));
}

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo

#endif
