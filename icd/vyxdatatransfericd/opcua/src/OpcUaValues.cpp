/*
 * Turns the three data-transfer value types into flat arrays of OPC UA data values and back, and
 * exports the C functions that create their publishers, subscribers and empty values. On the way
 * out, getOpcUaDataValues fills the object's own array from its fields and returns it; on the way
 * in, setOpcUaDataValues reads the same positions back into the fields. A nested value takes a run
 * of consecutive positions and handles that run itself. The position alone selects the field, so
 * both directions and the counts in the header must change together.
 */
#include "vyx/icd/datatransfer/opcua/OpcUaValues.h"

#include <quib/opcua/ps/OpcUaPsEntryPoints.h>

#include "vyx/icd/datatransfer/KeyHash.h"

namespace generated {
namespace opcua {
namespace tavo {
namespace vyx {
namespace datatransfer {

namespace ua = ::tavo::quib::opcua::ua;
namespace leaf = ::tavo::quib::ps::leaf;
using ::tavo::quib::ps::QuibOpcUaTraits;

namespace {

constexpr const char* NOTIFICATION_FIELDS[] = {"::tavo::vyx::datatransfer::NotificationSample.data_stream_identifier",
                                               "::tavo::vyx::datatransfer::NotificationSample.notification_type"};
// The two blobs have no name here, so an index into this table is not a data value position:
// sample_id is name 2 but value 4, and data_length is name 3 but value 5.
constexpr const char* SAMPLE_FIELDS[] = {
    "::tavo::vyx::datatransfer::Sample.topic_id", "::tavo::vyx::datatransfer::Sample.meta_data_length",
    "::tavo::vyx::datatransfer::Sample.sample_id", "::tavo::vyx::datatransfer::Sample.data_length"};
// The nested sample comes last and has no entry, so indexes 0 to 4 match the packet's data value
// positions.
constexpr const char* PACKET_FIELDS[] = {
    "::tavo::vyx::datatransfer::DataPacket.data_stream_identifier",
    "::tavo::vyx::datatransfer::DataPacket.notification_type", "::tavo::vyx::datatransfer::DataPacket.sample_length",
    "::tavo::vyx::datatransfer::DataPacket.writer_index", "::tavo::vyx::datatransfer::DataPacket.timestamp"};

}  // namespace

// NotificationSample: 0 data_stream_identifier, 1 notification_type.

NotificationSampleImpl::NotificationSampleImpl(const NotificationSampleImpl& other) : NotificationSampleImpl() {
  copy(other);
}

NotificationSampleImpl& NotificationSampleImpl::operator=(const NotificationSampleImpl& other) {
  copy(other);
  return *this;
}

// Hashes the same field that keyEquals compares, so values with equal keys have equal hashes;
// changing one method means changing the other.
std::size_t NotificationSampleImpl::keyHash() const { return dt::streamKeyHash(dm_data_stream_identifier.value); }

bool NotificationSampleImpl::keyEquals(const dt::NotificationSample& other) const {
  return other.getData_stream_identifier() == dm_data_stream_identifier.value;
}

// Carries over the identifier alone. The notification type keeps its holder's initial value, so
// the result stands for the key and is not a full copy.
std::unique_ptr<dt::NotificationSample> NotificationSampleImpl::cloneKey() const {
  auto key = std::make_unique<NotificationSampleImpl>();
  key->dm_data_stream_identifier.value = dm_data_stream_identifier.value;
  return key;
}

std::string NotificationSampleImpl::getData_stream_identifier() const { return dm_data_stream_identifier.value; }
void NotificationSampleImpl::setData_stream_identifier(const std::string& data_stream_identifier) {
  dm_data_stream_identifier.value = data_stream_identifier;
}
dt::NotificationType NotificationSampleImpl::getNotification_type() const { return dm_notification_type.value; }
void NotificationSampleImpl::setNotification_type(dt::NotificationType notification_type) {
  // The check comes before the assignment, so a rejected value leaves the stored type unchanged.
  dt::checkNotificationType(notification_type);
  dm_notification_type.value = notification_type;
}

// Refills the member array on each call and returns a pointer into it. The pointer is good only
// while this object lives, and a later call overwrites what it points to.
const DataValue* NotificationSampleImpl::getOpcUaDataValues() const {
  dm_data_stream_identifier.flatten(m_dataValues[0]);
  dm_notification_type.flatten(m_dataValues[1]);
  return m_dataValues.data();
}

// No count is passed: the caller must supply at least two values, in the order in which
// getOpcUaDataValues writes them.
void NotificationSampleImpl::setOpcUaDataValues(const DataValue* values) {
  dm_data_stream_identifier.rebuild(values[0], NOTIFICATION_FIELDS[0]);
  dm_notification_type.rebuild(values[1], NOTIFICATION_FIELDS[1]);
}

void NotificationSampleImpl::copy(const dt::NotificationSample& from) {
  // The getters return by value, so copying an object onto itself just rewrites the same contents
  // and needs no guard.
  dm_data_stream_identifier.value = from.getData_stream_identifier();
  dm_notification_type.value = from.getNotification_type();
}

// Sample: 0 topic_id, 1 meta_data_length, 2-3 meta_data, 4 sample_id, 5 data_length, 6-7 data.

SampleImpl::SampleImpl()
    : dm_meta_data(QuibOpcUaTraits<Blob>::makeImpl()), dm_data(QuibOpcUaTraits<Blob>::makeImpl()) {}

// Delegating to the default constructor creates both blobs before copy runs; copy writes into the
// existing blobs and would otherwise dereference null pointers.
SampleImpl::SampleImpl(const SampleImpl& other) : SampleImpl() { copy(other); }

SampleImpl& SampleImpl::operator=(const SampleImpl& other) {
  copy(other);
  return *this;
}

std::size_t SampleImpl::keyHash() const { return dt::sampleKeyHash(dm_sample_id); }

// Only sample_id counts: two samples with id 7 are equal as keys even if their topics or bytes
// differ.
bool SampleImpl::keyEquals(const dt::Sample& other) const { return other.getSample_id() == dm_sample_id; }

// The key gets its own new blobs from the constructor, and its topic and both lengths stay 0.
std::unique_ptr<dt::Sample> SampleImpl::cloneKey() const {
  auto key = std::make_unique<SampleImpl>();
  key->dm_sample_id = dm_sample_id;
  return key;
}

// The contents go into the existing blob and the pointer is not replaced, so a pointer obtained
// earlier from getMeta_data still refers to this sample's blob. The name identifies the field to
// copyNested.
void SampleImpl::setMeta_data(const std::shared_ptr<Blob>& meta_data) {
  leaf::copyNested(*dm_meta_data, meta_data, "::tavo::vyx::datatransfer::Sample.meta_data");
}

void SampleImpl::setData(const std::shared_ptr<Blob>& data) {
  leaf::copyNested(*dm_data, data, "::tavo::vyx::datatransfer::Sample.data");
}

// The plain fields are passed by address, so treat the returned array as tied to this object and
// use it before the sample is changed or destroyed. Although const, the method writes
// m_dataValues, so concurrent calls on one sample need outside locking.
const DataValue* SampleImpl::getOpcUaDataValues() const {
  leaf::view(m_dataValues[0], ua::types::Int32, &dm_topic_id);
  leaf::view(m_dataValues[1], ua::types::Int32, &dm_meta_data_length);
  // A blob fills two positions, here 2 and 3, which is why the next plain field is at 4.
  leaf::flattenNested(*dm_meta_data, &m_dataValues[2]);
  leaf::view(m_dataValues[4], ua::types::Int32, &dm_sample_id);
  leaf::view(m_dataValues[5], ua::types::Int32, &dm_data_length);
  leaf::flattenNested(*dm_data, &m_dataValues[6]);
  return m_dataValues.data();
}

void SampleImpl::setOpcUaDataValues(const DataValue* values) {
  dm_topic_id = leaf::int32(values[0], SAMPLE_FIELDS[0]);
  dm_meta_data_length = leaf::int32(values[1], SAMPLE_FIELDS[1]);
  // The blob reads from the start of its own run: its values 0 and 1 are this sample's 2 and 3. It
  // is filled in place, so the sample keeps the same blob object.
  leaf::formOf(*dm_meta_data).setOpcUaDataValues(&values[2]);
  dm_sample_id = leaf::int32(values[4], SAMPLE_FIELDS[2]);
  dm_data_length = leaf::int32(values[5], SAMPLE_FIELDS[3]);
  leaf::formOf(*dm_data).setOpcUaDataValues(&values[6]);
}

void SampleImpl::copy(const dt::Sample& from) {
  // Without this return, copying a sample onto itself would pass each blob to copyNested as both
  // source and target.
  if (&from == this) {
    return;
  }
  dm_topic_id = from.getTopic_id();
  dm_meta_data_length = from.getMeta_data_length();
  // The source may be another binding's form, so its blob is reached through the interface and its
  // contents are copied. Sharing the pointer instead would let a change to one sample show up in
  // the other.
  setMeta_data(from.getMeta_data());
  dm_sample_id = from.getSample_id();
  dm_data_length = from.getData_length();
  setData(from.getData());
}

// DataPacket: 0 data_stream_identifier, 1 notification_type, 2 sample_length, 3 writer_index,
// 4 timestamp, 5-12 sample.

DataPacketImpl::DataPacketImpl() : dm_sample(QuibOpcUaTraits<dt::Sample>::makeImpl()) {}

// The default constructor runs first because copy writes into dm_sample, which must already exist.
DataPacketImpl::DataPacketImpl(const DataPacketImpl& other) : DataPacketImpl() { copy(other); }

DataPacketImpl& DataPacketImpl::operator=(const DataPacketImpl& other) {
  copy(other);
  return *this;
}

std::size_t DataPacketImpl::keyHash() const { return dt::streamKeyHash(dm_data_stream_identifier.value); }

// Packets of one stream are all equal as keys, whatever their writer index, timestamp or sample.
bool DataPacketImpl::keyEquals(const dt::DataPacket& other) const {
  return other.getData_stream_identifier() == dm_data_stream_identifier.value;
}

// The key still holds a nested sample, but a newly made one; the numeric fields stay 0.
std::unique_ptr<dt::DataPacket> DataPacketImpl::cloneKey() const {
  auto key = std::make_unique<DataPacketImpl>();
  key->dm_data_stream_identifier.value = dm_data_stream_identifier.value;
  return key;
}

std::string DataPacketImpl::getData_stream_identifier() const { return dm_data_stream_identifier.value; }
void DataPacketImpl::setData_stream_identifier(const std::string& data_stream_identifier) {
  dm_data_stream_identifier.value = data_stream_identifier;
}
dt::NotificationType DataPacketImpl::getNotification_type() const { return dm_notification_type.value; }
void DataPacketImpl::setNotification_type(dt::NotificationType notification_type) {
  dt::checkNotificationType(notification_type);
  dm_notification_type.value = notification_type;
}

// Overwrites the contents of the packet's own sample, so pointers handed out by getSample stay
// attached to this packet.
void DataPacketImpl::setSample(const std::shared_ptr<dt::Sample>& sample) {
  leaf::copyNested(*dm_sample, sample, "::tavo::vyx::datatransfer::DataPacket.sample");
}

const DataValue* DataPacketImpl::getOpcUaDataValues() const {
  dm_data_stream_identifier.flatten(m_dataValues[0]);
  dm_notification_type.flatten(m_dataValues[1]);
  leaf::view(m_dataValues[2], ua::types::Int32, &dm_sample_length);
  leaf::view(m_dataValues[3], ua::types::Int32, &dm_writer_index);
  leaf::view(m_dataValues[4], ua::types::UInt64, &dm_timestamp);
  // The sample writes its eight values to positions 5 to 12, the last of the array. Its own
  // position 4, sample_id, therefore becomes packet position 9.
  leaf::flattenNested(*dm_sample, &m_dataValues[5]);
  return m_dataValues.data();
}

// Expects 13 values in the order of getOpcUaDataValues. The leaves are read one by one straight
// into the fields, so if a conversion throws, the fields before it already hold new contents.
void DataPacketImpl::setOpcUaDataValues(const DataValue* values) {
  dm_data_stream_identifier.rebuild(values[0], PACKET_FIELDS[0]);
  dm_notification_type.rebuild(values[1], PACKET_FIELDS[1]);
  dm_sample_length = leaf::int32(values[2], PACKET_FIELDS[2]);
  dm_writer_index = leaf::int32(values[3], PACKET_FIELDS[3]);
  dm_timestamp = leaf::uint64(values[4], PACKET_FIELDS[4]);
  // The sample sees values[5] as its position 0, so its data blob, at 6 and 7 there, reads packet
  // positions 11 and 12.
  leaf::formOf(*dm_sample).setOpcUaDataValues(&values[5]);
}

void DataPacketImpl::copy(const dt::DataPacket& from) {
  // Guards the nested copy below, which would otherwise have the packet's own sample as both
  // source and target.
  if (&from == this) {
    return;
  }
  dm_data_stream_identifier.value = from.getData_stream_identifier();
  // Stored directly, without checkNotificationType: the range check belongs to the setter of the
  // source value.
  dm_notification_type.value = from.getNotification_type();
  dm_sample_length = from.getSample_length();
  dm_writer_index = from.getWriter_index();
  dm_timestamp = from.getTimestamp();
  setSample(from.getSample());
}

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
}  // namespace opcua
}  // namespace generated

namespace dto = ::generated::opcua::tavo::vyx::datatransfer;

// Publisher, subscriber, most-recent-value subscriber and empty value of each value type.
#define VYX_DATATRANSFER_OPCUA_VALUE_ENTRY_POINTS(TYPE)                                                                \
  extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Publisher_tavo_vyx_datatransfer_##TYPE(QUIB_OPCUA_PS_PARAMS) {     \
    return ::tavo::quib::ps::newOpcUaPublisher<::tavo::vyx::datatransfer::TYPE, dto::TYPE##Impl>(                      \
        uri, standardQoS, quibSpecificProperties, quib);                                                               \
  }                                                                                                                    \
  extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_Subscriber_tavo_vyx_datatransfer_##TYPE(QUIB_OPCUA_PS_PARAMS) {    \
    return ::tavo::quib::ps::newOpcUaSubscriber<::tavo::vyx::datatransfer::TYPE, dto::TYPE##Impl>(                     \
        uri, standardQoS, quibSpecificProperties, quib);                                                               \
  }                                                                                                                    \
  extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_MrvSubscriber_tavo_vyx_datatransfer_##TYPE(QUIB_OPCUA_PS_PARAMS) { \
    return ::tavo::quib::ps::newOpcUaMrvSubscriber<::tavo::vyx::datatransfer::TYPE, dto::TYPE##Impl>(                  \
        uri, standardQoS, quibSpecificProperties, quib);                                                               \
  }                                                                                                                    \
  extern "C" QUIB_OPCUA_ENTRY void* generated_opcua_DataEntity_tavo_vyx_datatransfer_##TYPE() {                        \
    return ::tavo::quib::ps::newOpcUaDataEntity<::tavo::vyx::datatransfer::TYPE, dto::TYPE##Impl>();                   \
  }

// Each use defines four functions with C linkage, so their names are exported unmangled, for
// example generated_opcua_Publisher_tavo_vyx_datatransfer_NotificationSample. The argument is
// pasted into those names and into the Impl class name, so it must be the bare type name without a
// namespace. A new value type needs its own line here as well as its type traits.
VYX_DATATRANSFER_OPCUA_VALUE_ENTRY_POINTS(NotificationSample)
VYX_DATATRANSFER_OPCUA_VALUE_ENTRY_POINTS(Sample)
VYX_DATATRANSFER_OPCUA_VALUE_ENTRY_POINTS(DataPacket)
