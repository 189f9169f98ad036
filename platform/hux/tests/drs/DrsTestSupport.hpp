// Helpers of the drs tests: owning handles, synthetic images and brute-force references.
#ifndef HUX_DRS_TEST_SUPPORT_HPP
#define HUX_DRS_TEST_SUPPORT_HPP

#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "vyx/HuxHandles.h"

namespace hux::test {

template <typename T>
using Owned = vyx::HuxPtr<T>;

inline const char* typeName(hux_type type) {
  switch (type) {
    case HUX_TYPE_INT:
      return "int";
    case HUX_TYPE_FLOAT:
      return "float";
    default:
      return "double";
  }
}

// New image whose pixel (x, y) is value(x, y), converted to the type (rounded for int).
inline Owned<hux_image> makeImage(hux_size nx, hux_size ny, hux_type type,
                                  const std::function<double(hux_size, hux_size)>& value) {
  Owned<hux_image> image(hux_image_new(nx, ny, type));
  for (hux_size y = 1; y <= ny; ++y) {
    for (hux_size x = 1; x <= nx; ++x) {
      const double v = value(x, y);
      const size_t i = static_cast<size_t>((y - 1) * nx + (x - 1));
      switch (type) {
        case HUX_TYPE_INT:
          hux_image_get_data_int(image.get())[i] = static_cast<int>(std::lround(v));
          break;
        case HUX_TYPE_FLOAT:
          hux_image_get_data_float(image.get())[i] = static_cast<float>(v);
          break;
        default:
          hux_image_get_data_double(image.get())[i] = v;
          break;
      }
    }
  }
  return image;
}

// Rejects a random share of the pixels.
inline void rejectRandomly(hux_image* image, double share, std::mt19937_64& random) {
  std::bernoulli_distribution reject(share);
  for (hux_size y = 1; y <= hux_image_get_size_y(image); ++y) {
    for (hux_size x = 1; x <= hux_image_get_size_x(image); ++x) {
      if (reject(random)) {
        hux_image_reject(image, x, y);
      }
    }
  }
}

// Elliptical Gaussian star: peak above background at (cx, cy), 1-sigma axes major/minor, major axis
// at angleDeg counter-clockwise from x.
struct Star {
  double cx, cy, major, minor, angleDeg, peak;

  double at(double x, double y) const {
    const double a = angleDeg * M_PI / 180.0;
    const double dx = x - cx, dy = y - cy;
    const double u = (dx * std::cos(a) + dy * std::sin(a)) / major;
    const double v = (-dx * std::sin(a) + dy * std::cos(a)) / minor;
    return peak * std::exp(-0.5 * (u * u + v * v));
  }
  // Covariance form: sigma along x and y and their correlation.
  double sigmaX() const { return std::sqrt(covXX()); }
  double sigmaY() const { return std::sqrt(covYY()); }
  double correlation() const { return covXY() / (sigmaX() * sigmaY()); }
  double volume() const { return peak * 2.0 * M_PI * major * minor; }

 private:
  double c() const { return std::cos(angleDeg * M_PI / 180.0); }
  double s() const { return std::sin(angleDeg * M_PI / 180.0); }
  double covXX() const { return major * major * c() * c() + minor * minor * s() * s(); }
  double covYY() const { return major * major * s() * s() + minor * minor * c() * c(); }
  double covXY() const { return (major * major - minor * minor) * c() * s(); }
};

// Mean of two values as the library forms it (no overflow).
inline double midpoint(double a, double b) { return a * 0.5 + b * 0.5; }

// Median by full sort (non-empty).
inline double sortedMedian(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : midpoint(values[n / 2 - 1], values[n / 2]);
}

}  // namespace hux::test

#endif
