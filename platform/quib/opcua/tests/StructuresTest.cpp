/*
 * Checks the binary encoding of the OPC UA structures in memory, without a connection. Sample
 * messages are decoded and encoded again, and chosen bodies are compared with hex written out by
 * hand, so an error made alike in both directions still shows. Two further rules are covered:
 * session tokens keep their exact bytes, and an extension object is read within its own length.
 */
#include "HexBytes.h"
#include "PeerNodes.h"
#include "SampleMessages.h"
#include "ua/AnyMessage.h"
#include "ua/Services.h"

#include <gtest/gtest.h>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {
namespace {

using test::hexBytes;
using test::hexText;
using test::shared;

TEST(UaStructures, EveryStructureRoundTrips) {
  const auto messages = test::sampleMessages();
  EXPECT_EQ(messages.size(), 24u);
  for (const auto& m : messages) {
    SCOPED_TRACE(m.name);
    Decoder decoder(shared(m.bytes));
    std::vector<std::uint8_t> again;
    // The type id leading the bytes selects the structure. The check for zero remaining bytes then
    // catches a field that the decoder leaves unread.
    ASSERT_TRUE(reencodeMessage(decoder, again));
    EXPECT_EQ(decoder.remaining(), 0u);
    EXPECT_EQ(hexText(again), hexText(m.bytes));
  }
}

TEST(UaStructures, BodiesAndHeadersHaveTheirWireForm) {
  CallRequest call;
  call.requestHeader.authenticationToken.encoded = {0x02, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00};  // not minimal
  call.requestHeader.timestamp = 1;
  call.requestHeader.requestHandle = 2;
  call.requestHeader.timeoutHint = 3;
  call.methodsToCall = {{NodeId::numericId(1, 4), NodeId::numericId(1, 5), {}}};
  std::vector<std::uint8_t> bytes;
  Encoder encoder(bytes);
  encodeMessage(encoder, call);
  EXPECT_EQ(hexText(bytes),
            "01 00 C8 02 "                       // CallRequest 712, four-byte form
            "02 00 00 05 00 00 00 "              // token verbatim
            "01 00 00 00 00 00 00 00 "           // timestamp
            "02 00 00 00 00 00 00 00 "           // handle, return diagnostics
            "FF FF FF FF 03 00 00 00 00 00 00 "  // audit entry null, timeout hint, no additional header
            "01 00 00 00 01 01 04 00 01 01 05 00 00 00 00 00");

  std::vector<std::uint8_t> token;
  // Type id 321 is 41 01 in little-endian. The body length 0D is 13: a 4-byte string length and
  // the 9 letters.
  Encoder(token).extensionObject(toExtensionObject(AnonymousIdentityToken{std::string("anonymous")}));
  EXPECT_EQ(hexText(token), "01 00 41 01 01 0D 00 00 00 09 00 00 00 61 6E 6F 6E 79 6D 6F 75 73");
}

TEST(UaStructures, SessionTokenIsKeptByteExact) {
  for (const char* tokenHex : test::tokenForms()) {
    SCOPED_TRACE(tokenHex);
    CreateSessionResponse response;
    response.authenticationToken.encoded = hexBytes(tokenHex);
    std::vector<std::uint8_t> bytes;
    Encoder encoder(bytes);
    encodeFields(encoder, response);
    Decoder decoder(shared(bytes));
    const auto back = decodeFields<CreateSessionResponse>(decoder);
    RequestHeader header;
    header.authenticationToken = back.authenticationToken;
    std::vector<std::uint8_t> sent;
    Encoder sender(sent);
    encodeFields(sender, header);
    // The token is the header's first field, so cutting the output to the token's length leaves
    // just its bytes to compare.
    sent.resize(hexBytes(tokenHex).size());
    EXPECT_EQ(hexText(sent), hexText(hexBytes(tokenHex)));
  }
}

TEST(UaStructures, ExtensionObjectBodyIsReadWithinItsLength) {
  // DataChangeFilter body of 16 bytes followed by 2 trailing bytes: trailing bytes are ignored.
  ExtensionObject object;
  object.typeId = NodeId::numericId(0, DataChangeFilter::ENCODING_ID);
  object.encoding = ExtensionObject::Encoding::Binary;
  const auto body = hexBytes("02 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 EE EE");
  object.body.assign(body.begin(), body.end());
  EXPECT_EQ(fromExtensionObject<DataChangeFilter>(object).trigger, DataChangeTrigger::StatusValueTimestamp);
  // Running past the body is an error even when more bytes follow in the message.
  object.body.resize(10);
  // The trigger and the deadband type use 8 of the 10 bytes, leaving 2 for an 8-byte deadband
  // value.
  EXPECT_THROW(fromExtensionObject<DataChangeFilter>(object), UaError);
}

}  // namespace
}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
