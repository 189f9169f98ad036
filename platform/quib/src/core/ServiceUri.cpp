#include <quib/ServiceUri.h>

#include "TransportRegistry.h"

namespace tavo {
namespace quib {

std::string serviceUri(const std::string& uri, const std::string& servicePath) {
  const std::size_t schemeEnd = uri.find("://");
  if (schemeEnd != std::string::npos && core::TransportRegistry::namesNodesInFragment(uri.substr(0, schemeEnd))) {
    return uri;
  }
  // Neither '?' nor '#' stands unencoded before the query and the fragment.
  const std::size_t tail = uri.find_first_of("?#");
  if (tail == std::string::npos) {
    return uri + servicePath;
  }
  return uri.substr(0, tail) + servicePath + uri.substr(tail);
}

}  // namespace quib
}  // namespace tavo
