/*
 * Finds the factory for a URI through the process-wide TransportRegistry; the string overload
 * parses the text first, so malformed input throws uri_syntax_error.
 */
#include <quib/LoadQuib.h>

#include "TransportRegistry.h"

namespace tavo {
namespace quib {

std::shared_ptr<JorvFactory> loadQuibForUri(const network::uri& uri, const QuibProperties& properties) {
  return core::TransportRegistry::instance().factoryFor(uri, properties);
}

std::shared_ptr<JorvFactory> loadQuibForUri(const std::string& uri, const QuibProperties& properties) {
  return loadQuibForUri(network::uri(uri), properties);
}

}  // namespace quib
}  // namespace tavo
