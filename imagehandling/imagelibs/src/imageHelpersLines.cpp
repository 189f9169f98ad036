// Pixel values along a straight line (Bresenham), walking only the part inside the image.
#include <hux/hux_image.h>

#include <algorithm>
#include <cstdint>

#include "vyx/SaturatingConversion.h"
#include "vyx/imageHelpers.h"

namespace {

// The integer line from (x0, y0) to (x1, y1) for all octants, as the step-by-step walk with
// err = dx - dy visits it, given in closed form: at iteration t (0 .. steps) the major axis has
// moved t pixels and the minor one floor((2 t minor + major) / (2 major)) pixels.
class Line {
 public:
  Line(int start_x, int start_y, int end_x, int end_y)
      : x0(start_x),
        y0(start_y),
        dx(distance(start_x, end_x)),
        dy(distance(start_y, end_y)),
        sx(start_x < end_x ? 1 : -1),
        sy(start_y < end_y ? 1 : -1) {}

  int64_t steps() const { return std::max(dx, dy); }
  int64_t x(int64_t t) const { return x0 + sx * (dx >= dy ? t : minorSteps(t, dy, dx)); }
  int64_t y(int64_t t) const { return y0 + sy * (dx >= dy ? minorSteps(t, dx, dy) : t); }

  // Iterations first .. last at which the pixel lies inside width x height (first > last: none).
  void inside(int64_t width, int64_t height, int64_t* first, int64_t* last) const {
    const auto x_of = [this](int64_t t) { return x(t); };
    const auto y_of = [this](int64_t t) { return y(t); };
    *first = std::max(entered(x_of, sx, width), entered(y_of, sy, height));
    *last = std::min(left(x_of, sx, width), left(y_of, sy, height)) - 1;
  }

 private:
  static int64_t distance(int a, int b) { return b > a ? int64_t(b) - a : int64_t(a) - b; }

  static int64_t minorSteps(int64_t t, int64_t major, int64_t minor) {
    if (major == 0) return 0;
    const unsigned __int128 numerator =
        static_cast<unsigned __int128>(2) * static_cast<uint64_t>(t) * static_cast<uint64_t>(minor) +
        static_cast<uint64_t>(major);
    return static_cast<int64_t>(numerator / (static_cast<unsigned __int128>(2) * static_cast<uint64_t>(major)));
  }

  // First iteration at which a predicate that turns from false to true along the line holds;
  // steps() + 1 when it never does.
  template <typename Predicate>
  int64_t firstTrue(Predicate predicate) const {
    int64_t low = 0;
    int64_t high = steps() + 1;
    while (low < high) {
      const int64_t middle = low + (high - low) / 2;
      if (predicate(middle)) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    return low;
  }

  // Iteration at which a coordinate moving in direction sign first lies in 1 .. limit, and the one
  // at which it has left that range again.
  template <typename Coordinate>
  int64_t entered(Coordinate c, int64_t sign, int64_t limit) const {
    return firstTrue([&](int64_t t) { return sign > 0 ? c(t) >= 1 : c(t) <= limit; });
  }
  template <typename Coordinate>
  int64_t left(Coordinate c, int64_t sign, int64_t limit) const {
    return firstTrue([&](int64_t t) { return sign > 0 ? c(t) > limit : c(t) < 1; });
  }

  int64_t x0;
  int64_t y0;
  int64_t dx;
  int64_t dy;
  int64_t sx;
  int64_t sy;
};

// Values of the good pixels on the line, converted by convert.
template <typename T, typename Convert>
std::vector<T> lineValues(const hux_image* image, int x0, int y0, int x1, int y1, Convert convert) {
  std::vector<T> values;
  const Line line(x0, y0, x1, y1);
  int64_t first = 0;
  int64_t last = -1;
  line.inside(hux_image_get_size_x(image), hux_image_get_size_y(image), &first, &last);
  for (int64_t t = first; t <= last; ++t) {
    int rejected = 0;
    const double value = hux_image_get(image, line.x(t), line.y(t), &rejected);
    if (rejected == 0) values.push_back(convert(value));
  }
  return values;
}

}  // namespace

std::vector<int> SubarrayLineInt(const hux_image* image, int x0, int y0, int x1, int y1) {
  return lineValues<int>(image, x0, y0, x1, y1, vyx::TruncSaturated<int>);
}

std::vector<int> SubarrayLineInt(const hux_image* image, std::tuple<int, int> start, std::tuple<int, int> end) {
  return SubarrayLineInt(image, std::get<0>(start), std::get<1>(start), std::get<0>(end), std::get<1>(end));
}

std::vector<double> SubarrayLineDouble(const hux_image* image, int x0, int y0, int x1, int y1) {
  return lineValues<double>(image, x0, y0, x1, y1, [](double value) { return value; });
}
