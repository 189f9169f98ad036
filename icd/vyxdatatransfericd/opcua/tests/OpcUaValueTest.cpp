// The OPC UA forms of the data-transfer value types, obtained through the framework as empty
// values of an "opc.ps://" topic: flattening against byte strings written out from the binary
// encoding of DataValue (mask 0x01, then the Variant), rebuilding, the type checks, and copies
// that never share a nested value with their source.
#include <HexBytes.h>

#include <quib/opcua/ps/OpcUaDataEntity.h>

#include <gtest/gtest.h>

#include <functional>

#include "OpcUaValueTestSupport.h"
#include "vyx/icd/datatransfer/opcua/OpcUaValues.h"
#include "ua/Decoder.h"
#include "ua/Encoder.h"
#include "vyx/testsupport/FailureText.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace {

namespace ua = quib::opcua::ua;
using quib::opcua::test::hexBytes;
using quib::opcua::test::hexText;
using quib::ps::OpcUaSerializer;
using test::opcUaValue;
using test::text;

// Casting by reference makes a value of another middleware fail with std::bad_cast here, so the
// callers need no null check before they use the serializer view.
template <class T>
OpcUaSerializer& formOf(T& value) {
  return dynamic_cast<OpcUaSerializer&>(value);
}

// Runs the value's flat array of data values through one encoder in index order. Nothing is
// written between the values or in front of them, so a Sample gives eight encodings back to back,
// which can be compared with a plain hex string.
std::string encoded(const OpcUaSerializer& value) {
  std::vector<std::uint8_t> bytes;
  ua::Encoder encoder(bytes);
  const ua::DataValue* values = value.getOpcUaDataValues();
  for (std::size_t k = 0; k < value.getDataValueCount(); ++k) {
    encoder.dataValue(values[k]);
  }
  return hexText(bytes);
}

// Reads data values until the bytes run out, so the input alone decides how many come back.
// Callers that need a fixed number check the size themselves, because setOpcUaDataValues receives
// a bare pointer without a length.
std::vector<ua::DataValue> decoded(const std::string& hex) {
  ua::Decoder decoder(quib::opcua::test::shared(hexBytes(hex)));
  std::vector<ua::DataValue> values;
  while (decoder.remaining() > 0) {
    values.push_back(decoder.dataValue());
  }
  return values;
}

using ::vyx::test::FailureOf;

// Sample {topic 1, meta length 2, meta {"t", 01 02}, id -1, data length 0, data {"", none}}:
// an empty text and a blob without bytes go out empty (length 0), never null (-1).
const std::string SAMPLE_HEX =
    "01 06 01 00 00 00 "
    "01 06 02 00 00 00 "
    "01 0C 01 00 00 00 74 "
    "01 0F 02 00 00 00 01 02 "
    "01 06 FF FF FF FF "
    "01 06 00 00 00 00 "
    "01 0C 00 00 00 00 "
    "01 0F 00 00 00 00";

// Expects a newly created sample: the nested data blob is left untouched, and its empty mime type
// and content supply the last two entries of SAMPLE_HEX.
void fillSample(Sample& s) {
  s.setTopic_id(1);
  s.setMeta_data_length(2);
  s.getMeta_data()->setMimeType("t");
  s.getMeta_data()->setBlob(std::string("\x01\x02", 2));
  // A negative id shows the sign surviving the trip: -1 goes out as Int32 FF FF FF FF.
  s.setSample_id(-1);
  s.setData_length(0);
}

