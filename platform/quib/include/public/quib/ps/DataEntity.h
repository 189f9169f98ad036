#ifndef QUIB_PS_DATA_ENTITY_H
#define QUIB_PS_DATA_ENTITY_H

#include <memory>

namespace tavo {
namespace quib {
namespace ps {

// Virtual base of every value type that travels on publish/subscribe topics.
class DataEntityBase {
 public:
  virtual ~DataEntityBase() = default;
};

// Base of value type T (T derives from DataEntity<T>). Implemented by the bindings.
template <class T>
class DataEntity : public virtual DataEntityBase {
 public:
  ~DataEntity() override = default;
  // A new value of the same implementation with every field copied (nested values by content).
  virtual std::unique_ptr<T> clone() const = 0;
  // Whether the key fields are equal (other fields do not count).
  virtual bool keyEquals(const T& other) const = 0;
  // A new, otherwise empty value of the same implementation holding only the key.
  virtual std::unique_ptr<T> cloneKey() const = 0;
  virtual bool hasKey() const = 0;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
