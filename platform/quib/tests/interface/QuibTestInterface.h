#ifndef QUIBTEST_QUIB_TEST_INTERFACE_H
#define QUIBTEST_QUIB_TEST_INTERFACE_H

// The framework's test interface in middleware-neutral form: the service Echo in its forms,
// the value types Frame (key: name) and Tick (key: value), and their type traits.

#include <quib/Future.h>
#include <quib/QuibTypeTraits.h>
#include <quib/ps/DataEntity.h>
#include <quib/rr/ClientRrEntity.h>
#include <quib/rr/RrEntity.h>
#include <quib/types/Blob.h>

#include <cstdint>
#include <memory>
#include <string>

namespace quibtest {

// Echo(text) returns the text; Record(tag) returns nothing; Fail(kind) fails as the service
// implementation decides.
class AsyncEcho : public virtual tavo::quib::rr::RrEntity {
 public:
  virtual tavo::quib::future<std::string> Echo(const std::string& text) = 0;
  virtual tavo::quib::future<void> Record(const std::string& tag) = 0;
  virtual tavo::quib::future<std::int32_t> Fail(std::int32_t kind) = 0;
  static std::int32_t typeHash() { return 0x5eed0001; }
};

class EchoAsync : public virtual AsyncEcho, public virtual tavo::quib::rr::ClientRrEntity {};

class EchoSync : public virtual tavo::quib::rr::ClientRrEntity {
 public:
  virtual std::string Echo(const std::string& text) = 0;
  virtual void Record(const std::string& tag) = 0;
  virtual std::int32_t Fail(std::int32_t kind) = 0;
  static std::int32_t typeHash() { return AsyncEcho::typeHash(); }
};

class Frame : public tavo::quib::ps::DataEntity<Frame> {
 public:
  virtual std::string getName() const = 0;
  virtual void setName(const std::string& name) = 0;
  virtual std::int32_t getCounter() const = 0;
  virtual void setCounter(std::int32_t counter) = 0;
  virtual std::shared_ptr<tavo::quib::types::Blob> getPayload() = 0;
};

class Tick : public tavo::quib::ps::DataEntity<Tick> {
 public:
  virtual std::int64_t getValue() const = 0;
  virtual void setValue(std::int64_t value) = 0;
};

// A form whose binding has no entry points (for the loader's error).
class Unbound : public virtual tavo::quib::rr::ClientRrEntity {};
// A form whose binding library does not exist.
class Homeless : public virtual tavo::quib::rr::ClientRrEntity {};

}  // namespace quibtest

namespace tavo {
namespace quib {
template <>
struct QuibTypeTraits<quibtest::AsyncEcho, false> {
  static constexpr const char* name = "quibtest_AsyncEcho";
  static constexpr const char* libraryName = "quibtest";
};
template <>
struct QuibTypeTraits<quibtest::EchoAsync, true> {
  static constexpr const char* name = "quibtest_EchoAsync";
  static constexpr const char* libraryName = "quibtest";
};
template <>
struct QuibTypeTraits<quibtest::EchoSync, true> {
  static constexpr const char* name = "quibtest_EchoSync";
  static constexpr const char* libraryName = "quibtest";
};
template <>
struct QuibTypeTraits<quibtest::Frame, true> {
  static constexpr const char* name = "quibtest_Frame";
  static constexpr const char* libraryName = "quibtest";
};
template <>
struct QuibTypeTraits<quibtest::Tick, true> {
  static constexpr const char* name = "quibtest_Tick";
  static constexpr const char* libraryName = "quibtest";
};
template <>
struct QuibTypeTraits<quibtest::Unbound, true> {
  static constexpr const char* name = "quibtest_Unbound";
  static constexpr const char* libraryName = "quibtest";
};
template <>
struct QuibTypeTraits<quibtest::Homeless, true> {
  static constexpr const char* name = "quibtest_Homeless";
  static constexpr const char* libraryName = "quibmissing";
};
}  // namespace quib
}  // namespace tavo

#endif
