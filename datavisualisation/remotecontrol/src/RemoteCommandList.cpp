/*
 * Builds the help text from a table: the fields of a row are joined into one line, with blanks
 * filling the gap up to the start column of the next field, and the lines follow in table order.
 */
#include "RemoteCommandList.h"

#include <cstddef>
#include <vector>

namespace vyx {

namespace {

// Where the fields of a line start; every field but the last is padded up to the next.
const std::size_t COLUMNS[] = {0, 18, 37, 66};

// A row may have at most four fields, one for each entry of COLUMNS.
const std::vector<std::vector<std::string>> COMMAND_LINES = {
    {"Supported commands:"},
    {"command [-c]", "argument(s) [-a]"},
    {"attach", "server_uri data_stream"},
    {"detach", "none"},
    {"flip", "h (horizontal)", "v (vertical)"},
    {"rotate", "c (clockwise)", "a (anticlockwise)"},
    {"zoom", "i (zooming in)", "o (zooming out)", "d (zooming to default scale)"},
    {"scale", "f (FIT)", "d (default scale factor)", "scale_factor (e.g. [2], [1/10])"},
    {"select_points", "none"},
    {"statistics", "none"},
    {"tabular", "none"},
    {"scale_rotate_cut", "none"},
    {"slit", "none"},
    {"pick", "none"},
    {"load", "file[HDU_index]"},
    {"distance", "none"},
};

}  // namespace

std::string RemoteCommandList() {
  std::string text;
  for (const auto& fields : COMMAND_LINES) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // In "flip", 14 blanks follow the 4 letters up to column 18; a field that reaches the next
      // column gets no blank after it.
      if (line.size() < COLUMNS[i]) line.append(COLUMNS[i] - line.size(), ' ');
      line += fields[i];
    }
    text += line + "\n";
  }
  return text;
}

}  // namespace vyx
