/*
 * Holds a blob as a MIME type and a byte string and maps them to two OPC UA values, at index 0 and
 * 1 in both directions.
 */
#include <quib/opcua/types/BlobOpcUa.h>

namespace generated {
namespace opcua {
namespace tavo {
namespace quib {
namespace types {

namespace ua = ::tavo::quib::opcua::ua;
namespace leaf = ::tavo::quib::ps::leaf;

BlobImpl::BlobImpl(const BlobImpl& other) : OpcUaSerializer(), Blob(other), OpcUaDataEntity() {
  // m_dataValues and m_uaString are not copied, since they can hold addresses inside the other
  // object; getOpcUaDataValues() fills them anew.
  dm_mimeType.value = other.dm_mimeType.value;
  dm_blob = other.dm_blob;
}

BlobImpl& BlobImpl::operator=(const BlobImpl& other) {
  copy(other);
  return *this;
}

void BlobImpl::setBlob(const std::string& bytes) {
  if (&bytes != &dm_blob) {
    dm_blob = bytes;
  }
}

void BlobImpl::setBlob(const void* data, std::size_t size) {
  dm_blob.assign(static_cast<const char*>(data), size);  // assign copes with overlap
}

const ua::DataValue* BlobImpl::getOpcUaDataValues() const {
  dm_mimeType.flatten(m_dataValues[0]);
  // The view is a member because the data value stores its address; the returned array is valid
  // only while this object lives and is overwritten by the next call.
  m_uaString = ua::viewOf(dm_blob);
  leaf::view(m_dataValues[1], ua::types::ByteString, &m_uaString);
  return m_dataValues.data();
}

void BlobImpl::setOpcUaDataValues(const ua::DataValue* values) {
  dm_mimeType.rebuild(values[0], MIME_TYPE_FIELD);
  dm_blob = leaf::bytes(values[1], ua::types::ByteString, BLOB_FIELD);
}

void BlobImpl::copy(const ::tavo::quib::types::Blob& from) {
  if (&from != this) {
    dm_mimeType.value = from.getMimeType();
    dm_blob = from.getBlob();
  }
}

}  // namespace types
}  // namespace quib
}  // namespace tavo
}  // namespace opcua
}  // namespace generated
