#ifndef VYX_CONFIGURATIONMAPS_INFORMATION_MAP_LAYOUT_H
#define VYX_CONFIGURATIONMAPS_INFORMATION_MAP_LAYOUT_H

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

namespace vyx {
namespace detail {

// Checks the layout that map-value look-ups walk: an object "Values" holding an array "Entry"
// whose elements each carry an integer "Value". Returns an empty text when the tree fits, else
// what is wrong.
std::string InformationMapLayoutProblem(const boost::property_tree::ptree& tree);

}  // namespace detail
}  // namespace vyx

#endif
