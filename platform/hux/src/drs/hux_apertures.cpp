// Apertures: per-region statistics of a label image, and the extraction of objects above a noise
// threshold.
#include "hux_drs_extremes.hpp"
#include "hux_drs_guard.hpp"
#include "hux_drs_median.hpp"

#include <hux/hux_drs.h>
#include <hux/hux_image.h>
#include <hux/hux_mask.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Measures the labelled regions of an image and serves the results through one getter per
// quantity. Labels come either from the caller or from a mask of pixels above a noise threshold,
// and both routes meet in aperturesOf. From there measureRegions sorts the usable pixels by label,
// and measure turns each group into an Aperture. Labels must run from 1 without gaps, because the
// public aperture index is the label itself. The main entry points run their work inside guarded.
struct Aperture {
  hux_size npix = 0;
  // Pixel positions count from 1, so -1 cannot be mistaken for a real edge.
  hux_size left = -1, right = -1, bottom = -1, top = -1;
  // This is the plain average of the pixel positions; the centroid below weights them by
  // brightness.
  double posX = 0.0, posY = 0.0;
  double centroidX = 0.0, centroidY = 0.0;
  hux_size maxX = -1, maxY = -1, minX = -1, minY = -1;
  // The flux is the sum of the raw pixel values, with no background subtracted.
  double max = 0.0, min = 0.0, mean = 0.0, median = 0.0, stdev = 0.0, flux = 0.0;
};

}  // namespace

struct hux_apertures {
  std::vector<Aperture> items;
};

