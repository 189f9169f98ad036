#ifndef VYX_IMAGELIBS_TEXT_FORMAT_H
#define VYX_IMAGELIBS_TEXT_FORMAT_H

#include <string>

namespace vyx {
namespace detail {

// printf-style formatting into a string of whatever length the text needs.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A number as "%f" prints it.
inline std::string Fixed(double value) { return FormatText("%f", value); }

}  // namespace detail
}  // namespace vyx

#endif
