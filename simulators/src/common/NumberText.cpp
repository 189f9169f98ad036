/*
 * Formats a double with six decimals; 512 bytes hold even the longest, 317 characters.
 */
#include "vyx/simulator/NumberText.h"

#include <cstdio>

namespace vyx {
namespace simulator {

std::string FixedText(double value) {
  char text[512];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

}  // namespace simulator
}  // namespace vyx
