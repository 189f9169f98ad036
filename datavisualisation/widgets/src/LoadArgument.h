#ifndef VYX_WIDGETS_LOAD_ARGUMENT_H
#define VYX_WIDGETS_LOAD_ARGUMENT_H

#include <string>

namespace vyx_widgets {

// A file to load: "path" or "path[n]" (n of 1 to 4 digits, the HDU index). The path is taken
// literally.
struct LoadArgument {
  std::string path;
  int hdu = 0;
};

// Splits and checks a load text: the file is a regular, readable FITS file, the HDU lies within
// it and, when the primary HDU is asked for, holds data. Returns the empty text when it may be
// loaded, else the reply "ERROR: ..." that says what is wrong.
std::string CheckLoadArgument(const std::string& text, LoadArgument* argument);

}  // namespace vyx_widgets

#endif
