/*
 * Computes test images from formulas alone, so the same kind and size give the same pixels on each
 * run. WritePatternImages builds each image with PatternImage, which asks PatternValue for every
 * pixel, and passes it to the FITS writer.
 */
#include "PatternImages.h"

#include <cmath>
#include <cstdint>

namespace vyx {
namespace simulator {

namespace {

// Physical value of pixel number i (row y) of the kind.
double PatternValue(const FitsPixelKind& kind, long long i, long long y) {
  // The multiplier is odd, so 65536 consecutive pixels take each 16-bit remainder exactly once.
  // Pixel 1 gives 31153, which is the unsigned value and becomes -1615 in a signed file.
  const uint64_t spread = static_cast<uint64_t>(i) * 2654435761u;
  switch (kind.bitpix) {
    case 8:
      return static_cast<double>((i * 7 + y) % 256);
    case 16:
      return static_cast<double>(static_cast<long long>(spread % 65536) - (kind.bzero == 32768.0 ? 0 : 32768));
    // The remainder is made signed before the subtraction, which would wrap around in unsigned
    // arithmetic.
    case 32:
      return static_cast<double>(static_cast<long long>(spread % 4294967296u) -
                                 (kind.bzero == 2147483648.0 ? 0 : 2147483648LL));
    // Rounding to float first makes the value exactly one that a 32-bit pixel can hold.
    case -32:
      return static_cast<double>(static_cast<float>(std::sin(0.01 * i) * 1000.0 + y * 0.125));
    default:
      return std::sin(0.001 * i) * 1.0e6 + std::cos(0.1 * y) / 3.0;
  }
}

}  // namespace

// Pixels are stored row by row with x running fastest, the order of FITS axes.
test::FitsImage PatternImage(const FitsPixelKind& kind, long long width, long long height) {
  test::FitsImage image;
  image.bitpix = kind.bitpix;
  image.axes = {width, height};
  image.bzero = kind.bzero;
  image.values.reserve(static_cast<size_t>(width * height));
  for (long long y = 0; y < height; ++y) {
    for (long long x = 0; x < width; ++x) image.values.push_back(PatternValue(kind, y * width + x, y));
  }
  // The reference pixel follows the size: 64 x 48 gives 32 and 24.
  image.keywords = {{"CRPIX1", static_cast<double>(width) / 2.0},
                    {"CRPIX2", static_cast<double>(height) / 2.0},
                    {"CRVAL1", 150.125},
                    {"CRVAL2", -30.5},
                    {"CDELT1", -2.5e-4},
                    {"CDELT2", 2.5e-4},
                    {"CTYPE1", "RA---TAN"},
                    {"CTYPE2", "DEC--TAN"},
                    {"EQUINOX", 2000.0}};
  return image;
}

std::vector<std::string> WritePatternImages(const std::string& folder, const FitsPixelKind& kind,
                                            const std::vector<std::pair<long long, long long>>& sizes) {
  std::vector<std::string> paths;
  for (const auto& size : sizes) {
    const std::string path =
        folder + "/image_" + std::to_string(size.first) + "x" + std::to_string(size.second) + ".fits";
    test::WriteFitsImage(path, PatternImage(kind, size.first, size.second));
    paths.push_back(path);
  }
  return paths;
}

}  // namespace simulator
}  // namespace vyx
