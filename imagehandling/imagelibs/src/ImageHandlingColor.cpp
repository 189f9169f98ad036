// ImageHandling: colour maps, scaling tables, configuration and information maps, coordinates and
// the pixel value under a position.
#include <hux/hux.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "ImageHandlingPrivate.h"
#include "Orientation.h"
#include "vyx/ImageBuffer.h"
#include "vyx/SaturatingConversion.h"
#include "vyx/imageCoords.h"

namespace vyx {

namespace {

// The name under which image_color is asked for the fallback map; it is also reported as the name
// of the active map.
const char* const GRAY_SCALE = "default_grayscale";

// Compares bytes, not values, so a NaN level matches itself and its table is not rebuilt at every
// call. In return 0.0 and -0.0 count as different, which costs one extra build.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; }

}  // namespace

// ---- colour maps ----

bool ImageHandling::State::fallBackToGrayScale() {
  actual_color_map = image_color->get_ColorMap(GRAY_SCALE);
  // Without the gray map there is nothing left to fall back to, and the callers pass this false on
  // as their own result.
  if (actual_color_map == nullptr) return false;
  logText(VyxLogger::VYX_INFO, std::string("Successfully loaded default gray scale color map: ") + GRAY_SCALE);
  actual_color_map_name = GRAY_SCALE;
  actual_color_map_argb = image_color->get_ColorMapARGB(GRAY_SCALE);
  return true;
}

// True means that some map is active, not that it is the requested one: after an unknown name the
// gray scale is used and the result is still true. get_ActualColorMapName tells which map it is.
bool ImageHandling::State::activateColorMap(const std::string& color_map_name) {
  actual_color_map = image_color->get_ColorMap(color_map_name);
  if (actual_color_map != nullptr) {
    logText(VyxLogger::VYX_INFO, "Successfully loaded color map: " + color_map_name);
    actual_color_map_name = color_map_name;
    // The plain and the ARGB form are fetched under the same name, so both describe the same
    // colours.
    actual_color_map_argb = image_color->get_ColorMapARGB(color_map_name);
    return true;
  }
  logText(VyxLogger::VYX_ERROR, "Could not load color map: " + color_map_name);
  return fallBackToGrayScale();
}

bool ImageHandling::LoadColorMaps(std::string color_map_folder, std::string color_map_name) {
  return state->serialized([&] {
    state->image_color->LoadColorMaps(color_map_folder);
    // The list is refreshed before the activation. LoadActualColorMap relies on it and looks up no
    // requested name while it is empty.
    state->color_maps = state->image_color->get_ColorMapsList();
    for (const std::string& name : state->color_maps) state->logText(VyxLogger::VYX_DEBUG, "Found color map: " + name);
    return state->activateColorMap(color_map_name);
  });
}

bool ImageHandling::LoadActualColorMap(std::string color_map_name) {
  return state->serialized([&] {
    if (state->color_maps.empty()) {
      state->logText(VyxLogger::VYX_ERROR, "No color maps loaded");
      // An error is logged, yet the result is true if the gray scale map can be found.
      return state->fallBackToGrayScale();
    }
    return state->activateColorMap(color_map_name);
  });
}

std::list<std::string> ImageHandling::get_ColorMaps() {
  return state->serialized([&] { return state->color_maps; });
}

// The lock covers reading the pointer only, not the use of the map by the caller afterwards.
colorMap_t* ImageHandling::get_ActualColorMap() {
  return state->serialized([&] { return state->actual_color_map; });
}

colorMapARGB_t* ImageHandling::get_ActualColorMapARGB() {
  return state->serialized([&] { return state->actual_color_map_argb; });
}

std::string ImageHandling::get_ActualColorMapName() {
  return state->serialized([&] { return state->actual_color_map_name; });
}

// ---- colour scaling ----

void ImageHandling::set_ColorScalingType(ColorScalingType scaling_type) {
  // No table is built here; get_ScalingLut picks the matching one at its next call.
  state->serialized([&] { state->color_scaling_type = scaling_type; });
}

void ImageHandling::set_ColorScalingTypeLinear() { set_ColorScalingType(LINEAR_SCALE); }
void ImageHandling::set_ColorScalingTypeLogarithmic() { set_ColorScalingType(LOG_SCALE); }
void ImageHandling::set_ColorScalingTypeSquareRoot() { set_ColorScalingType(SQRT_SCALE); }

ImageHandling::ColorScalingType ImageHandling::get_ColorScalingType() {
  return state->serialized([&] { return state->color_scaling_type; });
}

std::string ImageHandling::get_ColorScalingTypeStr() {
  // Goes through the getter, so the type is read under the lock and the text is chosen outside it.
  switch (get_ColorScalingType()) {
    case LINEAR_SCALE:
      return "LINEAR";
    case LOG_SCALE:
      return "LOGARITHMIC";
    case SQRT_SCALE:
      return "SQUARE ROOT";
  }
  return "unknown";
}

// Keeps one remembered table for each kind and builds it only on demand. Changed cut levels need
// no notice to this function, because each call compares them with those of the last build.
scalingLut_t* ImageHandling::State::scalingLut(ColorScalingType kind) {
  LutLevels& levels = lut_levels[kind];
  // Values of a floating-point image lie between whole numbers: its cut range takes the whole table,
  // so that a small range still gets every colour of the map.
  const hux_image* image = processedImage();
  // Without a processed image the type is invalid, which counts as not floating-point.
  const hux_type type = image != nullptr ? hux_image_get_type(image) : HUX_TYPE_INVALID;
  const bool whole_table = type == HUX_TYPE_FLOAT || type == HUX_TYPE_DOUBLE;
  // All three conditions have to match. Going from an integer to a float image with the same
  // levels, say 0 and 100, still rebuilds, since whole_table changes from false to true.
  if (levels.built && sameBits(levels.min, cut_level_min) && sameBits(levels.max, cut_level_max) &&
      levels.whole_table == whole_table) {
    return levels.table;
  }
  switch (kind) {
    case LOG_SCALE:
      levels.table = image_color->get_LogarithmicScalingLut(cut_level_min, cut_level_max, whole_table);
      break;
    case SQRT_SCALE:
      levels.table = image_color->get_SqrtScalingLut(cut_level_min, cut_level_max, whole_table);
      break;
    // LINEAR_SCALE comes here, as would any value outside the enumeration.
    default:
      levels.table = image_color->get_LinearScalingLut(cut_level_min, cut_level_max, whole_table);
      break;
  }
  // The levels of the build are noted per kind, so asking for the LOG_SCALE table does not renew
  // the SQRT_SCALE one; that follows when it is next requested.
  levels.built = true;
  levels.min = cut_level_min;
  levels.max = cut_level_max;
  levels.whole_table = whole_table;
  return levels.table;
}

scalingLut_t* ImageHandling::get_LinearScalingLut() {
  return state->serialized([&] { return state->scalingLut(LINEAR_SCALE); });
}

scalingLut_t* ImageHandling::get_LogarithmicScalingLut() {
  return state->serialized([&] { return state->scalingLut(LOG_SCALE); });
}

scalingLut_t* ImageHandling::get_SqrtScalingLut() {
  return state->serialized([&] { return state->scalingLut(SQRT_SCALE); });
}

scalingLut_t* ImageHandling::get_ScalingLut() {
  return state->serialized([&] {
    switch (state->color_scaling_type) {
      case LOG_SCALE:
        return state->scalingLut(LOG_SCALE);
      case SQRT_SCALE:
        return state->scalingLut(SQRT_SCALE);
      default:
        return state->scalingLut(LINEAR_SCALE);
    }
  });
}

// ---- configuration and information maps ----

bool ImageHandling::LoadConfigurationMaps(std::string configuration_map_source) {
  // The calls for configuration and information maps go straight to the image buffer. They change
  // no field of State and so run outside serialized.
  return state->image_buffer->LoadConfigurationMaps(configuration_map_source);
}

bool ImageHandling::LoadActualConfigurationMap(std::string configuration_map_name) {
  return state->image_buffer->LoadActualConfigurationMap(configuration_map_name);
}

bool ImageHandling::LoadInformationMaps(std::string information_map_source) {
  return state->image_buffer->LoadInformationMaps(information_map_source);
}

bool ImageHandling::get_ConfigurationMap_Value(double x, double y, double* value) {
  return state->image_buffer->get_ConfigurationMap_Value(x, y, value);
}

std::list<std::string> ImageHandling::get_TextInformation(double x, double y) {
  return state->image_buffer->get_TextInformation(x, y);
}

// ---- coordinates ----

void ImageHandling::ConvertCanvasToImage(double x_canvas, double y_canvas, double* x_image, double* y_image) {
  // Depends on the image size that DataAvailable passed to image_coords.
  state->serialized([&] { state->image_coords->ConvertCanvasToImage(x_canvas, y_canvas, x_image, y_image); });
}

void ImageHandling::ConvertImageToCanvas(double x_image, double y_image, double* x_canvas, double* y_canvas) {
  state->serialized([&] { state->image_coords->ConvertImageToCanvas(x_image, y_image, x_canvas, y_canvas); });
}

// Null when there is no source image; the conversions then receive a null hux_wcs.
const hux_wcs* ImageHandling::State::sourceWcs() { return hasSourceImage() ? image_buffer->get_Wcs() : nullptr; }

// Runs a conversion while the image cannot be exchanged. The pointer given to convert is meant for
// the duration of the call and should not be kept.
bool ImageHandling::State::withWorldCoordinates(const std::function<bool(const hux_wcs*)>& convert) {
  return serialized([&] {
    // The order is serialized first, then the slot lock, as in DataAvailable and ApplyBias. Taking
    // them the other way round somewhere could block two threads for good. The convert function
    // must not lock the slot again.
    std::unique_lock<std::mutex> slot = image_buffer->LockCurrentSlot();
    return convert(sourceWcs());
  });
}

// This and the three conversions below differ only in the image_coords method called; its result
// is returned unchanged.
bool ImageHandling::WorldCoordinatesDegreesFromImage(double x_image, double y_image, double* alpha, double* delta) {
  return state->withWorldCoordinates([&](const hux_wcs* wcs) {
    return state->image_coords->WorldCoordinatesDegreesFromImage(wcs, x_image, y_image, alpha, delta);
  });
}

bool ImageHandling::ImageCoordinatesFromWorldCoordinatesDegrees(double alpha, double delta, double* x_image,
                                                                double* y_image) {
  return state->withWorldCoordinates([&](const hux_wcs* wcs) {
    return state->image_coords->ImageCoordinatesFromWorldCoordinatesDegrees(wcs, alpha, delta, x_image, y_image);
  });
}

bool ImageHandling::WorldCoordinatesDegreesFromCanvas(double x_canvas, double y_canvas, double* alpha, double* delta) {
  return state->withWorldCoordinates([&](const hux_wcs* wcs) {
    return state->image_coords->WorldCoordinatesDegreesFromCanvas(wcs, x_canvas, y_canvas, alpha, delta);
  });
}

bool ImageHandling::CanvasCoordinatesFromWorldCoordinatesDegrees(double alpha, double delta, double* x_canvas,
                                                                 double* y_canvas) {
  return state->withWorldCoordinates([&](const hux_wcs* wcs) {
    return state->image_coords->CanvasCoordinatesFromWorldCoordinatesDegrees(wcs, alpha, delta, x_canvas, y_canvas);
  });
}

// Turns a pixel position of the source image, counted from 1, into the matching one of the
// processed image. It uses the size and orientation noted when that picture was made, not the
// present flip and turn flags, which may have changed since.
void ImageHandling::State::processedPosition(int64_t x, int64_t y, int64_t* px, int64_t* py) const {
  const int64_t width = source_width;
  const int64_t height = source_height;
  // Positions off the image stay off it; held near it so that the arithmetic cannot overflow.
  x = std::min(std::max<int64_t>(x, 0), width + 1);
  // The limits 0 and size + 1 lie just outside the image and mirror into each other. With a width
  // of 100, x = -5 becomes 0 and mirrored 101, and x = 500 becomes 101 and mirrored 0: both stay
  // off the image.
  y = std::min(std::max<int64_t>(y, 0), height + 1);
  const detail::AxisMap& axes = detail::AxesOf(shown_orientation);
  const auto along = [&](const detail::AxisSource& axis) {
    const int64_t value = axis.from_y ? y : x;
    // The size must come from the same source axis as the value. In a 100 x 50 image turned so
    // that the new x comes from y, y = 1 mirrored gives 50, not 100.
    const int64_t size = axis.from_y ? height : width;
    // With a size of 100, pixel 1 becomes 100 and pixel 100 becomes 1.
    return axis.mirrored ? size + 1 - value : value;
  };
  *px = along(axes.x);
  *py = along(axes.y);
}

// Reads from the processed image, so a subtracted bias is already taken off the value. Zero is
// returned without an image or off the image, so a caller cannot tell these from a pixel that
// holds zero.
double ImageHandling::State::pixelAtImagePosition(double x_image, double y_image) {
  const hux_image* image = processedImage();
  if (image == nullptr) return 0.0;
  int64_t px = 0;
  int64_t py = 0;
  // Fractions are cut off, so each position from 1.0 up to but not including 2.0 belongs to pixel
  // 1.
  processedPosition(TruncSaturated<std::int64_t>(x_image), TruncSaturated<std::int64_t>(y_image), &px, &py);
  // The library reads -1 for a position off the image, 1 for a pixel without a value.
  int rejected = 0;
  const double value = hux_image_get(image, px, py, &rejected);
  if (rejected < 0) return 0.0;
  // NaN marks a pixel that exists but has no value, which keeps it apart from the 0.0 for
  // positions off the image.
  return rejected != 0 ? std::numeric_limits<double>::quiet_NaN() : value;
}

double ImageHandling::ImagePixelFromImage(double x_image, double y_image) {
  return state->serialized([&] { return state->pixelAtImagePosition(x_image, y_image); });
}

// Conversion and reading share one serialized call, so both refer to the same image. x_image and
// y_image are filled first and then read back, so they must not be null.
double ImageHandling::ImagePixelFromCanvas(double x_canvas, double y_canvas, double* x_image, double* y_image) {
  return state->serialized([&] {
    state->image_coords->ConvertCanvasToImage(x_canvas, y_canvas, x_image, y_image);
    return state->pixelAtImagePosition(*x_image, *y_image);
  });
}

}  // namespace vyx
