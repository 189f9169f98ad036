/*
 * Reads a JSON file whole and measures its nesting before Boost's recursive parser sees it, since
 * a very deep document could exhaust the stack. Failures to open, read or parse are thrown as
 * json_parser_error with the file's path.
 */
#include "JsonDocument.h"

#include <boost/property_tree/json_parser.hpp>

#include <fstream>
#include <iterator>
#include <sstream>

namespace vyx {
namespace detail {

namespace {

using boost::property_tree::json_parser::json_parser_error;

// The line (from 1) at which the document first goes deeper than MAX_JSON_NESTING; 0 when it
// never does. Brackets inside strings do not count.
unsigned long LineBeyondNesting(const std::string& text) {
  int depth = 0;
  unsigned long line = 1;
  bool in_string = false;
  bool escaped = false;
  for (const char c : text) {
    if (c == '\n') ++line;
    if (in_string) {
      // In "a\"[" the backslash sets escaped, so the quote after it does not end the string and
      // the bracket is not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // Raised before the comparison, so a document of exactly MAX_JSON_NESTING levels still
      // passes.
      if (++depth > MAX_JSON_NESTING) return line;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return 0;
}

}  // namespace

void ReadJsonDocument(const std::string& path, boost::property_tree::ptree* tree) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw json_parser_error("cannot open file", path, 0);
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  if (file.bad()) throw json_parser_error("cannot read file", path, 0);
  const unsigned long too_deep = LineBeyondNesting(text);
  if (too_deep != 0) {
    throw json_parser_error("nested deeper than " + std::to_string(MAX_JSON_NESTING) + " levels", path, too_deep);
  }
  std::istringstream stream(text);
  try {
    boost::property_tree::read_json(stream, *tree);
  } catch (const json_parser_error& error) {
    // The parser saw only a stream and cannot name the file, so the error is rebuilt with the
    // path, keeping its message and line.
    throw json_parser_error(error.message(), path, error.line());
  }
}

}  // namespace detail
}  // namespace vyx
