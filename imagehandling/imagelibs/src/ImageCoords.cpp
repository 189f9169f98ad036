/*
 * Converts positions between the display canvas, the source image and world coordinates. The step
 * between canvas and image is plain arithmetic driven by the axis map that detail::AxesOf gives
 * for the two flips and the turn, while the step between image and world goes through a hux_wcs
 * object supplied by the caller. The methods that join canvas and world chain these two steps and
 * log the values in between. Size and flags are read afresh at each conversion, so they must match
 * the displayed image before a position is converted.
 */
#include "vyx/imageCoords.h"

#include <hux/hux_array.h>
#include <hux/hux_error.h>
#include <hux/hux_matrix.h>
#include <hux/hux_vector.h>
#include <hux/hux_wcs.h>

#include <locale>
#include <sstream>

#include "Orientation.h"
#include "vyx/HuxHandles.h"
#include "vyx/VyxLogger.h"

namespace vyx {

namespace {

// "<a>, <b>" in fixed notation with six decimals, whatever the process locale.
std::string pairText(double a, double b) {
  std::ostringstream text;
  // Has to come before the numbers are inserted: a locale with a decimal comma would make the pair
  // unreadable, as a comma also separates the two values.
  text.imbue(std::locale::classic());
  text.setf(std::ios::fixed);
  text.precision(6);
  text << a << ", " << b;
  return text.str();
}

// One conversion of the pair (first, second) through the world-coordinate object. A description
// of more than two axes gets the other axes at their reference pixel (pixel to world) or reference
// value (world to pixel). Outputs are 0 unless the library reports success.
bool convertThroughWcs(const hux_wcs* wcs, double first, double second, hux_wcs_trans_mode mode, double* out_first,
                       double* out_second) {
  *out_first = 0.0;
  *out_second = 0.0;
  if (wcs == nullptr) return false;
  const int axes = hux_wcs_get_image_naxis(wcs);
  if (axes < 2) return false;
  // One row per position and one column per axis; the handle frees the matrix on every return
  // below.
  const HuxMatrixPtr from(hux_matrix_new(1, axes));
  if (from == nullptr) return false;
  hux_matrix_set(from.get(), 0, 0, first);
  hux_matrix_set(from.get(), 0, 1, second);
  // Needed only from the third axis on. For a cube, pixel (10, 20) is converted as (10, 20, third
  // reference pixel).
  const hux_vector* reference = mode == HUX_WCS_PHYS2WORLD ? hux_wcs_get_crpix(wcs) : hux_wcs_get_crval(wcs);
  for (int axis = 2; axis < axes; ++axis) hux_matrix_set(from.get(), 0, axis, hux_vector_get(reference, axis));

  // Both start as null and go into handles directly after the call, so that whatever the library
  // allocated is freed on success and on failure alike.
  hux_matrix* to = nullptr;
  hux_array* status = nullptr;
  hux_error_reset();
  const hux_error_code code = hux_wcs_convert(wcs, from.get(), &to, &status, mode);
  const HuxMatrixPtr converted_pair(to);
  const HuxArrayPtr converted_status(status);
  const bool converted = code == HUX_ERROR_NONE && to != nullptr;
  if (converted) {
    *out_first = hux_matrix_get(to, 0, 0);
    *out_second = hux_matrix_get(to, 0, 1);
  }
  return converted;
}

const char* const NO_WCS_TEXT = "ImageCoords: WCS object is null, cannot convert coordinates!";

}  // namespace

// The logger stays null until set_logger is called, and is passed to writeToLogger as it is.
ImageCoords::ImageCoords(int in_image_width, int in_image_height, bool in_rotate_flag, bool in_flip_x_flag,
                         bool in_flip_y_flag)
    : logger(nullptr),
      image_width(in_image_width),
      image_height(in_image_height),
      rotate_flag(in_rotate_flag),
      flip_x_flag(in_flip_x_flag),
      flip_y_flag(in_flip_y_flag) {}

ImageCoords::~ImageCoords() = default;

// Held as a plain pointer and not deleted here, so the logger must outlive this object or be
// replaced first.
void ImageCoords::set_logger(VyxLogger* in_logger) { logger = in_logger; }

void ImageCoords::set_RotateFlag(bool rot_flag) { rotate_flag = rot_flag; }
bool ImageCoords::get_RotateFlag() const { return rotate_flag; }
void ImageCoords::set_FlipXFlag(bool flip_flag) { flip_x_flag = flip_flag; }
bool ImageCoords::get_FlipXFlag() const { return flip_x_flag; }
void ImageCoords::set_FlipYFlag(bool flip_flag) { flip_y_flag = flip_flag; }
bool ImageCoords::get_FlipYFlag() const { return flip_y_flag; }
void ImageCoords::set_ImageWidth(int in_image_width) { image_width = in_image_width; }
int ImageCoords::get_ImageWidth() const { return image_width; }
void ImageCoords::set_ImageHeight(int in_image_height) { image_height = in_image_height; }
int ImageCoords::get_ImageHeight() const { return image_height; }

// Sum of a pixel number and its mirrored number when counting starts at 1: for a width of 100 it
// is 101, so pixel 1 maps to 100 and back. The sum is formed in 64 bits because the largest int
// plus 1 would overflow.
double ImageCoords::mirrorWidth() const { return static_cast<double>(static_cast<long long>(image_width) + 1); }
double ImageCoords::mirrorHeight() const { return static_cast<double>(static_cast<long long>(image_height) + 1); }

// Canvas x follows the processed image's x axis; canvas y runs down it (the first row at the bottom).
// So a canvas axis runs backwards along its source axis when the processed axis is mirrored (x) or
// is not (y); backwards it is n + 1 - v, along it v - 1.
void ImageCoords::ConvertCanvasToImage(double x_canvas, double y_canvas, double* x_image, double* y_image) const {
  const detail::AxisMap& axes = detail::AxesOf({flip_x_flag, flip_y_flag, rotate_flag});
  // The mirror length is that of the source axis, not of the canvas axis: after a turn canvas x
  // can run along image y, and the width would then give wrong positions in an image that is not
  // square.
  const auto toImage = [this](const detail::AxisSource& axis, bool backwards, double canvas) {
    const double mirror = axis.from_y ? mirrorHeight() : mirrorWidth();
    return backwards ? mirror - canvas : canvas + 1;
  };
  // Each value belongs to the source axis its canvas axis follows, so the two are exchanged on
  // output when canvas x follows image y. With 100 x 50 pixels and a map without exchange or
  // mirroring, canvas (9, 1) gives image (9 + 1, 51 - 1) = (10, 50).
  const double along_x = toImage(axes.x, axes.x.mirrored, x_canvas);
  const double along_y = toImage(axes.y, !axes.y.mirrored, y_canvas);
  *x_image = axes.x.from_y ? along_y : along_x;
  *y_image = axes.x.from_y ? along_x : along_y;
}

// Exact inverse of ConvertCanvasToImage as long as size and flags are unchanged: image (10, 50)
// from the example there gives canvas (10 - 1, 51 - 50) = (9, 1). A change to one method needs the
// matching change in the other.
void ImageCoords::ConvertImageToCanvas(double x_image, double y_image, double* x_canvas, double* y_canvas) const {
  const detail::AxisMap& axes = detail::AxesOf({flip_x_flag, flip_y_flag, rotate_flag});
  const auto toCanvas = [this, x_image, y_image](const detail::AxisSource& axis, bool backwards) {
    const double image = axis.from_y ? y_image : x_image;
    const double mirror = axis.from_y ? mirrorHeight() : mirrorWidth();
    return backwards ? mirror - image : image - 1;
  };
  *x_canvas = toCanvas(axes.x, axes.x.mirrored);
  *y_canvas = toCanvas(axes.y, !axes.y.mirrored);
}

// A failure leaves alpha and delta at 0, which is also a real sky position, so callers have to
// test the return value.
bool ImageCoords::WorldCoordinatesDegreesFromImage(const hux_wcs* wcs, double x_image, double y_image, double* alpha,
                                                   double* delta) const {
  return convertThroughWcs(wcs, x_image, y_image, HUX_WCS_PHYS2WORLD, alpha, delta);
}

bool ImageCoords::ImageCoordinatesFromWorldCoordinatesDegrees(const hux_wcs* wcs, double alpha, double delta,
                                                              double* x_image, double* y_image) const {
  return convertThroughWcs(wcs, alpha, delta, HUX_WCS_WORLD2PHYS, x_image, y_image);
}

bool ImageCoords::WorldCoordinatesDegreesFromCanvas(const hux_wcs* wcs, double x_canvas, double y_canvas, double* alpha,
                                                    double* delta) {
  // This return leaves alpha and delta as the caller set them, whereas a conversion that fails
  // further down sets them to 0.
  if (wcs == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, NO_WCS_TEXT);
    return false;
  }
  double x_image = 0.0;
  double y_image = 0.0;
  ConvertCanvasToImage(x_canvas, y_canvas, &x_image, &y_image);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "Convert physical coordinates: " + pairText(x_image, y_image));
  const bool converted = WorldCoordinatesDegreesFromImage(wcs, x_image, y_image, alpha, delta);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                           "to world coordinates (fk5, degrees): " + pairText(*alpha, *delta));
  return converted;
}