// The filled value flattens to exactly `hex`; a new value rebuilt from the decoded bytes equals
// it and flattens to the same bytes.
template <class T>
void checkVector(const T& filled, std::size_t count, const std::string& hex) {
  const OpcUaSerializer& flat = dynamic_cast<const OpcUaSerializer&>(filled);
  ASSERT_EQ(flat.getDataValueCount(), count);
  // Sending the expected text through hexBytes and hexText gives it the same layout as the
  // encoder's output, so the spacing in the literals has no effect on the comparison.
  EXPECT_EQ(encoded(flat), hexText(hexBytes(hex)));
  const auto values = decoded(hex);
  // Must stop here on a wrong size: the pointer passed to setOpcUaDataValues below carries no
  // count, and a shorter vector would be read past its end.
  ASSERT_EQ(values.size(), count);
  auto rebuilt = opcUaValue<T>();
  formOf(*rebuilt).setOpcUaDataValues(values.data());
  // Comparing the fields as well as the bytes tells a wrong rebuild apart from a wrong flattening;
  // the byte check alone would not show which field differs.
  EXPECT_EQ(text(*rebuilt), text(filled));
  EXPECT_EQ(encoded(formOf(*rebuilt)), encoded(flat));
}

TEST(OpcUaValues, FlattenToTheWrittenOutBytesAndRebuildFromThem) {
  {
    SCOPED_TRACE("NotificationSample");
    auto n = opcUaValue<NotificationSample>();
    n->setData_stream_identifier("ab");
    n->setNotification_type(PUB_REG);
    // Two leaves: the string is type 0C with length 2 and then 61 62, and the enum travels as an
    // Int32 (type 06), here with PUB_REG as 1.
    checkVector(*n, 2, "01 0C 02 00 00 00 61 62 01 06 01 00 00 00");
  }
  {
    SCOPED_TRACE("Sample");
    auto s = opcUaValue<Sample>();
    fillSample(*s);
    // Eight leaves: four integers, plus a mime type and a blob for each of the two nested Blob
    // values, which are flattened in place between the integers.
    checkVector(*s, 8, SAMPLE_HEX);
  }
  {
    SCOPED_TRACE("DataPacket");
    auto p = opcUaValue<DataPacket>();
    p->setData_stream_identifier("s");
    p->setNotification_type(SHM_DEL);
    p->setSample_length(7);
    p->setWriter_index(8);
    // Eight different bytes make the byte order visible: the UInt64 (type 09) must come out as 08
    // 07 06 05 04 03 02 01, lowest byte first.
    p->setTimestamp(0x0102030405060708ull);
    fillSample(*p->getSample());
    // Thirteen is the packet's own five fields followed by the eight leaves of its sample, so the
    // expected text can end with SAMPLE_HEX unchanged.
    checkVector(*p, 13,
                "01 0C 01 00 00 00 73 "
                "01 06 03 00 00 00 "
                "01 06 07 00 00 00 "
                "01 06 08 00 00 00 "
                "01 09 08 07 06 05 04 03 02 01 " +
                    SAMPLE_HEX);
  }
}

TEST(OpcUaValues, NewPacketIsEmptyWithOpcUaFormsNested) {
  auto p = opcUaValue<DataPacket>();
  // The leading slash follows an empty stream identifier, and each {|} is a blob whose mime type
  // and content are both empty.
  EXPECT_EQ(text(*p), "/0/0/0/0/0/0/{|}/0/0/{|}");
  EXPECT_NE(dynamic_cast<OpcUaSerializer*>(p->getSample().get()), nullptr);
  EXPECT_NE(dynamic_cast<OpcUaSerializer*>(p->getSample()->getMeta_data().get()), nullptr);
  EXPECT_NE(dynamic_cast<OpcUaSerializer*>(p->getSample()->getData().get()), nullptr);
  // Even an untouched packet yields all thirteen data values. Integers go out as zero, and strings
  // and blobs as length 0, so a receiver can rebuild it by position.
  EXPECT_EQ(encoded(formOf(*p)),
            hexText(hexBytes("01 0C 00 00 00 00 01 06 00 00 00 00 01 06 00 00 00 00 01 06 00 00 00 00 "
                             "01 09 00 00 00 00 00 00 00 00 "
                             "01 06 00 00 00 00 01 06 00 00 00 00 01 0C 00 00 00 00 01 0F 00 00 00 00 "
                             "01 06 00 00 00 00 01 06 00 00 00 00 01 0C 00 00 00 00 01 0F 00 00 00 00")));
}

