#ifndef QUIB_QUIB_PROPERTIES_H
#define QUIB_QUIB_PROPERTIES_H

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace tavo {
namespace quib {

// Middleware-specific settings ("rux.rr.callTimeoutSec", "rux.ps.disableTypeHashCheck"...).
using QuibProperties = std::map<std::string, std::string>;

namespace detail {

// Whole-text parsers: false when the text is not a value of the type. No blanks, no sign on an
// unsigned count, no value outside the type's range; flags are true/false, yes/no, on/off or
// 1/0 in any case.
bool parsePropertyValue(const std::string& text, bool& value);
bool parsePropertyValue(const std::string& text, long long& value);
bool parsePropertyValue(const std::string& text, unsigned long long& value);
bool parsePropertyValue(const std::string& text, double& value);

template <class T>
std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, bool> parsePropertyValue(
    const std::string& text, T& value) {
  using Wide = std::conditional_t<std::is_signed<T>::value, long long, unsigned long long>;
  Wide wide = 0;
  if (!parsePropertyValue(text, wide)) return false;
  if (wide < static_cast<Wide>(std::numeric_limits<T>::min()) ||
      wide > static_cast<Wide>(std::numeric_limits<T>::max())) {
    return false;
  }
  value = static_cast<T>(wide);
  return true;
}

inline bool parsePropertyValue(const std::string& text, float& value) {
  double wide = 0;
  if (!parsePropertyValue(text, wide) || std::fabs(wide) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(wide);
  return true;
}

[[noreturn]] void throwInvalidProperty(const std::string& key, const std::string& value);

}  // namespace detail

// The property as T, or the fallback when the key is absent. A value that is not a T (see
// detail::parsePropertyValue) throws std::runtime_error
// "invalid value for QUIB property "<key>": <value>".
template <class T>
T getQuibProperty(const QuibProperties& properties, const std::string& key, const T& fallback) {
  auto it = properties.find(key);
  if (it == properties.end()) return fallback;
  T value{};
  if (!detail::parsePropertyValue(it->second, value)) detail::throwInvalidProperty(key, it->second);
  return value;
}

// The same for a count or size that must be above zero (the same error for 0 or less).
template <class T>
T getPositiveQuibProperty(const QuibProperties& properties, const std::string& key, const T& fallback) {
  const T value = getQuibProperty<T>(properties, key, fallback);
  if (!(value > 0)) detail::throwInvalidProperty(key, properties.at(key));
  return value;
}

inline std::string getQuibProperty(const QuibProperties& properties, const std::string& key,
                                   const std::string& fallback) {
  auto it = properties.find(key);
  return it == properties.end() ? fallback : it->second;
}

}  // namespace quib
}  // namespace tavo

#endif
