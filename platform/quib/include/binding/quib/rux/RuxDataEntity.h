#ifndef QUIB_RUX_RUX_DATA_ENTITY_H
#define QUIB_RUX_RUX_DATA_ENTITY_H

#include <zmq.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace tavo {
namespace quib {
namespace ps {

// Binding side of value type T for rux: (de)serialization of the value's protobuf message.
// A binding class derives from T and RuxDataEntity<T> (RuxMessageEntity does most of it) and
// also provides `std::size_t keyHash() const` and `static std::int32_t typeHash()`.
template <class T>
class RuxDataEntity {
 public:
  virtual ~RuxDataEntity() = default;
  // Serializes into the message (sized to the exact length) / the string; true on success.
  virtual bool toByteArray(zmq::message_t& message) const = 0;
  virtual bool toByteArray(std::string& bytes) const = 0;
  // Parses; false when the bytes do not parse (or lack a required field).
  virtual bool fromByteArray(const std::string& bytes) = 0;
  virtual bool fromByteArray(const void* data, std::size_t size) = 0;
  // Copies every field of `from` (nested values by content), then its tracing context.
  virtual void copy(const T& from) = 0;
  // A notice (a registration notice sent on a data topic, say) rather than data: the bounded
  // queues of publishers and subscribers never drop it.
  virtual bool isNotice() const { return false; }

  const std::string& getTraceContext() const { return traceContext_; }
  void setTraceContext(std::string context) { traceContext_ = std::move(context); }

 protected:
  // Helper for copy(): copies the context when both carry one.
  void copyTraceContext(const T& from) {
    auto other = dynamic_cast<const RuxDataEntity<T>*>(&from);
    if (other && !other->traceContext_.empty() && !traceContext_.empty()) {
      traceContext_ = other->traceContext_;
    }
  }

 private:
  std::string traceContext_;
};

// RuxDataEntity over one protobuf message Msg held by the shared pointer m_ruxObj (which may
// alias a message nested in an outer one: views share the outer message, nothing is copied).
// Serialization does not check required fields (missing ones are the sender's fault and fail
// at the receiver's parse).
template <class T, class Msg>
class RuxMessageEntity : public virtual RuxDataEntity<T> {
 public:
  RuxMessageEntity() : m_ruxObj(std::make_shared<Msg>()) {}
  explicit RuxMessageEntity(std::shared_ptr<Msg> message) : m_ruxObj(std::move(message)) {}

  bool toByteArray(zmq::message_t& message) const override {
    const std::size_t size = m_ruxObj->ByteSizeLong();
    message.rebuild(size);
    return m_ruxObj->SerializePartialToArray(message.data(), static_cast<int>(size));
  }
  bool toByteArray(std::string& bytes) const override { return m_ruxObj->SerializePartialToString(&bytes); }
  bool fromByteArray(const std::string& bytes) override { return m_ruxObj->ParseFromString(bytes); }
  bool fromByteArray(const void* data, std::size_t size) override {
    return m_ruxObj->ParseFromArray(data, static_cast<int>(size));
  }

  const std::shared_ptr<Msg>& message() const { return m_ruxObj; }
  operator Msg*() const { return m_ruxObj.get(); }  // NOLINT: conversion to the message

 protected:
  std::shared_ptr<Msg> m_ruxObj;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