bool ImageCoords::CanvasCoordinatesFromWorldCoordinatesDegrees(const hux_wcs* wcs, double alpha, double delta,
                                                               double* x_canvas, double* y_canvas) {
  if (wcs == nullptr) {
    VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, NO_WCS_TEXT);
    return false;
  }
  double x_image = 0.0;
  double y_image = 0.0;
  // After a failure the image position is (0, 0) and is still carried on to the canvas, for
  // example to x = -1 on an axis that is not mirrored. Only the return value tells this from a
  // real result.
  const bool converted = ImageCoordinatesFromWorldCoordinatesDegrees(wcs, alpha, delta, &x_image, &y_image);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                           "Convert world coordinates (fk5, degrees): " + pairText(alpha, delta));
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG, "to physical coordinates: " + pairText(x_image, y_image));
  ConvertImageToCanvas(x_image, y_image, x_canvas, y_canvas);
  VyxLogger::writeToLogger(logger, VyxLogger::VYX_DEBUG,
                           "and to canvas coordinates: " + pairText(*x_canvas, *y_canvas));
  return converted;
}

const hux_matrix* ImageCoords::WorldCoordinatesCdMatrix(const hux_wcs* wcs) const {
  return wcs == nullptr ? nullptr : hux_wcs_get_cd(wcs);
}

}  // namespace vyx
