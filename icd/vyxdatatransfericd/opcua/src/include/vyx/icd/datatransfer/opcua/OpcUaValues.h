/*
 * Declares the classes that store the data-transfer values for the OPC UA binding and present them
 * as arrays of data values. A shared base supplies cloning, and each class adds its fields, its
 * key methods and an array that is refilled whenever the value is flattened. Sample owns two blobs
 * and DataPacket owns a Sample, created by their constructors and later changed in place, never
 * shared with another value by a setter or a copy. The traits at the end let a containing type
 * create and size a nested Sample.
 */
#ifndef VYX_ICD_DATATRANSFER_OPCUA_OPCUA_VALUES_H
#define VYX_ICD_DATATRANSFER_OPCUA_OPCUA_VALUES_H

// The OPC UA forms of the data-transfer value types: each leaf field is one data value (one
// topic node), nested values flattened in place; NotificationSample 2, Sample 8, DataPacket 13.

#include <quib/opcua/ps/OpcUaDataEntity.h>
#include <quib/opcua/types/BlobOpcUa.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vyx/icd/datatransfer/DataPacket.h"
#include "vyx/icd/datatransfer/NotificationSample.h"
#include "vyx/icd/datatransfer/Sample.h"

namespace generated {
namespace opcua {
namespace tavo {
namespace vyx {
namespace datatransfer {

namespace dt = ::tavo::vyx::datatransfer;
using DataValue = ::tavo::quib::opcua::ua::DataValue;
using Blob = ::tavo::quib::types::Blob;

// What the forms share: value type T with OPC UA form Impl.
template <class T, class Impl>
class OpcUaValue : public virtual T, public ::tavo::quib::ps::OpcUaDataEntity<T> {
 public:
  // Builds an empty Impl and fills it through Impl's own copy, so nested values are duplicated
  // too. Impl must therefore be default constructible and have a public copy that accepts any T.
  std::unique_ptr<T> clone() const override {
    auto copy = std::make_unique<Impl>();
    copy->copy(*this);
    return copy;
  }
  // Holds for every type built on this base, so each Impl must provide the key methods; a type
  // without a key cannot use it unchanged.
  bool hasKey() const override { return true; }
};

// The plainest of the three forms: it has no nested value, so the default constructor needs no
// body.
class NotificationSampleImpl : public OpcUaValue<dt::NotificationSample, NotificationSampleImpl> {
 public:
  NotificationSampleImpl() = default;
  NotificationSampleImpl(const NotificationSampleImpl& other);
  NotificationSampleImpl& operator=(const NotificationSampleImpl& other);

  std::size_t keyHash() const;
  bool keyEquals(const dt::NotificationSample& other) const override;
  std::unique_ptr<dt::NotificationSample> cloneKey() const override;

  std::string getData_stream_identifier() const override;
  void setData_stream_identifier(const std::string& data_stream_identifier) override;
  dt::NotificationType getNotification_type() const override;
  void setNotification_type(dt::NotificationType notification_type) override;

  // Must equal the size of m_dataValues and the number of positions that the get and set methods
  // use.
  std::size_t getDataValueCount() const override { return 2; }
  const DataValue* getOpcUaDataValues() const override;
  void setOpcUaDataValues(const DataValue* values) override;
  void copy(const dt::NotificationSample& from) override;

 private:
  ::tavo::quib::ps::leaf::StringHolder dm_data_stream_identifier;
  ::tavo::quib::ps::leaf::EnumHolder<dt::NotificationType> dm_notification_type;
  // Mutable because getOpcUaDataValues is const yet refills it. It is scratch space for flattening
  // and not part of the value, so copy leaves it alone.
  mutable std::array<DataValue, 2> m_dataValues;
};

class SampleImpl : public OpcUaValue<dt::Sample, SampleImpl> {
 public:
  // Creates the two blobs. The other constructor delegates to this one, so dm_meta_data and
  // dm_data are set in every sample.
  SampleImpl();
  SampleImpl(const SampleImpl& other);
  SampleImpl& operator=(const SampleImpl& other);

  std::size_t keyHash() const;
  bool keyEquals(const dt::Sample& other) const override;
  std::unique_ptr<dt::Sample> cloneKey() const override;

