// Smallest and largest value of a set of pixels with the positions where they first occur.
#ifndef HUX_DRS_EXTREMES_HPP
#define HUX_DRS_EXTREMES_HPP

#include <hux/hux_types.h>

#include <limits>

namespace hux::drs {

struct Extremes {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();
  hux_size minX = -1, minY = -1, maxX = -1, maxY = -1;

  // Pixels are added in scan order, so a tie keeps the earlier position.
  void add(double value, hux_size x, hux_size y) {
    if (value < min) {
      min = value;
      minX = x;
      minY = y;
    }
    if (value > max) {
      max = value;
      maxX = x;
      maxY = y;
    }
  }

  // Takes in the extremes of pixels that come later in scan order.
  void merge(const Extremes& later) {
    if (later.min < min) {
      min = later.min;
      minX = later.minX;
      minY = later.minY;
    }
    if (later.max > max) {
      max = later.max;
      maxX = later.maxX;
      maxY = later.maxY;
    }
  }
};

}  // namespace hux::drs

#endif
