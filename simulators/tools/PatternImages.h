#ifndef VYX_SIMULATOR_PATTERN_IMAGES_H
#define VYX_SIMULATOR_PATTERN_IMAGES_H

#include <string>
#include <utility>
#include <vector>

#include "vyx/testsupport/FitsTestWriter.h"

// FITS images with a recognisable pattern for the image folder of the publisher simulator.
namespace vyx {
namespace simulator {

// Pixel type of a FITS file: BITPIX and BZERO (32768 with BITPIX 16 and 2147483648 with BITPIX
// 32 make unsigned files).
struct FitsPixelKind {
  int bitpix;
  double bzero;
};

// A width x height image whose values spread over the kind's range, with world coordinates.
test::FitsImage PatternImage(const FitsPixelKind& kind, long long width, long long height);

// Writes one pattern image per size as "<folder>/image_<width>x<height>.fits" (written with
// cfitsio) and gives the paths.
std::vector<std::string> WritePatternImages(const std::string& folder, const FitsPixelKind& kind,
                                            const std::vector<std::pair<long long, long long>>& sizes);

}  // namespace simulator
}  // namespace vyx

#endif
