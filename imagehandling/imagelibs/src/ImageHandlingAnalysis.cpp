// ImageHandling: statistics, objects, quality estimate, Gaussian fit, histograms, distances and
// the FITS header.
#include <hux/hux.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "ImageHandlingPrivate.h"
#include "TextFormat.h"
#include "vyx/HuxHandles.h"
#include "vyx/ImageBuffer.h"
#include "vyx/SaturatingConversion.h"
#include "vyx/imageHelpers.h"

namespace vyx {

using detail::FormatText;

namespace {

// An int64 position as an int argument; values beyond the int range lie outside every image anyway.
int clampToInt(int64_t value) {
  // For example, 3000000000 becomes 2147483647 instead of wrapping to a negative position in the
  // cast.
  return static_cast<int>(
      std::min<int64_t>(std::max<int64_t>(value, std::numeric_limits<int>::min()), std::numeric_limits<int>::max()));
}

// A position held within +-1e12 pixels (far beyond any image), so window arithmetic cannot overflow;
// not a number stays not a number.
double heldPosition(double position) {
  // An infinite position becomes +-1e12, which still leaves room to add or subtract any int window
  // size in 64 bits.
  return std::isnan(position) ? position : std::min(std::max(position, -1e12), 1e12);
}

// One header line: name, value by type and comment.
std::string headerLine(const hux_property* property) {
  const std::string name = hux_property_get_name(property);
  // Comment cards get a tab in place of name and equals sign. Other names are padded to eight
  // characters, so NAXIS gives "NAXIS    = ", and longer names are not cut.
  std::string line = name == "COMMENT" ? std::string("\t") : FormatText("%-8s", name.c_str()) + " = ";
  const hux_type type = hux_property_get_type(property);
  // Text is aligned left and numbers right in a field of 20 characters, which is widened rather
  // than cut for longer values. A float prints in plain decimals and a double with an exponent, so
  // 0.5 appears as 0.500000 or 5.000000E-01 depending on its type.
  switch (type) {
    case HUX_TYPE_CHAR:
      line += FormatText("%-20c", hux_property_get_char(property));
      break;
    case HUX_TYPE_STRING: {
      const char* text = hux_property_get_string(property);
      line += FormatText("%-20s", text != nullptr ? text : "");
      break;
    }
    case HUX_TYPE_BOOL:
      line += FormatText("%20c", hux_property_get_bool(property) != 0 ? 'T' : 'F');
      break;
    case HUX_TYPE_INT:
      line += FormatText("%20d", hux_property_get_int(property));
      break;
    case HUX_TYPE_LONG:
      line += FormatText("%20ld", hux_property_get_long(property));
      break;
    case HUX_TYPE_LONG_LONG:
      line += FormatText("%20lld", hux_property_get_long_long(property));
      break;
    case HUX_TYPE_FLOAT:
      line += FormatText("%20f", static_cast<double>(hux_property_get_float(property)));
      break;
    case HUX_TYPE_DOUBLE:
      line += FormatText("%20E", hux_property_get_double(property));
      break;
    // The line is kept with the type number, so a property of another type still shows up in the
    // header.
    default:
      line += FormatText("unsupported type: %d", static_cast<int>(type));
      break;
  }
  const char* comment = hux_property_get_comment(property);
  if (comment != nullptr && comment[0] != '\0') line += std::string(" / ") + comment;
  return line;
}

}  // namespace

// Works on the processed image, so the window is given in its pixel positions, while
// GetObjectInformation measures the source image. The result is null when there is no processed
// image.
HuxStatistics* ImageHandling::GetStatisticsHuxImageWindow(int llx, int lly, int urx, int ury) {
  return state->serialized([&]() -> HuxStatistics* {
    const hux_image* image = state->processedImage();
    if (image == nullptr) return nullptr;
    return StatisticsHuxImageWindow(image, llx, lly, urx, ury);
  });
}

hux_apertures* ImageHandling::GetCircularObjects(double sigma) {
  return state->image_buffer->get_CircularObjects(sigma);
}

// The position must be in the same pixel system as the apertures. When none contains it, both
// centroid values stay at -1 and the result is false.
bool ImageHandling::GetObjectCentroidPos(const hux_apertures* apertures, double x_image, double y_image,
                                         double* x_centroid, double* y_centroid) const {
  *x_centroid = -1.0;
  *y_centroid = -1.0;
  if (apertures == nullptr) return false;
  const hux_size count = hux_apertures_get_size(apertures);
  // The library numbers apertures from 1, so the count itself is a valid index.
  for (hux_size i = 1; i <= count; ++i) {
    const double left = static_cast<double>(hux_apertures_get_left(apertures, i));
    const double right = static_cast<double>(hux_apertures_get_right(apertures, i));
    const double bottom = static_cast<double>(hux_apertures_get_bottom(apertures, i));
    const double top = static_cast<double>(hux_apertures_get_top(apertures, i));
    // The borders belong to the box. Where boxes overlap, the first in the list wins, even if a
    // later centroid is closer.
    if (left <= x_image && x_image <= right && bottom <= y_image && y_image <= top) {
      *x_centroid = hux_apertures_get_centroid_x(apertures, i);
      *y_centroid = hux_apertures_get_centroid_y(apertures, i);
      return true;
    }
  }
  return false;
}

// Cuts a window of about size x size pixels around the position out of the source image, measures
// the object in it and moves the result back to image coordinates. On failure the object position
// is the one passed in.
bool ImageHandling::GetObjectInformation(double x_image, double y_image, int size, double* x_axis_angle,
                                         double* background, double* peak_above_background, double* fwhm_x,
                                         double* fwhm_y, double* object_coord_x, double* object_coord_y) {
  return state->serialized([&] {
    *x_axis_angle = 0.0;
    *background = 0.0;
    *peak_above_background = 0.0;
    *fwhm_x = -1.0;
    *fwhm_y = -1.0;
    // The upper edge is set first and the lower one derived from it, so an even size is kept: x =
    // 100 and size = 30 give 115 and 115 - 30 + 1 = 86, which is 30 columns.
    const int64_t half = size / 2;
    int64_t urx = TruncSaturated<std::int64_t>(heldPosition(x_image) + static_cast<double>(half));
    int64_t ury = TruncSaturated<std::int64_t>(heldPosition(y_image) + static_cast<double>(half));
    const int64_t llx = std::max<int64_t>(1, urx - size + 1);
    const int64_t lly = std::max<int64_t>(1, ury - size + 1);
    // Clipped only after the lower edges are derived. In an image 110 pixels wide the window above
    // becomes 86..110; clipping first would have moved it to 81..110 and off the requested centre.
    urx = std::min<int64_t>(urx, state->image_width);
    ury = std::min<int64_t>(ury, state->image_height);

    // Held until the method returns, because the source pixels are read from the slot. It is taken
    // inside the serialized section here and in GetGaussianParameters; nesting the two locks the
    // other way round elsewhere could deadlock.
    std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
    const HuxImagePtr window(
        SubImageRect(state->sourceImage(), clampToInt(llx), clampToInt(lly), clampToInt(urx), clampToInt(ury)));
    if (!window) {
      state->logText(VyxLogger::VYX_INFO,
                     std::string("ImageHandling: Could not create subImage: ") + hux_error_get_message());
      *object_coord_x = x_image;
      *object_coord_y = y_image;
      return false;
    }
    // The measured position is relative to the window, so its lower left corner is added
    // afterwards: 14 in a window starting at column 86 becomes 100. If the measurement failed,
    // that sum means nothing and is overwritten with the input position.
    const bool measured = Get_IQE_Values(window.get(), x_axis_angle, background, peak_above_background, fwhm_x, fwhm_y,
                                         object_coord_x, object_coord_y);
    *object_coord_x += static_cast<double>(llx);
    *object_coord_y += static_cast<double>(lly);
    if (!measured) {
      state->logText(VyxLogger::VYX_ERROR,
                     std::string("ImageHandling: Error getting IQE values for subImage: ") + hux_error_get_message());
      *object_coord_x = x_image;
      *object_coord_y = y_image;
    }
    return measured;
  });
}

// Fits a two-dimensional Gaussian to the source image around the position. All seven results are 0
// when the fit fails, so a sigma of 0 goes with a false return.
bool ImageHandling::GetGaussianParameters(double x_image, double y_image, int size, double* background,
                                          double* gaussian_volume, double* correlation, double* gaussian_coord_x,
                                          double* gaussian_coord_y, double* sigma_x, double* sigma_y) {
  return state->serialized([&] {
    // The order must match the layout of the parameter array filled by the library, as the results
    // are copied by index at the end.
    double* const outputs[] = {background,       gaussian_volume, correlation, gaussian_coord_x,
                               gaussian_coord_y, sigma_x,         sigma_y};
    const HuxArrayPtr parameters(hux_array_new(7, HUX_TYPE_DOUBLE));
    // Done before the allocation is checked, so that every return path leaves the outputs defined.
    for (double* output : outputs) *output = 0.0;
    if (!parameters) return false;

    std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
    // The position is truncated to a whole pixel, 100.9 to 100. The fit gets the whole image
    // rather than a cut-out, so its centre needs no shift as in GetObjectInformation.
    if (hux_fit_image_gaussian(state->sourceImage(), nullptr, TruncSaturated<std::int64_t>(x_image),
                               TruncSaturated<std::int64_t>(y_image), size, size, parameters.get(), nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != HUX_ERROR_NONE) {
      state->logText(VyxLogger::VYX_INFO, std::string("Could not fit 2D gaussian: ") + hux_error_get_message());
      return false;
    }
    for (hux_size i = 0; i < 7; ++i) *outputs[i] = hux_array_get_double(parameters.get(), i, nullptr);
    return true;
  });
}

void ImageHandling::GetHistogramFromImage(int64_t min_value, int64_t max_value, std::vector<int>& distribution) const {
  std::lock_guard<std::mutex> lock(state->mtx);
  const hux_image* image = state->processedImage();
  // Without a source or a processed image the distribution is left exactly as the caller passed
  // it, and nothing reports this. The other histogram methods and the percentage cuts treat their
  // outputs in the same way.
  if (state->hasSourceImage() && image != nullptr) GetHistogram(image, min_value, max_value, distribution);
}

void ImageHandling::GetHistogramBinsFromImage(int64_t min_value, int64_t max_value,
                                              std::vector<int>& distribution) const {
  std::lock_guard<std::mutex> lock(state->mtx);
  const hux_image* image = state->processedImage();
  if (state->hasSourceImage() && image != nullptr) GetHistogramBins(image, min_value, max_value, distribution);
}

void ImageHandling::GetHistogramValuesFromImage(double min_value, double max_value, int entries,
                                                std::vector<int>& distribution) const {
  std::lock_guard<std::mutex> lock(state->mtx);
  const hux_image* image = state->processedImage();
  if (state->hasSourceImage() && image != nullptr) GetHistogramValues(image, min_value, max_value, entries, distribution);
}

double ImageHandling::GetMedianFromImage() const {
  std::lock_guard<std::mutex> lock(state->mtx);
  const hux_image* image = state->processedImage();
  // Not a number marks a missing image, since any ordinary value could be a real median. It
  // compares unequal even to itself, so callers need std::isnan.
  if (!state->hasSourceImage() || image == nullptr) return std::numeric_limits<double>::quiet_NaN();
  return MedianPixelHuxImage(image);
}

void ImageHandling::GetCutValuesPercentageFromImage(double percentage, double* min_value, double* max_value) const {
  std::lock_guard<std::mutex> lock(state->mtx);
  const hux_image* image = state->processedImage();
  if (state->hasSourceImage() && image != nullptr) GetCutValuesPercentage(image, percentage, min_value, max_value);
}

double ImageHandling::GetImagePixelDistance(double startx, double starty, double endx, double endy, double* xoffset,
                                            double* yoffset) const {
  return PixelDistance(startx, starty, endx, endy, xoffset, yoffset);
}

double ImageHandling::GetPixelToDegreesScalingFactor() {
  // Keeps the slot locked while the property list is read; the processed image is not involved, so
  // the serialized section is not entered.
  std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
  return PixelToDegreesScalingFactor(state->image_buffer->get_PropertyList());
}

double ImageHandling::GetImagePixelDistanceDegrees(double startx, double starty, double endx, double endy,
                                                   double* xoffsetdeg, double* yoffsetdeg) {
  std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
  return PixelDistanceDegrees(state->image_buffer->get_PropertyList(), startx, starty, endx, endy, xoffsetdeg,
                              yoffsetdeg);
}

std::string ImageHandling::GetEquinox() {
  std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
  const hux_propertylist* list = state->image_buffer->get_PropertyList();
  // "0" stands for an equinox that is missing or zero. Otherwise the fraction is dropped: 2000.0
  // gives "J2000" and 2000.5 does too.
  if (list == nullptr || !hux_propertylist_has(list, "EQUINOX")) return "0";
  const double equinox = hux_propertylist_get_double(list, "EQUINOX");
  if (equinox == 0.0) return "0";
  return "J" + std::to_string(TruncSaturated<std::int64_t>(equinox));
}

// Derives the rotation in degrees from the CD matrix. The -1 set at the start is also a possible
// angle, so only the return value shows whether there was a matrix.
bool ImageHandling::get_ImageRotation(double* rotation_angle) const {
  *rotation_angle = -1.0;
  double xinc = 0.0;
  double yinc = 0.0;
  {
    // The lock lives in this inner block, so the slot is free again before the debug message is
    // written.
    std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
    const hux_wcs* wcs = state->hasSourceImage() ? state->image_buffer->get_Wcs() : nullptr;
    const hux_matrix* cd = wcs != nullptr ? hux_wcs_get_cd(wcs) : nullptr;
    if (cd == nullptr) return false;
    const double cd11 = hux_matrix_get(cd, 0, 0);
    const double cd12 = hux_matrix_get(cd, 0, 1);
    const double cd21 = hux_matrix_get(cd, 1, 0);
    const double cd22 = hux_matrix_get(cd, 1, 1);

    // Each column of the matrix gives its own estimate of the angle. They agree for a pure
    // rotation with equal signs of scale, and are averaged below to even out a small skew.
    double phi_a = std::atan2(cd21, cd11);
    double phi_b = std::atan2(-cd12, cd22);
    if (phi_a > phi_b) std::swap(phi_a, phi_b);
    // A mirrored axis puts the estimates half a turn apart, and their plain mean would be a
    // quarter turn off. With cd11 = -0.001, cd22 = 0.001 and zeros elsewhere they are 0 and pi
    // after the swap; raising the lower one gives pi for both.
    if (phi_b - phi_a > 1.5707963267948966) phi_a += 3.141592653589793;
    const double rotation = (phi_a + phi_b) * 0.5;
    const double c = std::cos(rotation);
    xinc = cd11 / c;
    yinc = cd22 / c;
    double angle = rotation * 57.29577951308232;
    // Negating both scales and turning by 180 degrees describes the same matrix, so the form with
    // a y scale that is not negative is chosen. In the example above, 180 degrees with scales
    // 0.001 and -0.001 becomes 0 degrees with -0.001 and 0.001.
    if (yinc < 0.0) {
      xinc = -xinc;
      yinc = -yinc;
      angle -= 180.0;
    }
    *rotation_angle = angle;
  }
  VyxLogger::writeToLogger(
      state->logger, VyxLogger::VYX_DEBUG,
      FormatText("get_ImageRotation: xinc: %f yinc: %f rotation: %f", xinc, yinc, *rotation_angle));
  return true;
}

hux_propertylist* ImageHandling::GetPropertyList() {
  std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
  return state->image_buffer->get_PropertyList();
}

// The lines are text copies made under the slot lock, so the caller can use them after the image
// has changed. Without a property list the result is empty.
std::vector<std::string> ImageHandling::GetFITSHeader() {
  std::vector<std::string> lines;
  std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
  const hux_propertylist* list = state->image_buffer->get_PropertyList();
  if (list == nullptr) return lines;
  const hux_size size = hux_propertylist_get_size(list);
  for (hux_size i = 0; i < size; ++i) {
    const hux_property* property = hux_propertylist_get(list, i);
    // A null property is skipped, so there may be fewer lines than the list size.
    if (property != nullptr) lines.push_back(headerLine(property));
  }
  return lines;
}

}  // namespace vyx
