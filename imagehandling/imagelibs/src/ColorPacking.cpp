/*
 * Packs three float colour components into one opaque ARGB integer; each is scaled by 255 and
 * truncated, so 0.5 becomes 127.
 */
#include "vyx/SaturatingConversion.h"
#include "vyx/imageColor.h"

namespace vyx {

namespace {

std::uint32_t channel(float component) {
  const float product = component * 255.0f;
  return static_cast<std::uint32_t>(TruncSaturated<std::int32_t>(static_cast<double>(product)));
}

}  // namespace

std::uint32_t PackColorARGB(float red, float green, float blue) {
  return 0xFF000000u + channel(red) * 65536u + channel(green) * 256u + channel(blue);
}

}  // namespace vyx