// Rebuilding is not transactional: leaves before the mismatch keep their new contents, while the
// failing leaf and those after it keep the old ones. The expected text of each case pins down
// exactly where the writing stopped.
TEST(OpcUaValues, RebuildChecksEveryLeafAndStopsAtTheFirstMismatch) {
  const std::string good = SAMPLE_HEX;
  struct Case {
    std::string name;
    // Index into the flattened Sample: 0 topic id, 1 meta length, 2 and 3 meta mime type and blob,
    // 4 sample id, 5 data length, 6 and 7 data mime type and blob.
    std::size_t node;
    std::string replacement;  // the encoded data value put in place of node `node`
    std::string failure;
    std::string after;  // the value afterwards
  };
  // A mismatch inside a nested blob is reported under the Blob type, not under the Sample member
  // that holds it, so nodes 3 and 6 share this prefix.
  const std::string blob = "field ::tavo::quib::types::Blob.";
  // For node 3 the replacement 00 has no Variant at all: 1, 2 and "t" are already stored, the old
  // blob "x" stays, and the result is 1/2/{t|x}/9/9/{old|x}. For node 6, 8C is the String type 0C
  // with the array bit 80 set, so even an array of length 0 is refused.
  const std::vector<Case> cases = {
      {"Int64 where Int32", 0, "01 08 05 00 00 00 00 00 00 00",
       "field ::tavo::vyx::datatransfer::Sample.topic_id: expected data type Int32, received Int64",
       "9/9/{old|x}/9/9/{old|x}"},
      {"no value", 3, "00", blob + "blob: expected data type ByteString, received (empty)", "1/2/{t|x}/9/9/{old|x}"},
      {"empty variant", 5, "01 00",
       "field ::tavo::vyx::datatransfer::Sample.data_length: expected data type Int32, received (empty)",
       "1/2/{t|\x01\x02}/-1/9/{old|x}"},
      {"array where scalar", 6, "01 8C 00 00 00 00", blob + "mimeType: expected data type String, received String[]",
       "1/2/{t|\x01\x02}/-1/0/{old|x}"},
  };
  auto nodes = decoded(good);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto values = nodes;
    // The replacement is decoded from bytes too, so the wrong type reaches the check in the form
    // the decoder produces; at(0) throws if the text held no data value.
    values[c.node] = decoded(c.replacement).at(0);
    auto s = opcUaValue<Sample>();
    // The old contents 9, "old" and "x" do not occur in the good sample, so the text afterwards
    // shows for each field whether it was overwritten.
    s->setTopic_id(9);
    s->setMeta_data_length(9);
    s->getMeta_data()->setMimeType("old");
    s->getMeta_data()->setBlob("x");
    s->setSample_id(9);
    s->setData_length(9);
    s->getData()->setMimeType("old");
    s->getData()->setBlob("x");
    EXPECT_EQ(FailureOf([&] { formOf(*s).setOpcUaDataValues(values.data()); }), c.failure);
    EXPECT_EQ(text(*s), c.after);
  }

  // Any integer is taken for the enum.
  auto n = opcUaValue<NotificationSample>();
  // The temporary vector lives until the end of the full expression, so its data() pointer stays
  // valid for the whole call.
  formOf(*n).setOpcUaDataValues(decoded("01 0C 01 00 00 00 73 01 06 07 00 00 00").data());
  EXPECT_EQ(static_cast<int>(n->getNotification_type()), 7);
}

