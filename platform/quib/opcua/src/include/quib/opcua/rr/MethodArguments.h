/*
 * Converts between C++ operation types and the variants of an OPC UA method call, in both
 * directions. ArgumentHolder copies an argument and exposes it as a variant that points into the
 * holder, so the holder must stay alive and in place while that variant is used. ResultExtractor
 * takes output argument 0, checks its type and only then reads it, because the variant accessors
 * cast without checking. Both primary templates are only declared, so an operation type without a
 * specialization fails to compile.
 */
#ifndef QUIB_OPCUA_RR_METHOD_ARGUMENTS_H
#define QUIB_OPCUA_RR_METHOD_ARGUMENTS_H

#include <quib/opcua/rr/TypeCheck.h>
#include <quib/opcua/ua/Types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace tavo {
namespace quib {
namespace rr {

// A copy of one operation argument and the variant that references it (no-delete storage).
template <class T>
struct ArgumentHolder;

template <>
struct ArgumentHolder<std::string> {
  // Must stay declared before the view: members initialise in declaration order, and the view
  // points into this copy rather than into the caller's string.
  std::string value;
  opcua::ua::String view;
  explicit ArgumentHolder(const std::string& v) : value(v), view(opcua::ua::viewOf(value)) {}
  opcua::ua::Variant variant() const { return opcua::ua::Variant::scalarOf(opcua::ua::types::String, &view); }
};

template <>
struct ArgumentHolder<std::int32_t> {
  std::int32_t value;
  explicit ArgumentHolder(std::int32_t v) : value(v) {}
  opcua::ua::Variant variant() const { return opcua::ua::Variant::scalarOf(opcua::ua::types::Int32, &value); }
};

template <>
struct ArgumentHolder<bool> {
  bool value;
  explicit ArgumentHolder(bool v) : value(v) {}
  opcua::ua::Variant variant() const { return opcua::ua::Variant::scalarOf(opcua::ua::types::Boolean, &value); }
};

template <>
struct ArgumentHolder<std::uint64_t> {
  std::uint64_t value;
  explicit ArgumentHolder(std::uint64_t v) : value(v) {}
  opcua::ua::Variant variant() const { return opcua::ua::Variant::scalarOf(opcua::ua::types::UInt64, &value); }
};

template <>
struct ArgumentHolder<std::vector<std::string>> {
  std::vector<std::string> value;
  std::vector<opcua::ua::String> views;
  explicit ArgumentHolder(const std::vector<std::string>& v) : value(v) {
    for (const std::string& s : value) {
      // Each view points into an element of `value`, so that vector must not change once the views
      // exist.
      views.push_back(opcua::ua::viewOf(s));
    }
  }
  opcua::ua::Variant variant() const {
    // An empty list still goes out as an array: arrayOf replaces the data pointer with the
    // sentinel when the count is 0.
    return opcua::ua::Variant::arrayOf(opcua::ua::types::String, views.data(), views.size());
  }
};

// The result of an operation from output argument 0 (an absent one counts as an empty variant).
template <class R>
struct ResultExtractor;

template <>
struct ResultExtractor<void> {
  // Outputs are ignored here, so a void operation succeeds even if the server returns values.
  static void extract(const std::vector<opcua::ua::Variant>&, const std::string&) {}
};

template <>
struct ResultExtractor<std::int32_t> {
  static std::int32_t extract(const std::vector<opcua::ua::Variant>& outputs, const std::string& field) {
    // Copying the variant also shares its storage, which keeps owned data alive while it is read.
    // Outputs after the first are ignored.
    const opcua::ua::Variant v = outputs.empty() ? opcua::ua::Variant{} : outputs[0];
    util::ensureCorrectType(v, opcua::ua::types::Int32, field);
    return v.scalar<std::int32_t>();
  }
};

template <>
struct ResultExtractor<bool> {
  static bool extract(const std::vector<opcua::ua::Variant>& outputs, const std::string& field) {
    const opcua::ua::Variant v = outputs.empty() ? opcua::ua::Variant{} : outputs[0];
    util::ensureCorrectType(v, opcua::ua::types::Boolean, field);
    return v.scalar<bool>();
  }
};

template <>
struct ResultExtractor<std::string> {
  static std::string extract(const std::vector<opcua::ua::Variant>& outputs, const std::string& field) {
    const opcua::ua::Variant v = outputs.empty() ? opcua::ua::Variant{} : outputs[0];
    util::ensureCorrectType(v, opcua::ua::types::String, field);
    // Copies the bytes out, so the result outlives the response; a null string and an empty one
    // both become "".
    return opcua::ua::toStdString(v.scalar<opcua::ua::String>());
  }
};

template <>
struct ResultExtractor<std::vector<std::string>> {
  // A scalar String where a list is expected gives an empty list.
  static std::vector<std::string> extract(const std::vector<opcua::ua::Variant>& outputs, const std::string& field) {
    const opcua::ua::Variant v = outputs.empty() ? opcua::ua::Variant{} : outputs[0];
    util::ensureCorrectType(v, opcua::ua::types::String, field, util::ValueShape::ArrayOrScalar);
    std::vector<std::string> list;
    if (v.isArray) {
      // A length of 0 skips the loop, so the sentinel pointer of an empty array is never
      // dereferenced.
      for (std::size_t i = 0; i < v.arrayLength; ++i) {
        list.push_back(opcua::ua::toStdString(v.elements<opcua::ua::String>()[i]));
      }
    }
    return list;
  }
};

}  // namespace rr
}  // namespace quib
}  // namespace tavo

#endif