namespace {

using hux::drs::forEachUsable;
using hux::drs::PixelView;
using hux::drs::Window;

using ImagePtr = std::unique_ptr<hux_image, void (*)(hux_image*)>;
using MaskPtr = std::unique_ptr<hux_mask, void (*)(hux_mask*)>;

// The good pixels of one region, in scan order.
struct RegionPixels {
  // The three arrays run in parallel and are borrowed from measureRegions, so a RegionPixels must
  // not outlive that call's vectors.
  const double* values;
  const hux_size* xs;
  const hux_size* ys;
  hux_size n;
};

// Needs at least one pixel, since the first position seeds the bounding box; measureRegions
// refuses empty labels beforehand. Two passes are made because the second needs the mean and
// minimum found by the first.
Aperture measure(const RegionPixels& region) {
  Aperture a;
  a.npix = region.n;
  a.left = a.right = region.xs[0];
  a.bottom = a.top = region.ys[0];
  hux::drs::Extremes extremes;
  double sumX = 0.0, sumY = 0.0;
  for (hux_size i = 0; i < region.n; ++i) {
    const double value = region.values[i];
    const hux_size x = region.xs[i];
    const hux_size y = region.ys[i];
    a.left = std::min(a.left, x);
    a.right = std::max(a.right, x);
    a.bottom = std::min(a.bottom, y);
    a.top = std::max(a.top, y);
    extremes.add(value, x, y);
    a.flux += value;
    sumX += static_cast<double>(x);
    sumY += static_cast<double>(y);
  }
  a.min = extremes.min;
  a.max = extremes.max;
  a.minX = extremes.minX;
  a.minY = extremes.minY;
  a.maxX = extremes.maxX;
  a.maxY = extremes.maxY;
  const double n = static_cast<double>(region.n);
  a.mean = a.flux / n;
  a.posX = sumX / n;
  a.posY = sumY / n;
  double sqDev = 0.0, weight = 0.0, weightedX = 0.0, weightedY = 0.0;
  for (hux_size i = 0; i < region.n; ++i) {
    const double value = region.values[i];
    sqDev += (value - a.mean) * (value - a.mean);
    // Subtracting the region's minimum keeps the weights from going negative even where pixel
    // values are. With values 1 and 3 at x = 4 and 5, the weights are 0 and 2, so centroidX is 10
    // / 2 = 5 while posX is 4.5.
    weight += value - a.min;
    weightedX += (value - a.min) * static_cast<double>(region.xs[i]);
    weightedY += (value - a.min) * static_cast<double>(region.ys[i]);
  }
  // The divisor is n - 1, so a single pixel is given 0 instead of dividing zero by zero.
  a.stdev = region.n > 1 ? std::sqrt(sqDev / (n - 1.0)) : 0.0;
  // In a region of equal values the weights sum to 0, and the plain average position stands in for
  // the centroid.
  a.centroidX = weight > 0.0 ? weightedX / weight : a.posX;
  a.centroidY = weight > 0.0 ? weightedY / weight : a.posY;
  // The median works on its own copy because the region's values are const and shared with the
  // caller.
  std::vector<double> values(region.values, region.values + region.n);
  a.median = hux::drs::medianInPlace(values);
  return a;
}

// Groups the usable pixels of the image by label (counting sort) and measures each group.
template <typename T>
hux_apertures* measureRegions(const PixelView<T>& view, const int* labels, const char* where) {
  const Window window{1, 1, view.nx, view.ny};
  const hux_size pixels = window.count();
  int largest = 0;
  // The labels of unusable pixels are checked too. A negative one would index before the start of
  // the table, and the largest one fixes the table's size.
  for (hux_size i = 0; i < pixels; ++i) {
    if (labels[i] < 0) {
      hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "negative label %d", labels[i]);
      return nullptr;
    }
    largest = std::max(largest, labels[i]);
  }
  if (largest == 0) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "no labelled pixel");
    return nullptr;
  }
  // Pixels of label L are counted in entry L + 1, so that after the running sum start[L] is the
  // group's first slot and start[L + 1] its end. With 3 pixels of label 1 and 2 of label 2, {0, 0,
  // 3, 2} becomes {0, 0, 3, 5}: slots 0 to 2 and 3 to 4.
  std::vector<hux_size> start(static_cast<size_t>(largest) + 2, 0);
  forEachUsable(view, window, 1, view.ny, [&](hux_size x, hux_size y, T) {
    const int label = labels[(y - 1) * view.nx + (x - 1)];
    if (label > 0) {
      ++start[static_cast<size_t>(label) + 1];
    }
  });
  // This has to precede the running sum, while the entries are still counts. It catches gaps, such
  // as labels 1 and 3 without 2, as well as labels found only on unusable pixels.
  for (int label = 1; label <= largest; ++label) {
    if (start[static_cast<size_t>(label) + 1] == 0) {
      hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "label %d has no good pixel", label);
      return nullptr;
    }
  }
  for (size_t i = 1; i < start.size(); ++i) {
    start[i] += start[i - 1];
  }
  const hux_size grouped = start.back();
  std::vector<double> values(static_cast<size_t>(grouped));
  std::vector<hux_size> xs(values.size()), ys(values.size());
  // A separate write cursor for each label leaves start intact for slicing the groups afterwards.
  std::vector<hux_size> next(start.begin(), start.end() - 1);
  // This walk must visit the same pixels as the counting walk; only then does each cursor stop
  // exactly where the next group begins.
  forEachUsable(view, window, 1, view.ny, [&](hux_size x, hux_size y, T value) {
    const int label = labels[(y - 1) * view.nx + (x - 1)];
    if (label == 0) {
      return;
    }
    const auto slot = static_cast<size_t>(next[static_cast<size_t>(label)]++);
    values[slot] = value;
    xs[slot] = x;
    ys[slot] = y;
  });
  auto apertures = std::make_unique<hux_apertures>();
  apertures->items.reserve(static_cast<size_t>(largest));
  for (int label = 1; label <= largest; ++label) {
    const auto first = static_cast<size_t>(start[static_cast<size_t>(label)]);
    const hux_size n = start[static_cast<size_t>(label) + 1] - start[static_cast<size_t>(label)];
    // Appending in label order puts label L at items[L - 1], which is where apertureAt looks for
    // it.
    apertures->items.push_back(measure(RegionPixels{&values[first], &xs[first], &ys[first], n}));
  }
  return apertures.release();
}

hux_apertures* aperturesOf(const hux_image* image, const hux_image* labels, const char* where) {
  if (!hux::drs::checkImage(image, where)) {
    return nullptr;
  }
  if (labels == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "labels are null");
    return nullptr;
  }
  if (hux_image_get_type(labels) != HUX_TYPE_INT) {
    hux_error_set_message(where, HUX_ERROR_TYPE_MISMATCH, "labels must be of type int");
    return nullptr;
  }
  // Label offsets are computed with the width of the image, so labels of another size would be
  // read at wrong positions or out of bounds.
  if (hux_image_get_size_x(labels) != hux_image_get_size_x(image) ||
      hux_image_get_size_y(labels) != hux_image_get_size_y(image)) {
    hux_error_set_message(where, HUX_ERROR_INCOMPATIBLE_INPUT, "labels and image differ in size");
    return nullptr;
  }
  const int* labelData = hux_image_get_data_int_const(labels);
  return hux::drs::withView(image, [&](const auto& view) { return measureRegions(view, labelData, where); });
}

