// Sub-images, rectangles of values, distances and degree texts.
#include "vyx/imageHelpers.h"

#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "vyx/HuxHandles.h"
#include "vyx/SaturatingConversion.h"

namespace {

// Rejects the pixels (x, y) of the image within [x0, x1] x [y0, y1] (cut to the image) for which
// inside(x, y) holds.
template <typename Inside>
void rejectWithin(hux_image* image, double x0, double y0, double x1, double y1, Inside inside) {
  // The limits stay doubles until they are cut to the image, so a corner far outside is never cast
  // to a pixel index.
  const double width = static_cast<double>(hux_image_get_size_x(image));
  const double height = static_cast<double>(hux_image_get_size_y(image));
  // Pixels sit at whole numbers from 1, so fractional limits are rounded inwards: 2.5 to 7.5
  // covers pixels 3 to 7.
  const double first_x = std::max(1.0, std::ceil(x0));
  const double last_x = std::min(width, std::floor(x1));
  const double first_y = std::max(1.0, std::ceil(y0));
  const double last_y = std::min(height, std::floor(y1));
  // A rectangle that misses the image, or whose corners are swapped, rejects nothing.
  if (!(first_x <= last_x && first_y <= last_y)) return;
  for (hux_size y = static_cast<hux_size>(first_y); y <= static_cast<hux_size>(last_y); ++y) {
    for (hux_size x = static_cast<hux_size>(first_x); x <= static_cast<hux_size>(last_x); ++x) {
      if (inside(x, y)) hux_image_reject(image, x, y);
    }
  }
}

}  // namespace

// The extracted image passes to the caller, who then owns it; SubarrayRectInt holds the result of
// the same call in an owning handle.
hux_image* SubImageRect(const hux_image* image, int llx, int lly, int urx, int ury) {
  return hux_image_extract(image, llx, lly, urx, ury);
}

hux_image* SubImageRect(const hux_image* image, std::tuple<int, int> start, std::tuple<int, int> end) {
  return SubImageRect(image, std::get<0>(start), std::get<1>(start), std::get<0>(end), std::get<1>(end));
}

// Marks a duplicate, so the input stays unchanged. The result keeps the full image size, with the
// pixels inside the rectangle rejected rather than removed.
hux_image* SubImageRectOutside(const hux_image* image, int llx, int lly, int urx, int ury) {
  hux_image* outside = hux_image_duplicate(image);
  if (outside == nullptr) return nullptr;
  rejectWithin(outside, llx, lly, urx, ury, [](hux_size, hux_size) { return true; });
  return outside;
}

// Cuts out a square of side 2 * radius - 1 around the centre and rejects its corners. For radius
// 3, reach is 2, side is 5 and half is 2.5.
hux_image* SubImageCircular(const hux_image* image, int xcenter, int ycenter, int radius) {
  const hux_size reach = static_cast<hux_size>(radius) - 1;
  hux_image* disc = hux_image_extract(image, xcenter - reach, ycenter - reach, xcenter + reach, ycenter + reach);
  if (disc == nullptr) return nullptr;
  const hux_size side = hux_image_get_size_x(disc);
  const double half = static_cast<double>(side) * 0.5;
  rejectWithin(disc, 1, 1, static_cast<double>(side), static_cast<double>(hux_image_get_size_y(disc)),
               [half](hux_size x, hux_size y) {
                 // The middle pixel of the square is half + 0.5, or 3 for side 5. Pixel (1, 1) is
                 // then 2 off both ways, and 8 > 6.25 rejects it; (1, 2) gives 5 and stays.
                 const double dx = static_cast<double>(x) - half - 0.5;
                 const double dy = static_cast<double>(y) - half - 0.5;
                 return dx * dx + dy * dy > half * half;
               });
  return disc;
}

hux_image* SubImageCircularOutside(const hux_image* image, int xcenter, int ycenter, int radius) {
  hux_image* outside = hux_image_duplicate(image);
  if (outside == nullptr) return nullptr;
  // This is radius - 0.5, the same circle as in SubImageCircular: pixels kept there are the ones
  // rejected here.
  const double r = (2.0 * radius - 1.0) * 0.5;
  // Keeps the lower limits below the upper ones when radius is under 1 and r is negative.
  const double reach = std::fabs(r);
  rejectWithin(outside, xcenter - reach, ycenter - reach, xcenter + reach, ycenter + reach,
               [=](hux_size x, hux_size y) {
                 const int64_t dx = x - xcenter;
                 const int64_t dy = y - ycenter;
                 // rejectWithin only offers pixels within reach of the centre, so the offsets stay
                 // near the int range and their squares fit in 64 bits.
                 const uint64_t squares = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
                 return static_cast<double>(squares) <= r * r;
               });
  return outside;
}

