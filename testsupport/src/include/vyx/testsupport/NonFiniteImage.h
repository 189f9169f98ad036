#ifndef VYX_TESTSUPPORT_NON_FINITE_IMAGE_H
#define VYX_TESTSUPPORT_NON_FINITE_IMAGE_H

// A 30 x 20 image for tests of pixels without a finite value: a 5 x 4 block of NaN (x 11..15,
// y 6..9), +inf at (2, 2) and -inf at (29, 19); 100 + ((7 x + 3 y) mod 11) / 4 elsewhere. 578
// pixels hold a value. Every value is exact in a float.

#include <cmath>
#include <limits>
#include <vector>

namespace vyx {
namespace test {

struct NonFiniteImage {
  static constexpr int kWidth = 30;
  static constexpr int kHeight = 20;

  // Pixel (x, y), 1-based, row 1 at the bottom.
  static double Value(int x, int y) {
    if (x >= 11 && x <= 15 && y >= 6 && y <= 9) return std::numeric_limits<double>::quiet_NaN();
    if (x == 2 && y == 2) return std::numeric_limits<double>::infinity();
    if (x == 29 && y == 19) return -std::numeric_limits<double>::infinity();
    return 100.0 + ((x * 7 + y * 3) % 11) * 0.25;
  }

  // All pixels, row 1 first.
  static std::vector<double> Values() {
    std::vector<double> values;
    for (int y = 1; y <= kHeight; ++y) {
      for (int x = 1; x <= kWidth; ++x) values.push_back(Value(x, y));
    }
    return values;
  }

  // The pixels that hold a value, in the same order.
  static std::vector<double> Finite() {
    std::vector<double> finite;
    for (double value : Values()) {
      if (std::isfinite(value)) finite.push_back(value);
    }
    return finite;
  }
};

}  // namespace test
}  // namespace vyx

#endif