// Threshold median + sigma * noise over the usable pixels; false when there is none.
template <typename T>
bool detectionThreshold(const PixelView<T>& view, double sigma, double& threshold) {
  const Window window{1, 1, view.nx, view.ny};
  const auto values = hux::drs::windowKeys(view, window, [](T value) { return static_cast<double>(value); });
  const hux::drs::KeyRange range = values.range();
  if (range.count == 0) {
    return false;
  }
  const double median = hux::drs::medianOfKeys(values, range);
  const auto deviations =
      hux::drs::windowKeys(view, window, [median](T value) { return std::abs(static_cast<double>(value) - median); });
  // The largest deviation from the median lies at one end of the value range, so no scan is
  // needed: with values from 1 to 10 and a median of 3 it is max(2, 7) = 7.
  const double largest = std::max(std::abs(range.lo - median), std::abs(range.hi - median));
  // The factor scales a median absolute deviation to the standard deviation of normally
  // distributed data. For 1, 2, 3, 4, 10 the median is 3 and the median deviation 1, so the noise
  // is 1.4826; sigma 2 puts the threshold at 5.9652, and only 10 exceeds it.
  double noise = 1.4826 * hux::drs::medianOfKeys(deviations, hux::drs::KeyRange{range.count, 0.0, largest});
  // When more than half of the pixels equal the median, the median deviation is 0 and says nothing
  // about the rest, so the sample standard deviation is used. For 0, 0, 0, 0, 10 the mean is 2 and
  // the noise sqrt(80 / 4), about 4.47. The count test avoids dividing by zero.
  if (noise == 0.0 && range.count > 1) {
    double sum = 0.0, sqDev = 0.0;
    forEachUsable(view, window, 1, view.ny, [&](hux_size, hux_size, T value) { sum += value; });
    const double mean = sum / static_cast<double>(range.count);
    forEachUsable(view, window, 1, view.ny,
                  [&](hux_size, hux_size, T value) { sqDev += (value - mean) * (value - mean); });
    noise = std::sqrt(sqDev / static_cast<double>(range.count - 1));
  }
  threshold = median + sigma * noise;
  return true;
}

template <typename T>
hux_apertures* extractAboveSigma(const hux_image* image, const PixelView<T>& view, double sigma, const char* where) {
  double threshold = 0.0;
  if (!detectionThreshold(view, sigma, threshold)) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "no good pixel");
    return nullptr;
  }
  MaskPtr above(hux_mask_new(view.nx, view.ny), hux_mask_delete);
  if (!above) {
    return nullptr;
  }
  hux_binary* marks = hux_mask_get_data(above.get());
  bool any = false;
  forEachUsable(view, Window{1, 1, view.nx, view.ny}, 1, view.ny, [&](hux_size x, hux_size y, T value) {
    // The comparison is strict, so an image of one constant value, where noise is 0 and the
    // threshold equals the median, yields no detection.
    if (value > threshold) {
      marks[(y - 1) * view.nx + (x - 1)] = HUX_BINARY_1;
      any = true;
    }
  });
  if (!any) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "no pixel above %g", threshold);
    return nullptr;
  }
  ImagePtr labels(hux_image_labelise_mask(above.get(), nullptr), hux_image_delete);
  // The mask serves only to find the regions; the statistics are taken from the original image
  // values.
  return labels ? aperturesOf(image, labels.get(), where) : nullptr;
}

// Aperture index (from 1) of the list, or null with the error recorded.
const Aperture* apertureAt(const hux_apertures* apertures, hux_size index, const char* where) {
  if (apertures == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "apertures are null");
    return nullptr;
  }
  if (index < 1 || index > static_cast<hux_size>(apertures->items.size())) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "aperture %lld of %zu", index, apertures->items.size());
    return nullptr;
  }
  // Index 1 maps to items[0]. The pointer belongs to the list and is valid only as long as the
  // list is.
  return &apertures->items[static_cast<size_t>(index - 1)];
}

// The pointer to member selects the quantity, so all getters share one null and range check. A
// failure value of 0.0 may also be a genuine result, and the error state tells them apart.
template <typename Field>
Field apertureField(const hux_apertures* apertures, hux_size index, Field Aperture::*member, Field failure,
                    const char* where) {
  const Aperture* aperture = apertureAt(apertures, index, where);
  return aperture != nullptr ? aperture->*member : failure;
}

}  // namespace

