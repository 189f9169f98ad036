#ifndef VYX_CONFIGURATIONMAPS_JSON_DOCUMENT_H
#define VYX_CONFIGURATIONMAPS_JSON_DOCUMENT_H

#include <boost/property_tree/ptree_fwd.hpp>

#include <string>

namespace vyx {
namespace detail {

// Deepest nesting of arrays and objects that a JSON document may have. The property-tree parser
// recurses once per level (and so does the tree's destruction): a document nested without bound
// would run the stack out, on a thread with a small stack sooner.
const int MAX_JSON_NESTING = 256;

// Reads the JSON file at path into tree as boost's read_json does, after checking its nesting.
// Throws boost::property_tree::json_parser_error ("<path>(<line>): <reason>") for a file that
// cannot be read, is no JSON, or is nested deeper than MAX_JSON_NESTING; tree is then unchanged.
void ReadJsonDocument(const std::string& path, boost::property_tree::ptree* tree);

}  // namespace detail
}  // namespace vyx

#endif
