#include "ColorMapFile.h"

#include <charconv>
#include <cstring>
#include <fstream>

namespace vyx {
namespace detail {

namespace {

const int LINE_BUFFER_SIZE = 255;

bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%f" conversion: true and the text after the number when a number was read.
bool parseNumber(const char*& cursor, const char* end, float* value) {
  const char* p = cursor;
  while (p < end && isBlank(*p)) ++p;
  if (p < end && *p == '+') {
    ++p;
    if (p < end && *p == '-') return false;
  }
  float parsed = 0.0f;
  const std::from_chars_result result = std::from_chars(p, end, parsed);
  if (result.ec != std::errc()) return false;
  *value = parsed;
  cursor = result.ptr;
  return true;
}

}  // namespace

void ParseColorLine(const char* line, float* rgb) {
  const char* cursor = line;
  const char* end = line + std::strlen(line);
  for (int component = 0; component < 3; ++component) {
    if (!parseNumber(cursor, end, &rgb[component])) return;
  }
}

bool ReadColorMapFile(const std::string& path, colorMap_t* color_map, colorMapARGB_t* color_map_argb) {
  std::ifstream file(path);
  if (!file.is_open()) return false;

  float rgb[3] = {0.0f, 0.0f, 0.0f};
  char line[LINE_BUFFER_SIZE];
  std::size_t count = 0;
  // A line longer than the buffer sets the fail bit: from then on every read yields an empty
  // line, so the remaining entries repeat the colour of the cut line.
  while (!file.eof() && count < color_map->size()) {
    file.getline(line, LINE_BUFFER_SIZE);
    ParseColorLine(line, rgb);
    (*color_map)[count] = {rgb[0], rgb[1], rgb[2]};
    (*color_map_argb)[count] = PackColorARGB(rgb[0], rgb[1], rgb[2]);
    ++count;
  }
  for (; count < color_map->size(); ++count) {
    (*color_map)[count] = (*color_map)[count - 1];
    (*color_map_argb)[count] = (*color_map_argb)[count - 1];
  }
  return true;
}

}  // namespace detail
}  // namespace vyx