std::vector<std::vector<int>> SubarrayRectInt(const hux_image* image, int llx, int lly, int urx, int ury) {
  std::vector<std::vector<int>> rows;
  const vyx::HuxImagePtr window(hux_image_extract(image, llx, lly, urx, ury));
  // A failed extraction gives an empty result, not an exception; the handle releases the window on
  // every return.
  if (!window) return rows;
  const hux_size height = hux_image_get_size_y(window.get());
  for (hux_size y = 1; y <= height; ++y) {
    const vyx::HuxVectorPtr row(hux_vector_new_from_image_row(window.get(), y));
    // A row that cannot be fetched is left out, so result index y - 1 matches image row y of the
    // window only while none has been skipped.
    if (!row) continue;
    const double* values = hux_vector_get_data_const(row.get());
    std::vector<int> line(static_cast<std::size_t>(hux_vector_get_size(row.get())));
    std::transform(values, values + line.size(), line.begin(), vyx::TruncSaturated<int>);
    rows.push_back(std::move(line));
  }
  return rows;
}

std::vector<std::vector<int>> SubarrayRectInt(const hux_image* image, std::tuple<int, int> start,
                                              std::tuple<int, int> end) {
  return SubarrayRectInt(image, std::get<0>(start), std::get<1>(start), std::get<0>(end), std::get<1>(end));
}

double PixelDistance(double startx, double starty, double endx, double endy, double* xoffset, double* yoffset) {
  // Offsets point from start to end and keep their sign, unlike the distance. Either pointer may
  // be null.
  if (xoffset != nullptr) *xoffset = endx - startx;
  if (yoffset != nullptr) *yoffset = endy - starty;
  return std::hypot(startx - endx, starty - endy);
}

double PixelToDegreesScalingFactor(const hux_propertylist* property_list) {
  // A result of 0.0 means that no scale is known; PixelDistanceDegrees then returns 0 for every
  // distance and offset.
  if (property_list == nullptr) return 0.0;
  const double pixel_size = hux_propertylist_get_double(property_list, "XPIXELSZ");
  const double plate_scale = hux_propertylist_get_double(property_list, "PLTSCALE");
  // The divisors suit a pixel size in micrometres and a plate scale in arcseconds per millimetre:
  // 9 and 100 give 0.9 arcseconds, or 0.00025 degrees, per pixel.
  if (pixel_size != 0.0 && plate_scale != 0.0) return pixel_size / 1000.0 * plate_scale / 3600.0;
  return 0.0;
}

double PixelDistanceDegrees(const hux_propertylist* property_list, double startx, double starty, double endx,
                            double endy, double* xoffsetdeg, double* yoffsetdeg) {
  double dx = 0.0;
  double dy = 0.0;
  // Local offsets are always passed, so they can be scaled whether or not the caller wants them.
  const double distance = PixelDistance(startx, starty, endx, endy, &dx, &dy);
  const double factor = PixelToDegreesScalingFactor(property_list);
  // Offsets in degrees are magnitudes, so the direction that PixelDistance reports is lost here.
  if (xoffsetdeg != nullptr) *xoffsetdeg = std::fabs(dx) * factor;
  if (yoffsetdeg != nullptr) *yoffsetdeg = std::fabs(dy) * factor;
  return std::fabs(distance) * factor;
}

std::string ConvertDegreesToString(double deg) {
  // Each step truncates and passes the remainder on, times 60 for minutes and seconds and times
  // 100 for the last field.
  const int degrees = vyx::TruncSaturated<int>(deg);
  const double minutes_exact = (deg - degrees) * 60.0;
  const int minutes = vyx::TruncSaturated<int>(minutes_exact);
  const double seconds_exact = (minutes_exact - minutes) * 60.0;
  const int seconds = vyx::TruncSaturated<int>(seconds_exact);
  const int hundredths = vyx::TruncSaturated<int>((seconds_exact - seconds) * 100.0);
  char text[64];
  int length = 0;
  // The degrees are left out when 0, and length then stays 0 so that the rest starts at the
  // beginning: 1.5 gives 01:30:00:00, while 0.25 gives 15:00:00.
  if (degrees != 0) length = std::snprintf(text, sizeof(text), "%02d:", degrees);
  std::snprintf(text + length, sizeof(text) - static_cast<std::size_t>(length), "%02d:%02d:%02d", minutes, seconds,
                hundredths);
  return text;
}
