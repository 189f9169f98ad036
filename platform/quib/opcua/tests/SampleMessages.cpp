/*
 * Fills in service messages field by field and encodes each to bytes under a readable name. Small
 * helpers supply the parts that recur, such as headers, a data value and endpoints; sampleMessages
 * puts them into the requests and responses and appends the results in a fixed order. Times, ids
 * and handles are constants, not taken from a clock or a counter, so the input to the encoder is
 * the same on each run.
 */
#include "SampleMessages.h"

#include "ua/Services.h"

namespace tavo {
namespace quib {
namespace opcua {
namespace test {

using namespace ua;

namespace {

// Has to stand before STRINGS, which views its characters: objects at namespace scope in one file
// are initialised in the order of their definitions.
const std::string TEXT = "quib";
const std::int32_t NUMBER = -7;
const String STRINGS[] = {viewOf(TEXT), String{}, viewOf(std::string())};

RequestHeader requestHeader() {
  RequestHeader h;
  h.authenticationToken.encoded = {0x05, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0xAB, 0xCD};
  // OPC UA times count steps of 100 ns, so this is 100 ns after the Unix epoch. The response
  // header uses 200 ns, which keeps the two apart in the bytes.
  h.timestamp = DATETIME_UNIX_EPOCH + 1;
  h.requestHandle = 42;
  h.timeoutHint = 3000;
  return h;
}

ResponseHeader responseHeader() {
  ResponseHeader h;
  h.timestamp = DATETIME_UNIX_EPOCH + 2;
  h.requestHandle = 42;
  h.serviceDiagnostics.symbolicId = 1;
  // Text, null and empty are three different cases: the binary encoding writes a null string with
  // length -1 and an empty one with length 0.
  h.stringTable = {std::string("a"), std::nullopt, std::string()};
  // An extension object nested in the header; the identity token only serves as a small structure
  // to put into it.
  h.additionalHeader = toExtensionObject(AnonymousIdentityToken{std::string("x")});
  return h;
}

DataValue dataValue() {
  DataValue v;
  // In the binary form a mask tells which of the optional fields follow. The server picoseconds
  // stay out, so the mask is neither empty nor full.
  v.hasValue = v.hasStatus = v.hasSourceTimestamp = v.hasSourcePicoseconds = v.hasServerTimestamp = true;
  v.value = Variant::arrayOf(types::String, STRINGS, 3);
  v.status = 0x40920000;
  // 15000000 steps of 100 ns are 1.5 s after the epoch.
  v.sourceTimestamp = DATETIME_UNIX_EPOCH + 15000000;
  // The unit is 10 ps, so 5960 means 59.6 ns, which is less than one step of the timestamp.
  v.sourcePicoseconds = 5960;
  v.serverTimestamp = DATETIME_UNIX_EPOCH;
  return v;
}

EndpointDescription endpoint(MessageSecurityMode mode, const std::string& policy) {
  EndpointDescription e;
  e.endpointUrl = std::string("opc.tcp://127.0.0.1:4840");
  e.server.applicationUri = std::string("urn:server");
  e.server.applicationName.text = std::string("server");
  e.server.discoveryUrls = {std::string("opc.tcp://127.0.0.1:4840")};
  // Filler of 1500 bytes, not a real certificate. The length is over 255, so it needs more than
  // the lowest byte of the length field.
  e.serverCertificate = std::string(1500, '\x30');
  e.securityMode = mode;
  e.securityPolicyUri = policy;
  UserTokenPolicy anonymous;
  anonymous.policyId = std::string("anonymous");
  UserTokenPolicy user;
  user.policyId = std::string("username");
  user.tokenType = UserTokenType::UserName;
  // Anonymous comes second, so code that wants it has to search the list instead of taking the
  // first entry.
  e.userIdentityTokens = {user, anonymous};
  e.transportProfileUri = std::string(BINARY_TRANSPORT_PROFILE);
  e.securityLevel = 1;
  return e;
}

// The encoder writes straight into m.bytes, so the sample has to exist before it. The name is only
// a label and does not get into the bytes.
template <class T>
SampleMessage message(const std::string& name, const T& body) {
  SampleMessage m{name, {}};
  Encoder encoder(m.bytes);
  encodeMessage(encoder, body);
  return m;
}

}  // namespace

std::vector<SampleMessage> sampleMessages() {
  std::vector<SampleMessage> all;

  ServiceFault fault;
  fault.responseHeader = responseHeader();
  // Set after the common header is assigned, which would otherwise overwrite it.
  fault.responseHeader.serviceResult = 0x80250000;
  all.push_back(message("ServiceFault", fault));

  OpenSecureChannelRequest opn;
  opn.requestHeader = requestHeader();
  opn.requestedLifetime = 600000;
  all.push_back(message("OpenSecureChannelRequest", opn));
  OpenSecureChannelResponse opnResponse;
  opnResponse.responseHeader = responseHeader();
  // Channel 7, token 3, the creation time and a lifetime of 400 ms, much shorter than the 600000
  // ms requested above.
  opnResponse.securityToken = {7, 3, DATETIME_UNIX_EPOCH, 400};
  opnResponse.serverNonce = std::string();
  all.push_back(message("OpenSecureChannelResponse", opnResponse));
  all.push_back(message("CloseSecureChannelRequest", CloseSecureChannelRequest{requestHeader()}));

  CreateSessionRequest create;
  create.requestHeader = requestHeader();
  create.clientDescription.applicationUri = std::string("urn:quib:opcua:client");
  create.clientDescription.applicationName.text = std::string("quib-opcua");
  create.clientDescription.applicationType = ApplicationType::Client;
  create.endpointUrl = std::string("opc.tcp://127.0.0.1:4840");
  create.sessionName = std::string("quib-opcua 1");
  create.requestedSessionTimeout = 60000;
  // 64 MiB, that is 67108864 bytes; the session response below names 16 MiB for the other
  // direction.
  create.maxResponseMessageSize = 64u << 20;
  all.push_back(message("CreateSessionRequest", create));
  CreateSessionResponse session;
  session.responseHeader = responseHeader();
  session.sessionId = NodeId::numericId(1, 77);
  session.authenticationToken.encoded = {0x05, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03};
  // Half of the 60000 ms requested, as a server may revise the timeout.
  session.revisedSessionTimeout = 30000;
  session.serverNonce = std::string(32, '\x11');
  // The secured endpoint comes first, so a client without security has to look for the second one.
  session.serverEndpoints = {
      endpoint(MessageSecurityMode::SignAndEncrypt, "http://opcfoundation.org/UA/SecurityPolicy#Basic256Sha256"),
      endpoint(MessageSecurityMode::None, SECURITY_POLICY_NONE)};
  session.serverSoftwareCertificates = {{std::string("c"), std::string("s")}};
  session.serverSignature.algorithm = std::string("none");
  session.maxRequestMessageSize = 16u << 20;
  all.push_back(message("CreateSessionResponse", session));

  ActivateSessionRequest activate;
  activate.requestHeader = requestHeader();
  activate.userIdentityToken = toExtensionObject(AnonymousIdentityToken{std::string("anonymous")});
  all.push_back(message("ActivateSessionRequest", activate));
  ActivateSessionResponse activated;
  activated.responseHeader = responseHeader();
  activated.serverNonce = std::string(32, '\x22');
  // One good and one bad status in the same array.
  activated.results = {0, 0x80AB0000};
  activated.diagnosticInfos = {DiagnosticInfo{}};
  all.push_back(message("ActivateSessionResponse", activated));
  // True asks the server to delete the session's subscriptions along with it.
  all.push_back(message("CloseSessionRequest", CloseSessionRequest{requestHeader(), true}));
  all.push_back(message("CloseSessionResponse", CloseSessionResponse{responseHeader()}));

  ReadRequest read;
  read.requestHeader = requestHeader();
  // One numeric and one string node id, as the two forms are encoded differently. Neither entry
  // has an index range.
  read.nodesToRead = {{NodeId::numericId(0, 2258), ATTRIBUTE_VALUE, std::nullopt, {}},
                      {NodeId::stringId(1, "Sample.0"), ATTRIBUTE_VALUE, std::nullopt, {}}};
  all.push_back(message("ReadRequest", read));
  ReadResponse readResponse;
  readResponse.responseHeader = responseHeader();
  // A value with nearly all fields beside one with none.
  readResponse.results = {dataValue(), DataValue{}};
  all.push_back(message("ReadResponse", readResponse));

  WriteRequest write;
  write.requestHeader = requestHeader();
  write.nodesToWrite = {{NodeId::stringId(1, "Notif.0"), ATTRIBUTE_VALUE, std::nullopt, dataValue()}};
  all.push_back(message("WriteRequest", write));
  WriteResponse written;
  written.responseHeader = responseHeader();
  written.results = {0, 0x803B0000};
  all.push_back(message("WriteResponse", written));

  CallRequest call;
  call.requestHeader = requestHeader();
  // The object, then its method, then the arguments: a single string, a single number and an
  // array. The variants are built from pointers to constants at namespace scope, which stay valid
  // for as long as a variant could refer to them.
  call.methodsToCall = {{NodeId::stringId(1, "Broker"),
                         NodeId::stringId(1, "Broker.UpdateHeartbeat"),
                         {Variant::scalarOf(types::String, &STRINGS[0]), Variant::scalarOf(types::Int32, &NUMBER),
                          Variant::arrayOf(types::String, STRINGS, 3)}}};
  all.push_back(message("CallRequest", call));
  CallResponse called;
  called.responseHeader = responseHeader();
  CallMethodResult result;
  result.inputArgumentResults = {0, 0};
  result.inputArgumentDiagnosticInfos = {DiagnosticInfo{}};
  // The second output is an empty variant, which has no type at all.
  result.outputArguments = {Variant::scalarOf(types::Int32, &NUMBER), Variant{}};
  called.results = {result};
  all.push_back(message("CallResponse", called));

  CreateSubscriptionRequest subscribe;
  subscribe.requestHeader = requestHeader();
  // With 100 ms per interval, 100 intervals make a keep-alive after 10 s and 300 a lifetime of 30
  // s. OPC UA requires the lifetime count to be at least three times the keep-alive count.
  subscribe.requestedPublishingInterval = 100;
  subscribe.requestedMaxKeepAliveCount = 100;
  subscribe.requestedLifetimeCount = 300;
  all.push_back(message("CreateSubscriptionRequest", subscribe));
  CreateSubscriptionResponse subscribed;
  subscribed.responseHeader = responseHeader();
  subscribed.subscriptionId = 9;
  subscribed.revisedPublishingInterval = 100;
  subscribed.revisedLifetimeCount = 300;
  subscribed.revisedMaxKeepAliveCount = 100;
  all.push_back(message("CreateSubscriptionResponse", subscribed));

  CreateMonitoredItemsRequest monitor;
  monitor.requestHeader = requestHeader();
  monitor.subscriptionId = 9;
  MonitoredItemCreateRequest item;
  item.itemToMonitor.nodeId = NodeId::stringId(1, "Sample.3");
  item.requestedParameters.clientHandle = 3;
  item.requestedParameters.samplingInterval = 100;
  item.requestedParameters.filter = toExtensionObject(DataChangeFilter{});
  // The same item twice, so both entries carry client handle 3.
  monitor.itemsToCreate = {item, item};
  all.push_back(message("CreateMonitoredItemsRequest", monitor));
  CreateMonitoredItemsResponse monitored;
  monitored.responseHeader = responseHeader();
  // The first item is accepted with id 1, an interval of 100 ms and a queue of one. The second is
  // refused, so its other fields stay zero.
  monitored.results = {{0, 1, 100, 1, {}}, {0x80340000, 0, 0, 0, {}}};
  all.push_back(message("CreateMonitoredItemsResponse", monitored));

  PublishRequest publish;
  publish.requestHeader = requestHeader();
  // Acknowledges the messages 1 and 2 of subscription 9.
  publish.subscriptionAcknowledgements = {{9, 1}, {9, 2}};
  all.push_back(message("PublishRequest", publish));
  PublishResponse published;
  published.responseHeader = responseHeader();
  published.subscriptionId = 9;
  published.availableSequenceNumbers = {3, 4};
  published.moreNotifications = true;
  published.notificationMessage.sequenceNumber = 4;
  DataChangeNotification change;
  // The number in each entry is the client handle, not the item id that the server gave.
  change.monitoredItems = {{3, dataValue()}, {4, DataValue{}}};
  StatusChangeNotification statusChange;
  statusChange.status = 0x80AE0000;
  // Put together by hand from a type id and raw bytes, unlike the two notifications above, which
  // are encoded from structures.
  ExtensionObject events;
  events.typeId = NodeId::numericId(0, EVENT_NOTIFICATION_LIST_ID);
  events.encoding = ExtensionObject::Encoding::Binary;
  // The length is needed: without it the string would end at the first zero byte and hold one byte
  // instead of eight.
  events.body = std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8);
  published.notificationMessage.notificationData = {toExtensionObject(change), toExtensionObject(statusChange), events};
  published.results = {0};
  all.push_back(message("PublishResponse", published));

  DeleteSubscriptionsRequest unsubscribe;
  unsubscribe.requestHeader = requestHeader();
  unsubscribe.subscriptionIds = {9};
  all.push_back(message("DeleteSubscriptionsRequest", unsubscribe));
  DeleteSubscriptionsResponse unsubscribed;
  unsubscribed.responseHeader = responseHeader();
  // One result for the one subscription id in the request.
  unsubscribed.results = {0};
  all.push_back(message("DeleteSubscriptionsResponse", unsubscribed));
  return all;
}

}  // namespace test
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
