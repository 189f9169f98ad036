#include "InformationMapLayout.h"

#include <boost/property_tree/ptree.hpp>

namespace vyx {
namespace detail {

namespace {

// A JSON array reads as a node whose children all have empty keys (an empty array as an empty
// node).
bool isArray(const boost::property_tree::ptree& node) {
  if (node.empty()) return node.data().empty();
  for (const auto& child : node) {
    if (!child.first.empty()) return false;
  }
  return true;
}

}  // namespace

std::string InformationMapLayoutProblem(const boost::property_tree::ptree& tree) {
  const auto values = tree.get_child_optional("Values");
  if (!values) return "no object \"Values\"";
  const auto entries = values->get_child_optional("Entry");
  if (!entries || !isArray(*entries)) return "no array \"Entry\" in \"Values\"";
  int index = 0;
  for (const auto& entry : *entries) {
    const auto value = entry.second.get_child_optional("Value");
    if (!value || !value->empty() || !value->get_value_optional<int>()) {
      return "element " + std::to_string(index) + " of \"Entry\" has no integer \"Value\"";
    }
    ++index;
  }
  return std::string();
}

}  // namespace detail
}  // namespace vyx