// A copy, a clone or a nested setter copies into the value's own nested forms: changing the
// copy never changes the source, and the reverse.
TEST(OpcUaValues, CopiesNeverShareNestedValuesWithTheirSource) {
  namespace forms = ::generated::opcua::tavo::vyx::datatransfer;
  // Takes the source as a plain DataPacket, so it may belong to another middleware; only the
  // target has to be an OPC UA entity, otherwise the cast throws.
  auto copyOf = [](const DataPacket& from) {
    auto into = opcUaValue<DataPacket>();
    dynamic_cast<quib::ps::OpcUaDataEntity<DataPacket>&>(*into).copy(from);
    return into;
  };

  // From another middleware's form: the nested forms stay the OPC UA ones.
  auto rux = test::quibFor("rux.ps://127.0.0.1:1/topic")->createDataEntity<DataPacket>();
  test::fill(*rux, "stream", 3, "meta", std::string(1000, 'd'));
  auto fromRux = copyOf(*rux);
  EXPECT_EQ(text(*fromRux), text(*rux));
  // Casting to the concrete types would give null if copy had taken over the source's nested
  // pointers instead of copying their contents.
  EXPECT_NE(dynamic_cast<forms::SampleImpl*>(fromRux->getSample().get()), nullptr);
  EXPECT_NE(dynamic_cast<OpcUaSerializer*>(fromRux->getSample()->getData().get()), nullptr);

  // One way of getting a packet from a source. Each is run through the same independence checks
  // below.
  struct Case {
    std::string name;
    std::function<std::shared_ptr<DataPacket>(const std::shared_ptr<DataPacket>&)> copy;
  };
  const std::vector<Case> cases = {
      {"copy", [&](const std::shared_ptr<DataPacket>& source) { return copyOf(*source); }},
      {"clone", [](const std::shared_ptr<DataPacket>& source) { return std::shared_ptr<DataPacket>(source->clone()); }},
      {"setSample",
       [](const std::shared_ptr<DataPacket>& source) {
         auto into = opcUaValue<DataPacket>();
         dynamic_cast<forms::DataPacketImpl&>(*into).setSample(source->getSample());
         return into;
       }},
      {"setMeta_data and setData",
       [](const std::shared_ptr<DataPacket>& source) {
         auto into = opcUaValue<DataPacket>();
         // Works on the sample already nested in the new packet, so only the two blobs are copied
         // and its integers stay zero.
         auto& sample = dynamic_cast<forms::SampleImpl&>(*into->getSample());
         sample.setMeta_data(source->getSample()->getMeta_data());
         sample.setData(source->getSample()->getData());
         return into;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = opcUaValue<DataPacket>();
    test::fill(*source, "stream", 5, "meta", std::string(100, 's'));
    // Compares the nested blobs only, since the setMeta_data and setData case leaves the stream
    // identifier and the numbers empty, and a full text comparison would fail there.
    auto blobs = [](const DataPacket& p) {
      return text(*p.getSample()->getMeta_data()) + text(*p.getSample()->getData());
    };
    const std::string sourceText = blobs(*source);
    auto copy = c.copy(source);
    ASSERT_EQ(blobs(*copy), sourceText);
    // These compare pointers, not contents: equal text with different addresses is what an
    // independent copy must give.
    EXPECT_NE(copy->getSample(), source->getSample());
    EXPECT_NE(copy->getSample()->getData(), source->getSample()->getData());

    copy->getSample()->getData()->setBlob("copy changed");
    copy->getSample()->getMeta_data()->setMimeType("copy changed");
    // swapBlob exchanges contents with its argument, so it needs a named string; it is a second
    // way to alter a blob beside setBlob.
    std::string swapped = "swapped";
    copy->getSample()->getMeta_data()->swapBlob(swapped);
    EXPECT_EQ(blobs(*source), sourceText);

    // Now the reverse direction: the copy must still hold the text given to it above.
    source->getSample()->getData()->setBlob("source changed");
    EXPECT_EQ(copy->getSample()->getData()->getBlob(), "copy changed");
  }

  auto packet = opcUaValue<DataPacket>();
  // This reference is used again after the refused setSample(nullptr), which therefore must leave
  // the nested sample in place.
  auto& sample = dynamic_cast<forms::SampleImpl&>(*packet->getSample());
  EXPECT_THROW(dynamic_cast<forms::DataPacketImpl&>(*packet).setSample(nullptr), std::invalid_argument);
  EXPECT_THROW(sample.setData(nullptr), std::invalid_argument);
  sample.getData()->setBlob("own");
  sample.setData(sample.getData());  // itself: unchanged
  EXPECT_EQ(sample.getData()->getBlob(), "own");
}

}  // namespace
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