extern "C" {

hux_apertures* hux_apertures_new_from_image(const hux_image* image, const hux_image* labels) {
  // Taken outside the lambda, because __func__ inside it would name the lambda's call operator
  // instead of this function.
  const char* where = __func__;
  return hux::drs::guarded(where, static_cast<hux_apertures*>(nullptr),
                           [&] { return aperturesOf(image, labels, where); });
}

hux_apertures* hux_apertures_extract_sigma(const hux_image* image, double sigma) {
  const char* where = __func__;
  return hux::drs::guarded(where, static_cast<hux_apertures*>(nullptr), [&]() -> hux_apertures* {
    if (!hux::drs::checkImage(image, where)) {
      return nullptr;
    }
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(sigma > 0.0)) {
      hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "sigma %g must be positive", sigma);
      return nullptr;
    }
    return hux::drs::withView(image, [&](const auto& view) { return extractAboveSigma(image, view, sigma, where); });
  });
}

void hux_apertures_delete(hux_apertures* apertures) { delete apertures; }

hux_size hux_apertures_get_size(const hux_apertures* apertures) {
  if (apertures == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "apertures are null");
    return -1;
  }
  return static_cast<hux_size>(apertures->items.size());
}

// The type is passed explicitly because a failure value of -1 would be deduced as int and clash
// with a hux_size member. __func__ expands inside each generated function, so errors name the
// getter that was called.
#define HUX_DRS_APERTURE_FIELD(type, name, member, failure)                             \
  type hux_apertures_get_##name(const hux_apertures* apertures, hux_size index) {       \
    return apertureField<type>(apertures, index, &Aperture::member, failure, __func__); \
  }

HUX_DRS_APERTURE_FIELD(hux_size, npix, npix, -1)
HUX_DRS_APERTURE_FIELD(hux_size, left, left, -1)
HUX_DRS_APERTURE_FIELD(hux_size, right, right, -1)
HUX_DRS_APERTURE_FIELD(hux_size, bottom, bottom, -1)
HUX_DRS_APERTURE_FIELD(hux_size, top, top, -1)
HUX_DRS_APERTURE_FIELD(double, pos_x, posX, 0.0)
HUX_DRS_APERTURE_FIELD(double, pos_y, posY, 0.0)
HUX_DRS_APERTURE_FIELD(double, centroid_x, centroidX, 0.0)
HUX_DRS_APERTURE_FIELD(double, centroid_y, centroidY, 0.0)
HUX_DRS_APERTURE_FIELD(hux_size, maxpos_x, maxX, -1)
HUX_DRS_APERTURE_FIELD(hux_size, maxpos_y, maxY, -1)
HUX_DRS_APERTURE_FIELD(hux_size, minpos_x, minX, -1)
HUX_DRS_APERTURE_FIELD(hux_size, minpos_y, minY, -1)
HUX_DRS_APERTURE_FIELD(double, max, max, 0.0)
HUX_DRS_APERTURE_FIELD(double, min, min, 0.0)
HUX_DRS_APERTURE_FIELD(double, mean, mean, 0.0)
HUX_DRS_APERTURE_FIELD(double, median, median, 0.0)
HUX_DRS_APERTURE_FIELD(double, stdev, stdev, 0.0)
HUX_DRS_APERTURE_FIELD(double, flux, flux, 0.0)

#undef HUX_DRS_APERTURE_FIELD

hux_error_code hux_apertures_dump(const hux_apertures* apertures, FILE* stream) {
  if (apertures == nullptr || stream == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "apertures or stream is null");
  }
  bool ok = std::fprintf(stream,
                         "# index centroid_x centroid_y left right bottom top npix flux max min mean median "
                         "stdev\n") > 0;
  hux_size index = 0;
  for (const Aperture& a : apertures->items) {
    // After the first failed write, the short circuit skips further output. The argument order
    // must match the column names in the header line, and the printed index starts at 1, like the
    // one the getters take.
    ok = ok && std::fprintf(stream, "%lld %.6f %.6f %lld %lld %lld %lld %lld %.10g %.10g %.10g %.10g %.10g %.10g\n",
                            ++index, a.centroidX, a.centroidY, a.left, a.right, a.bottom, a.top, a.npix, a.flux, a.max,
                            a.min, a.mean, a.median, a.stdev) > 0;
  }
  return ok ? HUX_ERROR_NONE : hux_error_set_message(__func__, HUX_ERROR_FILE_IO, "writing the apertures failed");
}

}  // extern "C"
