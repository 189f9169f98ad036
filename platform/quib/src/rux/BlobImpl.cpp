/*
 * Implements a blob with a MIME type on top of a protobuf message held by shared pointer. Each
 * constructor here sets m_ruxObj to a message, so the accessors use it unchecked.
 */
#include <quib/rux/BlobImpl.h>

namespace tavo {
namespace quib {
namespace types {
namespace rux {

BlobImpl::BlobImpl() : m_ruxObj(std::make_shared<BlobMessage>()) {}

// Shares the given message instead of copying it; null gives an empty one.
BlobImpl::BlobImpl(std::shared_ptr<BlobMessage> message)
    : m_ruxObj(message ? std::move(message) : std::make_shared<BlobMessage>()) {}

// Copies the message itself, so that changes to one blob do not show in the other.
BlobImpl::BlobImpl(const BlobImpl& other) : Blob(other), m_ruxObj(std::make_shared<BlobMessage>(*other.m_ruxObj)) {}

BlobImpl& BlobImpl::operator=(const BlobImpl& other) {
  Blob::operator=(other);
  return *this;
}

const std::string& BlobImpl::getMimeType() const { return m_ruxObj->mimetype(); }

void BlobImpl::setMimeType(const std::string& mimeType) { m_ruxObj->set_mimetype(mimeType); }

const std::string& BlobImpl::getBlob() const { return m_ruxObj->blob(); }

void BlobImpl::setBlob(const std::string& bytes) {
  // The argument may be the field itself, as in b.setBlob(b.getBlob()).
  if (&bytes == &m_ruxObj->blob()) {
    m_ruxObj->mutable_blob();  // marks the field present, content unchanged
    return;
  }
  m_ruxObj->set_blob(bytes);
}

void BlobImpl::setBlob(const void* data, std::size_t size) {
  std::string* own = m_ruxObj->mutable_blob();
  own->assign(static_cast<const char*>(data), size);  // assign copes with overlap
}

// Exchanges the two strings, so the caller gets the old content back in bytes.
void BlobImpl::swapBlob(std::string& bytes) { m_ruxObj->mutable_blob()->swap(bytes); }

}  // namespace rux
}  // namespace types
}  // namespace quib
}  // namespace tavo
