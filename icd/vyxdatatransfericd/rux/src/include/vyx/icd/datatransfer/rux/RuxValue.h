#ifndef VYX_ICD_DATATRANSFER_RUX_RUX_VALUE_H
#define VYX_ICD_DATATRANSFER_RUX_RUX_VALUE_H

#include <quib/rux/RuxDataEntity.h>

#include <memory>
#include <utility>

#include "vyx/icd/datatransfer/rux/MessageDefaults.h"

namespace tavo {
namespace vyx {
namespace datatransfer {
namespace rux {

// What the binding classes of the value types share: value type T implemented by Impl over
// the wire message Msg. The message always holds every field (see completeMessage).
template <class T, class Impl, class Msg>
class RuxValue : public virtual T, public ::tavo::quib::ps::RuxMessageEntity<T, Msg> {
 public:
  using Message = Msg;

  std::unique_ptr<T> clone() const override {
    auto copy = std::make_unique<Impl>();
    copy->copy(*this);
    return copy;
  }
  bool hasKey() const override { return true; }
  // Field by field through the accessors (nested values by content), then the tracing context.
  void copy(const T& from) override {
    T::operator=(from);
    this->copyTraceContext(from);
  }

 protected:
  RuxValue() { completeMessage(*this->m_ruxObj); }
  // Adopts the message (which may be a view into an outer one) and completes it.
  explicit RuxValue(std::shared_ptr<Msg> message) : ::tavo::quib::ps::RuxMessageEntity<T, Msg>(std::move(message)) {
    completeMessage(*this->m_ruxObj);
  }
  explicit RuxValue(const Msg& message) : RuxValue(std::make_shared<Msg>(message)) {}
  // A new message with the other value's content.
  RuxValue(const RuxValue& other) : RuxValue(*other.m_ruxObj) {}
};

}  // namespace rux
}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
