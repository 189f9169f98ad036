/*
 * Formats in two passes: the first only measures the text, the second writes it into a buffer with
 * room for the terminating zero.
 */
#include "TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace vyx {
namespace detail {

std::string FormatText(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  // Measuring uses up an argument list, so it works on a copy.
  va_list copy;
  va_copy(copy, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
    text.assign(buffer.data(), static_cast<std::size_t>(length));
  }
  va_end(arguments);
  return text;
}

}  // namespace detail
}  // namespace vyx
