#ifndef QUIB_QUIB_PROPERTIES_H
#define QUIB_QUIB_PROPERTIES_H

#include <map>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tavo {
namespace quib {

// Middleware-specific settings ("rux.rr.callTimeoutSec", "rux.ps.disableTypeHashCheck"...).
using QuibProperties = std::map<std::string, std::string>;

// The property as T, or the default when the key is absent. A value that does not convert
// completely throws std::runtime_error "invalid value for QUIB property "<key>": <value>".
template <class T>
T getQuibProperty(const QuibProperties& properties, const std::string& key, const T& fallback) {
  auto it = properties.find(key);
  if (it == properties.end()) return fallback;
  std::istringstream in(it->second);
  T value{};
  in >> std::boolalpha >> value;
  if (in.fail() || !(in >> std::ws).eof()) {
    throw std::runtime_error("invalid value for QUIB property \"" + key + "\": " + it->second);
  }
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
