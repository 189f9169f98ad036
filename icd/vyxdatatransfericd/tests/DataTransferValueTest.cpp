// The value types of the data-transfer interface as the framework makes them through the
// plug-in: defaults, key rules, copies, range checks and their wire form.

#include <gtest/gtest.h>
#include <quib/rux/RuxDataEntity.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <quib/Quib.hpp>
#include <stdexcept>
#include <string>

#include "Vyxdatatransfericd.pb.h"
#include "vyx/icd/datatransfer/Vyxdatatransfericd.h"
#include "vyx/icd/datatransfer/rux/DataPacketImpl.h"
#include "vyx/icd/datatransfer/rux/NotificationSampleImpl.h"
#include "vyx/icd/datatransfer/rux/SampleImpl.h"

namespace vyx {
namespace test {
namespace {

namespace wire = ::generated::rux::tavo::vyx::datatransfer;
using tavo::quib::QuibTypeTraits;
using tavo::quib::ps::RuxDataEntity;
using namespace tavo::vyx::datatransfer;

// Makes data-transfer values through the framework's factory and checks their behaviour and wire
// form. newValue asks the quib from ruxQuib for an entity; bytesOf and parseInto cast that entity
// to its RuxDataEntity side to reach the serialised bytes. Tests compare those bytes with a second
// value's, or read them through the protobuf messages in wire, so the two sides of the format
// check each other. No publisher or subscriber is created: the URI serves only to load and obtain
// the quib.
std::shared_ptr<tavo::quib::Quib> ruxQuib() {
  const std::string uri = "rux.ps://127.0.0.1:1/values";
  return tavo::quib::loadQuibForUri(uri, {})->getQuib(network::uri(uri));
}

template <class T>
std::shared_ptr<T> newValue() {
  return ruxQuib()->createDataEntity<T>();
}

// The cast to a reference throws std::bad_cast if the value has no RuxDataEntity side. A failed
// serialisation is recorded as a test failure but does not stop the test, as gtest's ASSERT macros
// cannot be used in a function that returns a value.
template <class T>
std::string bytesOf(const T& value) {
  std::string bytes;
  EXPECT_TRUE(dynamic_cast<const RuxDataEntity<T>&>(value).toByteArray(bytes));
  return bytes;
}

// Hands the parse result back instead of expecting success, so that tests can check refusals too.
// The size is passed explicitly because serialised bytes may contain zeros.
template <class T>
bool parseInto(T& value, const std::string& bytes) {
  return dynamic_cast<RuxDataEntity<T>&>(value).fromByteArray(bytes.data(), bytes.size());
}

TEST(DataTransferTraitsTest, NamesLibraryAndTypeHashes) {
  struct Expected {
    const char* name;
    const char* actualName;
    const char* libraryName;
  };
  // Each row pairs the literal name with the constants of the traits. The flag is part of the
  // specialisation: AsyncDataBrokerRegistration is the one type here listed with false.
  const Expected traits[] = {
      {"tavo_vyx_datatransfer_AsyncDataBrokerRegistration", QuibTypeTraits<AsyncDataBrokerRegistration, false>::name,
       QuibTypeTraits<AsyncDataBrokerRegistration, false>::libraryName},
      {"tavo_vyx_datatransfer_DataBrokerRegistrationAsync", QuibTypeTraits<DataBrokerRegistrationAsync, true>::name,
       QuibTypeTraits<DataBrokerRegistrationAsync, true>::libraryName},
      {"tavo_vyx_datatransfer_DataBrokerRegistrationSync", QuibTypeTraits<DataBrokerRegistrationSync, true>::name,
       QuibTypeTraits<DataBrokerRegistrationSync, true>::libraryName},
      {"tavo_vyx_datatransfer_DataBrokerRegistration", QuibTypeTraits<DataBrokerRegistration, true>::name,
       QuibTypeTraits<DataBrokerRegistration, true>::libraryName},
      {"tavo_vyx_datatransfer_DataPacket", QuibTypeTraits<DataPacket, true>::name,
       QuibTypeTraits<DataPacket, true>::libraryName},
      {"tavo_vyx_datatransfer_Sample", QuibTypeTraits<Sample, true>::name, QuibTypeTraits<Sample, true>::libraryName},
      {"tavo_vyx_datatransfer_NotificationSample", QuibTypeTraits<NotificationSample, true>::name,
       QuibTypeTraits<NotificationSample, true>::libraryName},
  };
  for (const auto& t : traits) {
    EXPECT_STREQ(t.name, t.actualName);
    EXPECT_STREQ("vyxdatatransfericd", t.libraryName) << t.name;
  }
  // The framework picks the asynchronous service form's traits by their false flag.
  EXPECT_STREQ("tavo_vyx_datatransfer_AsyncDataBrokerRegistration",
               tavo::quib::TraitsOf<AsyncDataBrokerRegistration>::name);

  // typeHash is signed, so constants above 0x7fffffff come out negative: 0xaba722d0 is 2879857360
  // unsigned and -1415109936 as an int32. The synchronous and asynchronous service forms must have
  // the same hash.
  EXPECT_EQ(static_cast<std::int32_t>(0xaba722d0u), DataBrokerRegistration::typeHash());
  EXPECT_EQ(static_cast<std::int32_t>(0xaba722d0u), AsyncDataBrokerRegistration::typeHash());
  EXPECT_EQ(static_cast<std::int32_t>(0x31e2d56bu), NotificationSample::typeHash());
  EXPECT_EQ(static_cast<std::int32_t>(0x4b7420d1u), Sample::typeHash());
  EXPECT_EQ(static_cast<std::int32_t>(0xbc2a99deu), DataPacket::typeHash());
}

TEST(DataTransferValueTest, NewValuesHoldEveryFieldAndParseAtTheReceiver) {
  auto packet = newValue<DataPacket>();
  wire::DataPacket received;
  // Protobuf's ParseFromString fails when a required field is absent, so success shows that a new
  // value writes its required fields even though no setter was called. The assertion is fatal
  // because the checks below read the parsed message.
  ASSERT_TRUE(received.ParseFromString(bytesOf(*packet)));
  EXPECT_EQ("", received.data_stream_identifier());
  EXPECT_EQ(wire::NEW_DATA, received.notification_type());
  EXPECT_EQ(0, received.sample().data_length());
  EXPECT_EQ("", received.sample().data().blob());

  auto notification = newValue<NotificationSample>();
  EXPECT_TRUE(wire::NotificationSample().ParseFromString(bytesOf(*notification)));
  auto sample = newValue<Sample>();
  EXPECT_TRUE(wire::Sample().ParseFromString(bytesOf(*sample)));
}

TEST(DataTransferValueTest, PacketFilledLikeTheBrokerParsesWithAllValues) {
  // The broker fills everything but the sample's data_length.
  auto packet = newValue<DataPacket>();
  packet->setData_stream_identifier("cam1");
  packet->setSample_length(1 << 20);
  // The lowest int32 and the highest uint64 would be changed by a narrower or wrongly signed type
  // anywhere between setter, wire and getter.
  packet->setWriter_index(std::numeric_limits<std::int32_t>::min());
  packet->setTimestamp(std::numeric_limits<std::uint64_t>::max());
  packet->getSample()->setSample_id(-4);
  // A length of 1000 needs a two-byte varint prefix on the wire (1000 = 7 * 128 + 104), so this
  // also covers lengths beyond the one-byte limit of 127.
  packet->getSample()->getData()->setBlob(std::string(1000, 'x'));

  auto received = newValue<DataPacket>();
  ASSERT_TRUE(parseInto(*received, bytesOf(*packet)));
  EXPECT_EQ("cam1", received->getData_stream_identifier());
  EXPECT_EQ(1 << 20, received->getSample_length());
  EXPECT_EQ(std::numeric_limits<std::int32_t>::min(), received->getWriter_index());
  EXPECT_EQ(std::numeric_limits<std::uint64_t>::max(), received->getTimestamp());
  EXPECT_EQ(-4, received->getSample()->getSample_id());
  // data_length was not set on the sending side; it must arrive as its default 0, not make the
  // parse fail, and it does not follow the blob's 1000 bytes.
  EXPECT_EQ(0, received->getSample()->getData_length());
  EXPECT_EQ(std::string(1000, 'x'), received->getSample()->getData()->getBlob());
}

TEST(DataTransferValueTest, BytesThatLackAFieldOrHoldAnUnknownTypeDoNotParse) {
  // The notification type stays unset here. That is why the message is written with
  // SerializePartialAsString below, which skips protobuf's check for required fields.
  wire::NotificationSample partial;
  partial.set_data_stream_identifier("s");
  wire::NotificationSample badType;
  badType.set_data_stream_identifier("s");
  badType.set_notification_type(wire::NEW_DATA);
  std::string badBytes = badType.SerializeAsString();
  // 9 is below 128 and so still fits into one varint byte: the message keeps its length and
  // structure, and only the enum value is wrong.
  badBytes[badBytes.size() - 1] = 9;  // the enum's varint is the last byte

  auto value = newValue<NotificationSample>();
  EXPECT_FALSE(parseInto(*value, partial.SerializePartialAsString()));
  EXPECT_FALSE(parseInto(*value, badBytes));
  // Uses the same value object after two refused parses, so a refusal must leave it able to take a
  // complete message.
  EXPECT_TRUE(parseInto(*value, bytesOf(*newValue<NotificationSample>())));
}

TEST(DataTransferValueTest, NotificationTypeOutsideTheEnumIsRefused) {
  auto notification = newValue<NotificationSample>();
  auto packet = newValue<DataPacket>();
  // Both start values differ from the default NEW_DATA. The checks at the end can therefore tell a
  // kept value from one that a refused call has reset.
  notification->setNotification_type(SHM_DEL);
  packet->setNotification_type(PUB_UNREG);
  for (int bad : {-1, 4, 1000}) {
    EXPECT_THROW(notification->setNotification_type(static_cast<NotificationType>(bad)), std::invalid_argument);
    EXPECT_THROW(packet->setNotification_type(static_cast<NotificationType>(bad)), std::invalid_argument);
  }
  EXPECT_EQ(SHM_DEL, notification->getNotification_type());
  EXPECT_EQ(PUB_UNREG, packet->getNotification_type());
}

TEST(DataTransferKeyTest, KeyEqualsComparesTheKeyOnly) {
  auto a = newValue<DataPacket>();
  auto b = newValue<DataPacket>();
  a->setData_stream_identifier("cam1");
  b->setData_stream_identifier("cam1");
  b->setNotification_type(PUB_REG);
  b->getSample()->getData()->setBlob("other");
  EXPECT_TRUE(a->hasKey());
  EXPECT_TRUE(a->keyEquals(*b));
  // The explicit length keeps the trailing zero byte, which makes this a five-character key. A
  // comparison that stopped at the first zero would wrongly find it equal to "cam1".
  b->setData_stream_identifier(std::string("cam1\0", 5));
  EXPECT_FALSE(a->keyEquals(*b));

  // A Sample's key is its sample_id: equal ids match despite different blobs, and 7 against 8 does
  // not.
  auto s1 = newValue<Sample>();
  auto s2 = newValue<Sample>();
  s1->setSample_id(7);
  s2->setSample_id(7);
  s2->getData()->setBlob("different");
  EXPECT_TRUE(s1->keyEquals(*s2));
  s2->setSample_id(8);
  EXPECT_FALSE(s1->keyEquals(*s2));
}

TEST(DataTransferKeyTest, CloneKeyKeepsOnlyTheKeyAndIsComplete) {
  auto notification = newValue<NotificationSample>();
  notification->setData_stream_identifier("s");
  notification->setNotification_type(SHM_DEL);
  auto key = notification->cloneKey();
  EXPECT_EQ("s", key->getData_stream_identifier());
  // The type was SHM_DEL in the source, so NEW_DATA here shows that a field outside the key
  // returns to its default in the key clone.
  EXPECT_EQ(NEW_DATA, key->getNotification_type());

  auto packet = newValue<DataPacket>();
  packet->setData_stream_identifier("p");
  packet->setTimestamp(99);
  packet->getSample()->getMeta_data()->setBlob("meta");
  auto packetKey = packet->cloneKey();
  EXPECT_EQ("p", packetKey->getData_stream_identifier());
  EXPECT_EQ(0u, packetKey->getTimestamp());
  EXPECT_EQ("", packetKey->getSample()->getMeta_data()->getBlob());
  // Fields outside the key are reset but not absent: the key clone still has to serialise into a
  // message that the protobuf parser accepts.
  EXPECT_TRUE(wire::DataPacket().ParseFromString(bytesOf(*packetKey)));
}

TEST(DataTransferKeyTest, KeyHashFollowsTheKey) {
  auto notification = newValue<NotificationSample>();
  auto packet = newValue<DataPacket>();
  auto other = newValue<DataPacket>();
  notification->setData_stream_identifier("cam1");
  packet->setData_stream_identifier("cam1");
  packet->setWriter_index(3);
  other->setData_stream_identifier("cam2");
  // keyHash is reached through the implementation classes, hence the casts. The references stay
  // valid because notification and packet own the objects until the test ends.
  const auto& notificationImpl = dynamic_cast<const rux::NotificationSampleImpl&>(*notification);
  const auto& packetImpl = dynamic_cast<const rux::DataPacketImpl&>(*packet);
  // The hash depends on the key text and not on the value's type: a notification and a packet for
  // "cam1" agree, although the packet also has a writer index.
  EXPECT_EQ(notificationImpl.keyHash(), packetImpl.keyHash());
  EXPECT_EQ(packetImpl.keyHash(), dynamic_cast<const rux::DataPacketImpl&>(*packet->cloneKey()).keyHash());
  // Hashes of different keys may collide in general; this expects only that "cam1" and "cam2" do
  // not.
  EXPECT_NE(packetImpl.keyHash(), dynamic_cast<const rux::DataPacketImpl&>(*other).keyHash());

  auto s1 = newValue<Sample>();
  auto s2 = newValue<Sample>();
  s1->setSample_id(-1);
  s2->setSample_id(-1);
  s2->setTopic_id(2);
  EXPECT_EQ(dynamic_cast<const rux::SampleImpl&>(*s1).keyHash(), dynamic_cast<const rux::SampleImpl&>(*s2).keyHash());
}

TEST(DataTransferCopyTest, AssignmentCopiesBlobsAndTheNestedSample) {
  auto source = newValue<DataPacket>();
  source->setData_stream_identifier("cam1");
  source->setNotification_type(PUB_REG);
  source->setSample_length(3);
  source->setWriter_index(11);
  source->setTimestamp(1234567890123ull);
  auto sample = source->getSample();
  sample->setTopic_id(2);
  sample->setMeta_data_length(4);
  sample->getMeta_data()->setMimeType("application/x-protobuf");
  sample->getMeta_data()->setBlob("meta");
  sample->setSample_id(9);
  sample->setData_length(3);
  sample->getData()->setMimeType("application/octet-stream");
  // The blob starts with a zero byte, so the length 3 must be given: without it the string would
  // be built empty.
  sample->getData()->setBlob(std::string("\0\1\2", 3));

  auto target = newValue<DataPacket>();
  // Taken before the assignment on purpose. If the assignment replaced the nested sample instead
  // of writing into it, this pointer would still show the old content and the checks on
  // targetSample would fail.
  auto targetSample = target->getSample();  // the nested value is changed in place
  *target = *source;
  EXPECT_EQ(bytesOf(*source), bytesOf(*target));
  EXPECT_EQ("application/x-protobuf", targetSample->getMeta_data()->getMimeType());
  EXPECT_EQ(std::string("\0\1\2", 3), targetSample->getData()->getBlob());

  auto clone = source->clone();
  EXPECT_EQ(bytesOf(*source), bytesOf(*clone));
  // Changes the clone after the comparison to show that its nested values are its own: the
  // source's blob must keep its three bytes.
  clone->getSample()->getData()->setBlob("changed");
  EXPECT_EQ(std::string("\0\1\2", 3), sample->getData()->getBlob());
}

TEST(DataTransferCopyTest, SelfAssignmentAndAliasingKeepTheContent) {
  auto packet = newValue<DataPacket>();
  packet->setData_stream_identifier("stream");
  // 4096 bytes lie outside a typical string's inline buffer, so a copy that released its target
  // before reading the source would lose them.
  packet->getSample()->getData()->setBlob(std::string(4096, 'd'));
  packet->getSample()->getMeta_data()->setBlob("m");
  const std::string before = bytesOf(*packet);

  // Through the alias, source and target of the assignment are the same object. The nested sample,
  // the blob and the stream identifier are then each assigned to themselves in the same way, and
  // the bytes taken before must not change.
  DataPacket& alias = *packet;
  *packet = alias;
  *packet->getSample() = *packet->getSample();
  auto data = packet->getSample()->getData();
  data->setBlob(data->getBlob());
  *data = *data;
  packet->setData_stream_identifier(packet->getData_stream_identifier());
  EXPECT_EQ(before, bytesOf(*packet));
}

TEST(DataTransferCopyTest, NestedValuesOutliveTheirPacket) {
  auto packet = newValue<DataPacket>();
  packet->getSample()->getData()->setBlob("kept");
  // Fetched while the packet still exists. After reset drops the test's handle on the packet, this
  // pointer alone must keep the blob's storage alive.
  auto data = packet->getSample()->getData();
  packet.reset();
  EXPECT_EQ("kept", data->getBlob());
}

}  // namespace
}  // namespace test
}  // namespace vyx
