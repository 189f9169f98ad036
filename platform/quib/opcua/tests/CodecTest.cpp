// Byte vectors written out from the binary encoding rules of the built-in types, each checked
// both ways: the encoder produces exactly these bytes, the decoder reads all of them back into
// a value that encodes the same.
#include "HexBytes.h"
#include "ua/Decoder.h"
#include "ua/Encoder.h"

#include <gtest/gtest.h>

#include <functional>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {
namespace {

using test::hexBytes;
using test::hexText;
using test::shared;

// The lambdas in vectors() capture nothing and run after it has returned, so the values they point
// to need static storage.
const std::string ABC_STRING = "abc";
const std::int32_t INT32_FIVE = 5;
const bool TRUE_VALUE = true;
const double ONE = 1.0;
const std::uint64_t UINT64_MAX_VALUE = 0xFFFFFFFFFFFFFFFFull;
const DateTime EPOCH = DATETIME_UNIX_EPOCH;
// Its bytes appear in the vectors lowest first, as 00 00 AB 80.
const StatusCode BAD_ARGUMENT = 0x80AB0000;
const std::int32_t FOUR_INTS[] = {1, 2, 3, 4};
const std::uint8_t TWO_BYTES[] = {0x01, 0x02};
const std::string LETTER_A = "a";
const std::string EMPTY_TEXT;

// One value and its bytes. decodeAndEncode reads the value and writes it straight back, so the
// types need no comparison of their own: equal bytes stand for an equal value.
struct Vector {
  std::string name;
  std::function<void(Encoder&)> encode;
  std::function<void(Decoder&, Encoder&)> decodeAndEncode;
  std::string hex;
};

// The text is parsed when the case runs, not while the list is built, so a parse failure falls
// under the trace with the name of that case.
Vector nodeIdVector(const std::string& text, const std::string& hex) {
  return {"NodeId " + text, [text](Encoder& e) { e.nodeId(NodeId::parse(text)); },
          [](Decoder& d, Encoder& e) { e.nodeId(d.nodeId()); }, hex};
}

// Takes a function instead of a finished Variant, so the value is built at the moment it is
// encoded.
Vector variantVector(const std::string& name, std::function<Variant()> make, const std::string& hex) {
  return {"Variant " + name, [make](Encoder& e) { e.variant(make()); },
          [](Decoder& d, Encoder& e) { e.variant(d.variant()); }, hex};
}

// The NodeId cases step through the numeric forms, where the shortest that fits is expected. 13 in
// namespace 0 takes two bytes and 2258 needs the form with a 16-bit number. 255 in namespace 1
// needs that form too, because the shortest one has no room for a namespace. 70000 exceeds 16 bits
// and namespace 300 exceeds one byte, so both take the form with a 16-bit namespace and a 32-bit
// number.
std::vector<Vector> vectors() {
  // Static for the same reason as the constants above: the lambdas use these after the function
  // has returned.
  static const String letterA[] = {viewOf(LETTER_A)};
  static const String twoBytes{2, TWO_BYTES};
  static const QualifiedName qualified{1, std::string("q")};
  static const LocalizedText localized{std::string("en"), std::string("hi")};
  static const Variant innerInt = Variant::scalarOf(types::Int32, &INT32_FIVE);
  return {
      nodeIdVector("i=13", "00 0D"),
      nodeIdVector("i=2258", "01 00 D2 08"),
      nodeIdVector("ns=1;i=255", "01 01 FF 00"),
      nodeIdVector("i=70000", "02 00 00 70 11 01 00"),
      nodeIdVector("ns=300;i=5", "02 2C 01 05 00 00 00"),
      nodeIdVector("ns=1;s=Broker", "03 01 00 06 00 00 00 42 72 6F 6B 65 72"),
      nodeIdVector("ns=1;s=", "03 01 00 00 00 00 00"),
      nodeIdVector("g=72962B91-FA75-4AE6-8D28-B404DC7DAF63",
                   "04 00 00 91 2B 96 72 75 FA E6 4A 8D 28 B4 04 DC 7D AF 63"),
      nodeIdVector("ns=1;b=AQI=", "05 01 00 02 00 00 00 01 02"),
      {"ExpandedNodeId with namespace URI and server index",
       [](Encoder& e) {
         // The first byte joins two flags to the NodeId form: 80 for the namespace URI and 40 for
         // the server index make C0. The URI and the index follow the identifier in that order.
         e.expandedNodeId({NodeId::numericId(0, 5), std::string("u"), 2});
       },
       [](Decoder& d, Encoder& e) { e.expandedNodeId(d.expandedNodeId()); }, "C0 05 01 00 00 00 75 02 00 00 00"},
      variantVector(
          "empty", [] { return Variant{}; }, "00"),
      variantVector(
          "Boolean true", [] { return Variant::scalarOf(types::Boolean, &TRUE_VALUE); }, "01 01"),
      variantVector(
          "Int32 5", [] { return Variant::scalarOf(types::Int32, &INT32_FIVE); }, "06 05 00 00 00"),
      variantVector(
          "Double 1.0", [] { return Variant::scalarOf(types::Double, &ONE); }, "0B 00 00 00 00 00 00 F0 3F"),
      variantVector(
          "UInt64 max", [] { return Variant::scalarOf(types::UInt64, &UINT64_MAX_VALUE); },
          "09 FF FF FF FF FF FF FF FF"),
      variantVector(
          "DateTime of the Unix epoch", [] { return Variant::scalarOf(types::DateTime, &EPOCH); },
          "0D 00 80 3E D5 DE B1 9D 01"),
      variantVector(
          "StatusCode", [] { return Variant::scalarOf(types::StatusCode, &BAD_ARGUMENT); }, "13 00 00 AB 80"),
      variantVector(
          "String abc", [] { return Variant::owning(types::String, viewOf(ABC_STRING)); }, "0C 03 00 00 00 61 62 63"),
      variantVector(
          "empty String", [] { return Variant::owning(types::String, viewOf(EMPTY_TEXT)); }, "0C 00 00 00 00"),
      variantVector(
          "null String", [] { return Variant::owning(types::String, String{}); }, "0C FF FF FF FF"),
      variantVector(
          "ByteString", [] { return Variant::scalarOf(types::ByteString, &twoBytes); }, "0F 02 00 00 00 01 02"),
      variantVector(
          "String array [\"a\"]", [] { return Variant::arrayOf(types::String, letterA, 1); },
          "8C 01 00 00 00 01 00 00 00 61"),
      variantVector(
          "empty String array", [] { return Variant::arrayOf<String>(types::String, nullptr, 0); }, "8C 00 00 00 00"),
      variantVector(
          "Int32 2x2 with dimensions",
          [] {
            // The type byte C6 is 80 for an array, 40 for dimensions and 6 for Int32. The four
            // elements come first, then the number of dimensions and the dimensions themselves,
            // whose product 2 x 2 must equal the element count.
            Variant v = Variant::arrayOf(types::Int32, FOUR_INTS, 4);
            v.dimensions = {2, 2};
            return v;
          },
          "C6 04 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00 02 00 00 00 02 00 00 00 02 00 "
          "00 00"),
      variantVector(
          "QualifiedName", [] { return Variant::scalarOf(types::QualifiedName, &qualified); },
          "14 01 00 01 00 00 00 71"),
      variantVector(
          "LocalizedText", [] { return Variant::scalarOf(types::LocalizedText, &localized); },
          "15 03 02 00 00 00 65 6E 02 00 00 00 68 69"),
      variantVector(
          "Variant array", [] { return Variant::arrayOf(types::Variant, &innerInt, 1); },
          "98 01 00 00 00 06 05 00 00 00"),
      {"DiagnosticInfo with every field and an inner one",
       [](Encoder& e) {
         // All seven fields are set, which gives the mask 7F. Their values differ so that a
         // swapped order shows: the locale, 4, is written before the localized text, 3. The inner
         // info has just its symbolic id and so the mask 01.
         DiagnosticInfo info;
         info.symbolicId = 1;
         info.namespaceUri = 2;
         info.localizedText = 3;
         info.locale = 4;
         info.additionalInfo = std::string("x");
         info.innerStatusCode = BAD_ARGUMENT;
         info.inner = std::make_shared<DiagnosticInfo>();
         info.inner->symbolicId = 9;
         e.diagnosticInfo(info);
       },
       [](Decoder& d, Encoder& e) { e.diagnosticInfo(d.diagnosticInfo()); },
       "7F 01 00 00 00 02 00 00 00 04 00 00 00 03 00 00 00 01 00 00 00 78 00 00 AB 80 01 09 00 00 00"},
      {"ExtensionObject with an unknown binary body",
       [](Encoder& e) {
         // The three bytes are not a readable structure, so the body has to pass through the
         // decoder and encoder untouched.
         e.extensionObject({NodeId::numericId(0, 999), ExtensionObject::Encoding::Binary, "\xAA\xBB\xCC"});
       },
       [](Decoder& d, Encoder& e) { e.extensionObject(d.extensionObject()); }, "01 00 E7 03 01 03 00 00 00 AA BB CC"},
      {"ExtensionObject without body", [](Encoder& e) { e.extensionObject({}); },
       [](Decoder& d, Encoder& e) { e.extensionObject(d.extensionObject()); }, "00 00 00"},
  };
}

TEST(UaCodec, VectorsEncodeAndDecodeBothWays) {
  for (const Vector& v : vectors()) {
    SCOPED_TRACE(v.name);
    std::vector<std::uint8_t> encoded;
    Encoder encoder(encoded);
    v.encode(encoder);
    // Both sides go through hexText, so the spacing in the vector does not matter and a failure
    // prints readable bytes.
    EXPECT_EQ(hexText(encoded), hexText(hexBytes(v.hex)));

    Decoder decoder(shared(hexBytes(v.hex)));
    std::vector<std::uint8_t> again;
    Encoder reencoder(again);
    v.decodeAndEncode(decoder, reencoder);
    // Catches a decoder that stops early, which the comparison of the bytes alone could miss.
    EXPECT_EQ(decoder.remaining(), 0u);
    EXPECT_EQ(hexText(again), hexText(hexBytes(v.hex)));
  }
}

TEST(UaCodec, DecodedValuesHoldWhatTheBytesSay) {
  // Three variants back to back, read in turn by one decoder: an array of "a" and a null string,
  // an empty string, and a null string. Length 0 means empty and length -1, written FF FF FF FF,
  // means null; the decoder must keep the two apart.
  Decoder strings(shared(hexBytes("8C 02 00 00 00 01 00 00 00 61 FF FF FF FF 0C 00 00 00 00 0C FF FF FF FF")));
  const Variant array = strings.variant();
  ASSERT_TRUE(array.isArray);
  // Asserted, not just expected, because the next lines index both elements.
  ASSERT_EQ(array.arrayLength, 2u);
  EXPECT_EQ(toStdString(array.elements<String>()[0]), "a");
  EXPECT_EQ(array.elements<String>()[1].data, nullptr);  // null element
  const Variant empty = strings.variant();
  EXPECT_EQ(empty.scalar<String>().length, 0u);
  EXPECT_NE(empty.scalar<String>().data, nullptr);  // empty, not null
  EXPECT_EQ(strings.variant().scalar<String>().data, nullptr);

  Decoder node(shared(hexBytes("03 01 00 06 00 00 00 42 72 6F 6B 65 72")));
  EXPECT_EQ(node.nodeId(), NodeId::stringId(1, "Broker"));

  // A decoded variant keeps its bytes alive after the message buffer is dropped.
  Variant kept;
  {
    Decoder d(shared(hexBytes("0C 03 00 00 00 61 62 63")));
    kept = d.variant();
  }
  // The decoder has gone out of scope by now, so this read depends on what the variant itself
  // keeps alive.
  EXPECT_EQ(toStdString(kept.scalar<String>()), "abc");
}

TEST(UaCodec, DataValueInEveryMaskCombination) {
  // Encoded forms of the values set below. Numbers stand lowest byte first, so 9999, which is 270F
  // in hex, becomes 0F 27.
  const std::string value = "06 05 00 00 00", status = "00 00 AB 80", sourceTime = "00 80 3E D5 DE B1 9D 01",
                    sourcePs = "0A 00", serverTime = "01 00 00 00 00 00 00 00", serverPs = "0F 27";
  // Six optional fields give 64 combinations, from an empty value to one with every field.
  for (unsigned mask = 0; mask < 64; ++mask) {
    SCOPED_TRACE(mask);
    DataValue dv;
    dv.hasValue = mask & 0x01;
    dv.hasStatus = mask & 0x02;
    dv.hasSourceTimestamp = mask & 0x04;
    dv.hasServerTimestamp = mask & 0x08;
    dv.hasSourcePicoseconds = mask & 0x10;
    dv.hasServerPicoseconds = mask & 0x20;
    // The values are filled in whatever the mask says, so the encoder must go by the flags and not
    // by whether a field differs from its default.
    dv.value = Variant::scalarOf(types::Int32, &INT32_FIVE);
    dv.status = BAD_ARGUMENT;
    dv.sourceTimestamp = DATETIME_UNIX_EPOCH;
    dv.sourcePicoseconds = 10;
    dv.serverTimestamp = 1;
    dv.serverPicoseconds = 9999;
    // Field order: value, status, source time, source ps, server time, server ps.
    char maskHex[3];
    // Two digits and the terminator fill the three characters; the largest mask, 63, gives "3F".
    std::snprintf(maskHex, sizeof maskHex, "%02X", mask);
    std::string hex = maskHex;
    // Listed in the order of the bytes, which is not the order of the bits. Mask 18 has both 10
    // and 08 set, and the source picoseconds still come before the server time.
    for (const auto& [bit, fragment] : std::vector<std::pair<unsigned, std::string>>{{0x01, value},
                                                                                     {0x02, status},
                                                                                     {0x04, sourceTime},
                                                                                     {0x10, sourcePs},
                                                                                     {0x08, serverTime},
                                                                                     {0x20, serverPs}}) {
      if (mask & bit) {
        hex += " " + fragment;
      }
    }
    std::vector<std::uint8_t> encoded;
    Encoder(encoded).dataValue(dv);
    EXPECT_EQ(hexText(encoded), hexText(hexBytes(hex)));

    Decoder d(shared(hexBytes(hex)));
    const DataValue back = d.dataValue();
    EXPECT_EQ(d.remaining(), 0u);
    EXPECT_EQ(back.hasValue, dv.hasValue);
    EXPECT_EQ(back.hasStatus, dv.hasStatus);
    EXPECT_EQ(back.status, dv.hasStatus ? BAD_ARGUMENT : STATUS_GOOD);  // no status = Good
    // A field left out must come back as its default, although the value that was encoded held
    // something else.
    EXPECT_EQ(back.sourceTimestamp, dv.hasSourceTimestamp ? DATETIME_UNIX_EPOCH : 0);
    EXPECT_EQ(back.sourcePicoseconds, dv.hasSourcePicoseconds ? 10 : 0);
    EXPECT_EQ(back.serverTimestamp, dv.hasServerTimestamp ? 1 : 0);
    EXPECT_EQ(back.serverPicoseconds, dv.hasServerPicoseconds ? 9999 : 0);
    // Without the flag there is no Int32 in the variant to read.
    if (dv.hasValue) {
      EXPECT_EQ(back.value.scalar<std::int32_t>(), 5);
    }
  }
}

TEST(UaCodec, MalformedInputIsRefusedWithItsReason) {
  // Each case names its own reader, because the same bytes can be wrong for one type and fine for
  // another.
  struct Bad {
    std::string hex;
    std::function<void(Decoder&)> read;
    std::string reason;
  };
  auto variant = [](Decoder& d) { d.variant(); };
  std::string deep;
  // Each round wraps the rest in an array of one Variant, one level more than MAX_DEPTH allows.
  // Arrays are used because a scalar Variant directly inside a Variant is refused for a different
  // reason, as a case below checks.
  for (int i = 0; i < Decoder::MAX_DEPTH + 1; ++i) {
    deep += "98 01 00 00 00 ";
  }
  deep += "06 01 00 00 00";
  // The count 21 is 33 in decimal, one above the limit. Each dimension is 1, so their product
  // matches the single element and the number of dimensions is the one thing wrong.
  std::string manyDimensions = "C6 01 00 00 00 01 00 00 00 21 00 00 00";
  for (int i = 0; i < 33; ++i) {
    manyDimensions += " 01 00 00 00";
  }
  // Many cases sit just past a limit. Length -1 means null, so -2 is the first negative length to
  // refuse. The two elements with the dimensions 1 and 3 fail because the product is 3. The array
  // of 2147483647 elements has two bytes behind it, so the count has to be checked against the
  // data left.
  const std::vector<Bad> cases = {
      {"06 01 00", [](Decoder& d) { d.nodeId(); }, "unknown NodeId encoding"},
      {"80 05", [](Decoder& d) { d.nodeId(); }, "ExpandedNodeId flags"},
      {"41 05 01 00 00 00", [](Decoder& d) { d.nodeId(); }, "ExpandedNodeId flags"},
      {"1A 00", variant, "variant type id 26"},
      {"3F 00", variant, "variant type id 63"},
      {"18 06 05 00 00 00", variant, "scalar Variant inside a Variant"},
      {"46 05 00 00 00", variant, "dimensions without array"},
      {"40", variant, "flags without a type"},
      {"C6 02 00 00 00 01 00 00 00 02 00 00 00 01 00 00 00 03 00 00 00", variant, "do not match"},
      {manyDimensions, variant, "more than 32 array dimensions"},
      {"C6 01 00 00 00 01 00 00 00 01 00 00 00 FF FF FF FF", variant, "negative array dimension"},
      {"0C FE FF FF FF", variant, "negative length -2"},
      {"0C 04 00 00 00 61 62", variant, "exceeds the 2 bytes left"},
      {"86 FF FF FF 7F 00 00", variant, "array of 2147483647 elements"},
      {"86 FE FF FF FF", variant, "negative array length"},
      {"06 05 00", variant, "need 4 bytes, 2 left"},
      {"40", [](Decoder& d) { d.dataValue(); }, "DataValue mask 64"},
      {"80", [](Decoder& d) { d.dataValue(); }, "DataValue mask 128"},
      {"04", [](Decoder& d) { d.localizedText(); }, "LocalizedText mask 4"},
      {"80", [](Decoder& d) { d.diagnosticInfo(); }, "DiagnosticInfo mask 128"},
      {"00 00 03", [](Decoder& d) { d.extensionObject(); }, "ExtensionObject encoding 3"},
      {deep, variant, "nesting deeper than 16"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.hex);
    Decoder d(shared(hexBytes(c.hex)));
    try {
      c.read(d);
      // Does not end the test, so the remaining cases still run.
      ADD_FAILURE() << "decoded";
    } catch (const UaError& e) {
      // Callers see one status for all malformed input; what was wrong is told by the text alone.
      EXPECT_EQ(e.status(), status::BadDecodingError);
      // Looks for a part of the message, so its wording around the reason may change.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
}

TEST(UaCodec, DecodedArraysAreChargedToTheBudget) {
  // 40 000 one-byte Booleans decode into 40 000 bytes: within 8 x size + 64 KiB. An array of
  // Variant arrays each holding one Boolean decodes much larger than its bytes.
  std::string hex = "98 30 75 00 00";
  // Each inner array takes 6 bytes, so the message has 5 + 30000 x 6 = 180005 bytes and the budget
  // is 8 x 180005 + 65536 = 1505576. That leaves about 50 bytes for each inner Variant with its
  // element, and the decoded form must be charged more than that.
  for (int i = 0; i < 30000; ++i) {
    hex += " 81 01 00 00 00 01";
  }
  Decoder d(shared(hexBytes(hex)));
  // The counts and types in these bytes are all valid, so the refusal has to come from the budget.
  EXPECT_THROW(d.variant(), UaError);
}

// Parsing and printing give one canonical text: namespace 0 is dropped and the hex digits of a
// GUID become capitals. In "ns=2;s=a;b=c" the identifier is "a;b=c", since a semicolon after the
// type letter belongs to the string.
TEST(UaCodec, NodeIdText) {
  struct Case {
    std::string text;
    std::string canonical;
  };
  for (const Case& c :
       std::vector<Case>{{"i=2258", "i=2258"},
                         {"ns=0;i=5", "i=5"},
                         {"ns=1;s=Broker.get_shm_id", "ns=1;s=Broker.get_shm_id"},
                         {"ns=2;s=a;b=c", "ns=2;s=a;b=c"},
                         {"s=", "s="},
                         {"g=72962b91-fa75-4ae6-8d28-b404dc7daf63", "g=72962B91-FA75-4AE6-8D28-B404DC7DAF63"},
                         {"ns=3;b=AAEC/w==", "ns=3;b=AAEC/w=="},
                         {"b=", "b="}}) {
    EXPECT_EQ(NodeId::parse(c.text).toString(), c.canonical) << c.text;
  }
  // Namespace 70000 does not fit in 16 bits and 4294967296 is one more than 32 bits hold. Both
  // must give invalid_argument like the syntax errors; an out_of_range from a standard number
  // conversion would fail the test.
  for (const std::string bad : {"", "i=", "i=x", "x=1", "ns=1", "ns=70000;i=1", "i=4294967296", "ns=;i=1", "g=1234",
                                "b=A", "b=A===", "nsu=urn:x;i=1", "ns=-1;i=1"}) {
    EXPECT_THROW(NodeId::parse(bad), std::invalid_argument) << bad;
  }
  // The length is given because the first byte is zero: without it the literal would end there and
  // make an empty string.
  EXPECT_EQ(NodeId::parse("ns=3;b=AAEC/w==").bytes, std::string("\x00\x01\x02\xFF", 4));
}

TEST(UaCodec, StatusCodeNames) {
  EXPECT_EQ(statusCodeName(0), "Good");
  EXPECT_EQ(statusCodeName(0x80AB0000), "BadInvalidArgument");
  EXPECT_EQ(statusCodeName(0x80AB0400), "BadInvalidArgument");  // info bits cleared
  EXPECT_EQ(statusCodeName(0x80760000), "BadArgumentsMissing");
  EXPECT_EQ(statusCodeName(0x40920000), "UncertainInitialValue");
  // A code without a known name is printed in hex. The next check shows that its low bits are kept
  // then, while for a known code they are ignored.
  EXPECT_EQ(statusCodeName(0x8FFF0000), "0x8FFF0000");
  EXPECT_EQ(statusCodeName(0x8FFF0001), "0x8FFF0001");
}

}  // namespace
}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
