#ifndef QUIB_TYPES_BLOB_H
#define QUIB_TYPES_BLOB_H

#include <cstddef>
#include <string>

namespace tavo {
namespace quib {
namespace types {

// A byte block with a MIME type, nested in value types. Bytes are held in a std::string.
// Self-assignment and b.setBlob(b.getBlob()) are safe.
class Blob {
 public:
  virtual ~Blob() = default;
  virtual const std::string& getMimeType() const = 0;
  virtual void setMimeType(const std::string& mimeType) = 0;
  virtual const std::string& getBlob() const = 0;
  virtual void setBlob(const std::string& bytes) = 0;
  virtual void setBlob(const void* data, std::size_t size) = 0;
  // Exchanges the bytes with `bytes` without copying.
  virtual void swapBlob(std::string& bytes) = 0;

  const void* data() const { return getBlob().data(); }
  std::size_t size() const { return getBlob().size(); }

  // Copies MIME type and bytes.
  Blob& operator=(const Blob& other) {
    if (this != &other) {
      setMimeType(other.getMimeType());
      setBlob(other.getBlob());
    }
    return *this;
  }

 protected:
  Blob() = default;
  Blob(const Blob&) = default;
};

}  // namespace types
}  // namespace quib
}  // namespace tavo

#endif