  std::int32_t getTopic_id() const override { return dm_topic_id; }
  void setTopic_id(std::int32_t topic_id) override { dm_topic_id = topic_id; }
  std::int32_t getMeta_data_length() const override { return dm_meta_data_length; }
  void setMeta_data_length(std::int32_t meta_data_length) override { dm_meta_data_length = meta_data_length; }
  // Returns the sample's own blob, not a copy: changes made through the pointer change this
  // sample, even though the getter is const. The length field does not follow such a change and
  // has to be set separately.
  std::shared_ptr<Blob> getMeta_data() const override { return dm_meta_data; }
  std::int32_t getSample_id() const override { return dm_sample_id; }
  void setSample_id(std::int32_t sample_id) override { dm_sample_id = sample_id; }
  std::int32_t getData_length() const override { return dm_data_length; }
  void setData_length(std::int32_t data_length) override { dm_data_length = data_length; }
  std::shared_ptr<Blob> getData() const override { return dm_data; }
  // Copy the given blob into this sample's own (a null one throws std::invalid_argument): the
  // sample never shares a blob with another value.
  void setMeta_data(const std::shared_ptr<Blob>& meta_data);
  void setData(const std::shared_ptr<Blob>& data);

  // Four integers at one value each plus two blobs at two each: 4 + 2 * 2 = 8.
  std::size_t getDataValueCount() const override { return 8; }
  const DataValue* getOpcUaDataValues() const override;
  void setOpcUaDataValues(const DataValue* values) override;
  void copy(const dt::Sample& from) override;

 private:
  std::int32_t dm_topic_id = 0;
  std::int32_t dm_meta_data_length = 0;
  // Set once by the constructor and then only written through, so it stays non-null and keeps
  // pointing to the same blob.
  std::shared_ptr<Blob> dm_meta_data;
  std::int32_t dm_sample_id = 0;
  std::int32_t dm_data_length = 0;
  std::shared_ptr<Blob> dm_data;
  mutable std::array<DataValue, 8> m_dataValues;
};

class DataPacketImpl : public OpcUaValue<dt::DataPacket, DataPacketImpl> {
 public:
  // Defined in the source file because it uses QuibOpcUaTraits for Sample, whose specialization
  // comes after this class and must be declared before its first use.
  DataPacketImpl();
  DataPacketImpl(const DataPacketImpl& other);
  DataPacketImpl& operator=(const DataPacketImpl& other);

  std::size_t keyHash() const;
  bool keyEquals(const dt::DataPacket& other) const override;
  std::unique_ptr<dt::DataPacket> cloneKey() const override;

  std::string getData_stream_identifier() const override;
  void setData_stream_identifier(const std::string& data_stream_identifier) override;
  dt::NotificationType getNotification_type() const override;
  void setNotification_type(dt::NotificationType notification_type) override;
  std::int32_t getSample_length() const override { return dm_sample_length; }
  void setSample_length(std::int32_t sample_length) override { dm_sample_length = sample_length; }
  std::int32_t getWriter_index() const override { return dm_writer_index; }
  void setWriter_index(std::int32_t writer_index) override { dm_writer_index = writer_index; }
  std::uint64_t getTimestamp() const override { return dm_timestamp; }
  void setTimestamp(std::uint64_t timestamp) override { dm_timestamp = timestamp; }
  // Hands out the packet's own sample, so a caller fills the packet by changing the sample in
  // place; no setSample call is needed.
  std::shared_ptr<dt::Sample> getSample() const override { return dm_sample; }
  // Copies the given sample into this packet's own (null: std::invalid_argument).
  void setSample(const std::shared_ptr<dt::Sample>& sample);

  // Five fields of the packet itself plus the eight values of the nested sample: 5 + 8 = 13. A
  // field added to Sample changes this count too.
  std::size_t getDataValueCount() const override { return 13; }
  const DataValue* getOpcUaDataValues() const override;
  void setOpcUaDataValues(const DataValue* values) override;
  void copy(const dt::DataPacket& from) override;

 private:
  ::tavo::quib::ps::leaf::StringHolder dm_data_stream_identifier;
  ::tavo::quib::ps::leaf::EnumHolder<dt::NotificationType> dm_notification_type;
  std::int32_t dm_sample_length = 0;
  std::int32_t dm_writer_index = 0;
  std::uint64_t dm_timestamp = 0;
  // Held by interface type but created as the OPC UA form, which flattening relies on when it asks
  // the nested value for its data values.
  std::shared_ptr<dt::Sample> dm_sample;
  mutable std::array<DataValue, 13> m_dataValues;
};

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo
}  // namespace opcua
}  // namespace generated

namespace tavo {
namespace quib {
namespace ps {

// Tells code that nests a Sample how many positions to reserve and how to create one in OPC UA
// form. The count must stay equal to SampleImpl::getDataValueCount.
template <>
struct QuibOpcUaTraits<vyx::datatransfer::Sample> {
  static constexpr std::size_t dataValueCount = 8;
  static std::unique_ptr<vyx::datatransfer::Sample> makeImpl() {
    return std::make_unique<::generated::opcua::tavo::vyx::datatransfer::SampleImpl>();
  }
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
