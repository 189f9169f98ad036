#ifndef QUIB_RUX_BLOB_IMPL_H
#define QUIB_RUX_BLOB_IMPL_H

#include "quibTypes.pb.h"

#include <quib/types/Blob.h>

#include <memory>
#include <string>

namespace tavo {
namespace quib {
namespace types {
namespace rux {

using BlobMessage = ::generated::rux::tavo::quib::types::Blob;

// Blob over a protobuf Blob message. A view over a message nested in an outer one is made
// with the aliasing shared_ptr: BlobImpl(std::shared_ptr<BlobMessage>(outer, outer->mutable_data())).
class BlobImpl : public Blob {
 public:
  BlobImpl();  // over a new empty message
  explicit BlobImpl(std::shared_ptr<BlobMessage> message);
  BlobImpl(const BlobImpl& other);  // copies the content into a new message
  BlobImpl& operator=(const BlobImpl& other);
  using Blob::operator=;

  const std::string& getMimeType() const override;
  void setMimeType(const std::string& mimeType) override;
  const std::string& getBlob() const override;
  void setBlob(const std::string& bytes) override;
  void setBlob(const void* data, std::size_t size) override;
  void swapBlob(std::string& bytes) override;

  const std::shared_ptr<BlobMessage>& message() const { return m_ruxObj; }

 private:
  std::shared_ptr<BlobMessage> m_ruxObj;
};

}  // namespace rux
}  // namespace types
}  // namespace quib
}  // namespace tavo

#endif
