#ifndef QUIB_OPCUA_TYPES_BLOB_OPCUA_H
#define QUIB_OPCUA_TYPES_BLOB_OPCUA_H

#include <quib/opcua/ps/OpcUaDataEntity.h>
#include <quib/types/Blob.h>

#include <array>
#include <memory>
#include <string>

namespace generated {
namespace opcua {
namespace tavo {
namespace quib {
namespace types {

// The OPC UA form of the framework's Blob: node 0 mimeType (String), node 1 blob (ByteString).
// The bytes belong to this blob alone: setters, copies and rebuilds copy them in.
class BlobImpl : public ::tavo::quib::types::Blob, public ::tavo::quib::ps::OpcUaDataEntity<::tavo::quib::types::Blob> {
 public:
  static constexpr const char* MIME_TYPE_FIELD = "::tavo::quib::types::Blob.mimeType";
  static constexpr const char* BLOB_FIELD = "::tavo::quib::types::Blob.blob";

  BlobImpl() = default;
  BlobImpl(const BlobImpl& other);
  BlobImpl& operator=(const BlobImpl& other);
  using Blob::operator=;

  const std::string& getMimeType() const override { return dm_mimeType.value; }
  void setMimeType(const std::string& mimeType) override { dm_mimeType.value = mimeType; }
  const std::string& getBlob() const override { return dm_blob; }
  void setBlob(const std::string& bytes) override;
  void setBlob(const void* data, std::size_t size) override;
  void swapBlob(std::string& bytes) override { dm_blob.swap(bytes); }

  std::size_t getDataValueCount() const override { return 2; }
  const ::tavo::quib::opcua::ua::DataValue* getOpcUaDataValues() const override;
  void setOpcUaDataValues(const ::tavo::quib::opcua::ua::DataValue* values) override;
  void copy(const ::tavo::quib::types::Blob& from) override;

 private:
  ::tavo::quib::ps::leaf::StringHolder dm_mimeType;
  std::string dm_blob;
  mutable ::tavo::quib::opcua::ua::ByteString m_uaString;
  mutable std::array<::tavo::quib::opcua::ua::DataValue, 2> m_dataValues;
};

}  // namespace types
}  // namespace quib
}  // namespace tavo
}  // namespace opcua
}  // namespace generated

namespace tavo {
namespace quib {
namespace ps {

template <>
struct QuibOpcUaTraits<types::Blob> {
  static constexpr std::size_t dataValueCount = 2;
  static std::unique_ptr<types::Blob> makeImpl() {
    return std::make_unique<::generated::opcua::tavo::quib::types::BlobImpl>();
  }
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
