#ifndef VYX_IMAGELIBS_COLOR_MAP_FILE_H
#define VYX_IMAGELIBS_COLOR_MAP_FILE_H

#include <string>

#include "vyx/imageColor.h"

namespace vyx {
namespace detail {

// Reads up to three numbers of one colour-map line as "%f %f %f" does, independent of the
// process locale: leading blanks are skipped and reading stops at the first text that is not
// a number (or a number outside the float range); components not read keep their values.
void ParseColorLine(const char* line, float* rgb);

// Reads a colour-map text file: one "<red> <green> <blue>" line per entry, at most 256 entries,
// each line cut to 254 characters. Entries after the last one the file yields repeat its colour.
// False (maps untouched) when the file does not open.
bool ReadColorMapFile(const std::string& path, colorMap_t* color_map, colorMapARGB_t* color_map_argb);

}  // namespace detail
}  // namespace vyx

#endif
