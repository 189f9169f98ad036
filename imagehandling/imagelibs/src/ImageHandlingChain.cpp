// ImageHandling: the processing chain run for every new buffer image, and the cut levels.
#include <hux/hux.h>

#include <memory>
#include <new>

#include "ImageHandlingPrivate.h"
#include "ProcessedImage.h"
#include "TextFormat.h"
#include "vyx/BiasBuffer.h"
#include "vyx/CaughtException.h"
#include "vyx/HuxHandles.h"
#include "vyx/ImageBuffer.h"
#include "vyx/SaturatingConversion.h"
#include "vyx/imageCoords.h"
#include "vyx/imageHelpers.h"

namespace vyx {

using detail::Fixed;

namespace {

// True for the marker -1.0 of values not determined (anything that truncates to -1).
bool notDetermined(double value) { return value > -2.0 && value <= -1.0; }

// Two cut levels that can make a scale; a level that is not a number counts as different.
bool levelsDiffer(double min, double max) { return min != max; }

}  // namespace

// Takes over pointers, sizes and segment flags of the new image, then runs the chain. The slot
// lock is held throughout, so the pointers stay matched to the sizes read with them.
void ImageHandling::DataAvailable() {
  state->serialized([&] {
    state->logText(VyxLogger::VYX_INFO, "ImageHandling: Received data available signal");
    state->last_timestamp = state->image_buffer->LastTimestampFromBuffer();
    std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
    state->internal_image = state->image_buffer->get_Image();
    state->internal_binary_table = state->image_buffer->get_BinaryTable();
    if (state->internal_binary_table != nullptr) {
      // A binary table counts as one pixel, so the size check below passes only if the internal
      // image is 1 x 1 too.
      state->image_width = 1;
      state->image_height = 1;
    } else {
      state->image_width = state->image_buffer->get_ImageWidth();
      state->image_height = state->image_buffer->get_ImageHeight();
    }

    const hux_size size_x = hux_image_get_size_x(state->internal_image);
    const hux_size size_y = hux_image_get_size_y(state->internal_image);
    // On a mismatch the chain is not run and no signal is sent, so the picture, the coordinate
    // sizes and the segment flags stay those of the image before.
    if (size_x < 1 || size_y < 1 || state->image_width <= 0 || state->image_height <= 0 ||
        size_x != state->image_width || size_y != state->image_height) {
      state->logText(VyxLogger::VYX_WARN, "Image inconsistency! Size of internal HUX image: " + std::to_string(size_x) +
                                              " x " + std::to_string(size_y) +
                                              "derived size: " + std::to_string(state->image_width) + " x " +
                                              std::to_string(state->image_height));
      return;
    }
    state->logText(VyxLogger::VYX_DEBUG,
                   "ImageHandling::DataAvailable: Size of internal HUX image: " + std::to_string(state->image_width) +
                       " x " + std::to_string(state->image_height));
    state->number_planes = state->image_buffer->get_NumberPlanes();
    state->number_axis = state->image_buffer->get_NumberAxis();
    state->last_segment = state->image_buffer->get_LastSegment();
    state->first_segment_received = state->image_buffer->get_FirstSegmentReceived();
    // The coordinate conversion has to know the new size before listeners are told about the
    // image.
    state->image_coords->set_ImageWidth(state->image_width);
    state->image_coords->set_ImageHeight(state->image_height);
    state->logText(VyxLogger::VYX_INFO, "Process image now");
    state->process_image();
    // Sent even if process_image returned false: the signal says that an image is in the buffer,
    // not that its processing succeeded.
    state->emitLater(&state->image_available_in_buffer);
  });
}

bool ImageHandling::ReprocessImage() {
  return state->serialized([&] {
    // process_image expects its caller to hold this lock. Taking it inside process_image as well
    // would lock the same std::mutex twice in one thread.
    std::unique_lock<std::mutex> slot = state->image_buffer->LockCurrentSlot();
    return state->process_image();
  });
}

// Takes the slot lock itself, so a caller must not hold it already.
void ImageHandling::State::reprocessIfImage() {
  if (!hasSourceImage()) return;
  std::unique_lock<std::mutex> slot = image_buffer->LockCurrentSlot();
  process_image();
}

// Returns true when there is nothing to process, and false when memory could not be prepared, the
// fill failed or the pixel statistics failed. The caller holds the slot lock.
bool ImageHandling::State::process_image() {
  const hux_image* source = sourceImage();
  const hux_type type = hux_image_get_type(source);
  const hux_size width = hux_image_get_size_x(source);
  const hux_size height = hux_image_get_size_y(source);
  // The processed image is compared with the size before the turn, so a turned image of another
  // shape is not made anew at every image.
  if (shown_valid && (source == nullptr || type != source_type || width != source_width || height != source_height)) {
    logText(VyxLogger::VYX_INFO, "Size or type of internal image has changed. Delete temporary image now.");
    releaseProcessedImage();
    // Back to the marker -1.0, which makes determine_cut_levels_and_min_max measure the extremes
    // again for the new kind of image.
    image_pixel_min = -1.0;
    image_pixel_max = -1.0;
  }
  if (!shown_valid) {
    logText(VyxLogger::VYX_DEBUG, "Temporary image is null. Create it now with size: " + std::to_string(image_width) +
                                      " x " + std::to_string(image_height));
    if (source == nullptr || width < 1 || height < 1) return true;
  }
  // Two images take turns: with shown at 0 the work goes into processed[1], and the other way
  // round. The picture on display is untouched until the new one is complete.
  detail::ProcessedImage& target = *processed[1 - shown];
  bool made = false;
  try {
    made = target.prepare(type, width, height, rotate_flag);
  } catch (const std::exception& exception) {
    // prepare can throw, for instance when memory runs out. The exception ends here, and shown has
    // not moved yet.
    LogCaughtException(logger, VyxLogger::VYX_ERROR, exception, "ImageHandling: process_image()");
    return false;
  }
  logText(VyxLogger::VYX_DEBUG, "Copy internal image to temporary image");
  return process_temp_image(source, made);
}

// The argument made tells whether prepare created the target in this run, which decides its fate
// if the fill fails.
bool ImageHandling::State::process_temp_image(const hux_image* source, bool made) {
  logText(VyxLogger::VYX_DEBUG, "Now process temporary image");
  const hux_image* bias = apply_bias_image(source);
  // Cleared right after apply_bias_image has read it, so the one-time request is used up even if
  // the fill below fails.
  apply_bias = false;

  // Copy, bias, flip x, flip y and turn in one pass into the image not on display.
  const int next = 1 - shown;
  detail::ProcessedImage& target = *processed[next];
  const detail::Orientation orientation{flip_x_flag, flip_y_flag, rotate_flag};
  if (!target.fill(source, bias, orientation)) {
    logText(VyxLogger::VYX_ERROR,
            std::string("Copy internal image to temporary image failed: ") + hux_error_get_message());
    // A target made for this run holds no usable picture and is given back; one from an earlier
    // run is kept for reuse.
    if (made) target.release();
    return false;
  }
  // The switch comes only after a successful fill. The fields below describe the picture now shown
  // and must change together with it, as processedPosition uses them to find its pixels.
  shown = next;
  shown_valid = true;
  bias_subtracted = bias != nullptr ? current_bias_selected : -1;
  source_type = hux_image_get_type(source);
  source_width = hux_image_get_size_x(source);
  source_height = hux_image_get_size_y(source);
  shown_orientation = orientation;
  internal_image_buffer = hux_image_get_data(target.image());

  // Measured on the processed image, so the levels and extremes apply to the values after bias
  // subtraction.
  const bool determined = determine_cut_levels_and_min_max(target.image());
  // Sent after each run that ends well, even if the levels were already fixed and did not change.
  if (determined) emitLater(&cut_level_changed);
  logText(VyxLogger::VYX_DEBUG, "Processed temporary image");
  return determined;
}

// Chooses the bias but does not subtract it: the result goes to the fill in process_temp_image,
// and null means a plain copy. The picture is still made when the bias does not fit.
const hux_image* ImageHandling::State::apply_bias_image(const hux_image* source) {
  logText(VyxLogger::VYX_DEBUG, "Current selected BIAS slot: " + std::to_string(current_bias_selected) +
                                    " Bias enabled: " + std::to_string(bias_enabled ? 1 : 0) +
                                    " Apply bias: " + std::to_string(apply_bias ? 1 : 0));
  bias_failure.clear();
  // Slot -1 means no selection. Otherwise one of the two switches is enough: the lasting
  // bias_enabled or the one-time apply_bias.
  if (current_bias_selected == -1 || (!bias_enabled && !apply_bias)) return nullptr;
  // Checked again at each run, because an image of another size may have arrived since ApplyBias
  // accepted the slot.
  bias_failure = biasRefusal(current_bias_selected, source);
  const hux_image* bias = bias_buffer->get_Image(current_bias_selected);
  if (bias == nullptr) {
    logText(VyxLogger::VYX_INFO, "Bias image is NULL");
    return nullptr;
  }
  if (!bias_failure.empty()) {
    logText(VyxLogger::VYX_WARN, "Current image and bias image differ in dimensions: " + bias_failure);
    return nullptr;
  }
  logText(VyxLogger::VYX_INFO, "Subtract Bias image from image");
  return bias;
}

// An empty text means that the slot can be used. Only the sizes are compared, not the pixel types.
// Slots count from 0 in the code but from 1 in the text, so an empty slot 0 gives "bias slot 1 is
// empty".
std::string ImageHandling::State::biasRefusal(int slot, const hux_image* source) const {
  const hux_image* bias = bias_buffer->get_Image(slot);
  if (bias == nullptr) return "bias slot " + std::to_string(slot + 1) + " is empty";
  // Without an image there is no size to compare, so a filled slot is accepted now and
  // apply_bias_image checks it when an image comes.
  if (source == nullptr) return std::string();
  const hux_size width = hux_image_get_size_x(bias);
  const hux_size height = hux_image_get_size_y(bias);
  if (width == hux_image_get_size_x(source) && height == hux_image_get_size_y(source)) return std::string();
  return "bias slot " + std::to_string(slot + 1) + " holds " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, the image " + std::to_string(hux_image_get_size_x(source)) + " x " +
         std::to_string(hux_image_get_size_y(source));
}

// First fills in missing pixel extremes, then sets the cut levels if they are still open. The
// result is false only when a pixel statistic failed, not when the levels came out equal.
bool ImageHandling::State::determine_cut_levels_and_min_max(const hux_image* image) {
  bool success = true;
  bool extremes_computed = false;
  // Both values must carry the marker. It covers everything above -2.0 up to -1.0, so an image
  // with true extremes -1.5 and -1.0 is simply measured again at the next run.
  if (notDetermined(image_pixel_min) && notDetermined(image_pixel_max)) {
    success = MinMaxPixelsHuxImage(image, &image_pixel_min, &image_pixel_max);
    logText(VyxLogger::VYX_DEBUG,
            "Determined image min/max values! Min: " + Fixed(image_pixel_min) + " Max: " + Fixed(image_pixel_max));
    extremes_computed = true;
  }
  // The levels of a source are determined once, at its first complete image.
  if (cut_levels_determined || !first_segment_received || !last_segment) return success;

  if (cut_level_type == AUTO) {
    logText(VyxLogger::VYX_DEBUG, "Determine cut levels (AUTO)");
    if (success) success = MedianMinMaxPixelsHuxImage(image, &cut_level_min, &cut_level_max, median_filter_size);
    logText(VyxLogger::VYX_DEBUG,
            "Determined cut levels (AUTO)! Min: " + Fixed(cut_level_min) + " Max: " + Fixed(cut_level_max));
    // If the median filter gives, say, 7 and 7, no scale can be built, so control falls through to
    // the plain minimum and maximum below.
    if (levelsDiffer(cut_level_min, cut_level_max)) {
      cut_levels_determined = true;
      return success;
    }
    logText(VyxLogger::VYX_WARN, "Auto cut values are zero! Min/Max cut values will be applied instead.");
    cut_levels_determined = false;
  } else if (cut_level_type == USERDEFINED) {
    // Levels set by the user are not replaced by measured ones.
    return success;
  }

  // Skips a second scan of all pixels when the extremes were measured a few lines above.
  if (!extremes_computed) {
    logText(VyxLogger::VYX_DEBUG, "Determine cut levels (MINMAX)");
    if (success) success = MinMaxPixelsHuxImage(image, &image_pixel_min, &image_pixel_max);
  }
  // An image without a finite pixel is not treated as an error: it gets the levels 0 and 1, and
  // they stay undetermined.
  if (!success && levelsWithoutFinitePixel(image)) return true;
  cut_level_min = image_pixel_min;
  cut_level_max = image_pixel_max;
  logText(VyxLogger::VYX_DEBUG,
          "Determined cut levels (MINMAX)! Min: " + Fixed(cut_level_min) + " Max: " + Fixed(cut_level_max));
  if (levelsDiffer(cut_level_min, cut_level_max)) {
    cut_levels_determined = true;
  } else {
    logText(VyxLogger::VYX_WARN, "Min/Max cut values are zero!");
    // A flat image gives equal levels; leaving them open lets the next complete image try again.
    cut_levels_determined = false;
  }
  return success;
}

// ---- cut levels ----

void ImageHandling::set_CutLevelType(CutLevelType in_cut_level_type) {
  state->serialized([&] {
    state->cut_level_type = in_cut_level_type;
    state->cut_levels_determined = false;
  });
}

ImageHandling::CutLevelType ImageHandling::get_CutLevelType() {
  return state->serialized([&] { return state->cut_level_type; });
}

std::string ImageHandling::get_CutLevelTypeStr() {
  switch (get_CutLevelType()) {
    case AUTO:
      return "AUTO";
    case MINMAX:
      return "MINMAX";
    case USERDEFINED:
      return "USERDEFINED";
  }
  return "unknown";
}

// Writes straight into the cut levels and leaves image_pixel_min and image_pixel_max alone, since
// the image may be just a window of the picture. Any type but MINMAX uses the median filter.
bool ImageHandling::State::cutLevelsOfImage(CutLevelType type, const hux_image* image) {
  const bool found = type == MINMAX
                         ? MinMaxPixelsHuxImage(image, &cut_level_min, &cut_level_max)
                         : MedianMinMaxPixelsHuxImage(image, &cut_level_min, &cut_level_max, median_filter_size);
  return found || levelsWithoutFinitePixel(image);
}

bool ImageHandling::State::levelsWithoutFinitePixel(const hux_image* image) {
  // A null image or one with finite pixels failed for another reason, so false keeps that failure
  // visible to the caller.
  if (image == nullptr || HasFinitePixel(image)) return false;
  logText(VyxLogger::VYX_WARN,
          "ImageHandling: No pixel of the image is finite (all are NaN, infinite or undefined); "
          "cut levels 0 and 1 are used until an image has one");
  cut_level_min = 0.0;
  cut_level_max = 1.0;
  cut_levels_determined = false;
  return true;
}

// Measures the picture on display, or a rectangle of it, at once instead of waiting for the next
// image. The type is stored first, so it also holds for later images when this call fails.
bool ImageHandling::State::applyCutLevels(CutLevelType type, const double* rectangle) {
  cut_level_type = type;
  const hux_image* processed_image = hasSourceImage() ? processedImage() : nullptr;
  HuxImagePtr window;
  if (processed_image != nullptr && rectangle != nullptr) {
    // Fractions are cut off, so 10.9 becomes 10, and values too large for 32 bits stop at the
    // limit. The window owns the cut-out until the function ends.
    window.reset(SubImageRect(processed_image, TruncSaturated<std::int32_t>(rectangle[0]),
                              TruncSaturated<std::int32_t>(rectangle[1]), TruncSaturated<std::int32_t>(rectangle[2]),
                              TruncSaturated<std::int32_t>(rectangle[3])));
    processed_image = window.get();
  }

  bool result = false;
  // Also the case when the rectangle yielded no image. Differing levels are then left as they are;
  // equal ones, such as -1 and -1 after ResetCutLevels, are marked open below.
  if (processed_image == nullptr) {
    if (levelsDiffer(cut_level_min, cut_level_max)) return false;
  } else {
    // Set before measuring, because levelsWithoutFinitePixel may set it back to false.
    cut_levels_determined = true;
    result = cutLevelsOfImage(type, processed_image);
  }
  if (!levelsDiffer(cut_level_min, cut_level_max)) {
    cut_levels_determined = false;
    if (type == MINMAX) {
      logText(VyxLogger::VYX_WARN, "Min/Max cut values are zero!");
    } else {
      logText(VyxLogger::VYX_WARN, "Auto cut values are zero! Min/Max cut values will be applied instead.");
      // The second attempt takes the whole picture, not the rectangle, and leaves cut_level_type
      // at MINMAX. It cannot repeat further, as the MINMAX branch only logs.
      result = applyCutLevels(MINMAX, nullptr);
    }
  }
  if (!result) return false;
  emitLater(&cut_level_changed);
  return true;
}

bool ImageHandling::ApplyCutLevelsMinMax() {
  return state->serialized([&] { return state->applyCutLevels(MINMAX, nullptr); });
}

bool ImageHandling::ApplyCutLevelsMinMax(double lowerleftx, double lowerlefty, double upperrightx, double upperrighty) {
  // The order must match the indices read in applyCutLevels: lower left x and y, then upper right
  // x and y.
  const double rectangle[] = {lowerleftx, lowerlefty, upperrightx, upperrighty};
  return state->serialized([&] { return state->applyCutLevels(MINMAX, rectangle); });
}

bool ImageHandling::ApplyCutLevelsAuto() {
  return state->serialized([&] { return state->applyCutLevels(AUTO, nullptr); });
}

bool ImageHandling::ApplyCutLevelsAuto(double lowerleftx, double lowerlefty, double upperrightx, double upperrighty) {
  const double rectangle[] = {lowerleftx, lowerlefty, upperrightx, upperrighty};
  return state->serialized([&] { return state->applyCutLevels(AUTO, rectangle); });
}

// Sets both levels with a single signal. USERDEFINED together with the determined flag keeps later
// images from changing them.
bool ImageHandling::ApplyCutLevelsManual(double min_value, double max_value) {
  return state->serialized([&] {
    state->cut_level_min = min_value;
    state->cut_level_type = USERDEFINED;
    state->cut_level_max = max_value;
    state->emitLater(&state->cut_level_changed);
    state->cut_levels_determined = true;
    return true;
  });
}

// Keeps the cut level type. Under AUTO or MINMAX the next complete image fills the levels in
// again; under USERDEFINED they stay at -1 until new ones are set.
bool ImageHandling::ResetCutLevels() {
  return state->serialized([&] {
    state->cut_levels_determined = false;
    state->cut_level_min = -1.0;
    state->cut_level_max = -1.0;
    state->emitLater(&state->cut_level_changed);
    return true;
  });
}

// Changes one level only, without touching the type or the determined flag, so levels still open
// can be overwritten by the next image.
void ImageHandling::set_CutLevelMin(double min_value) {
  state->serialized([&] {
    state->cut_level_min = min_value;
    state->emitLater(&state->cut_level_changed);
  });
}

void ImageHandling::set_CutLevelMax(double max_value) {
  state->serialized([&] {
    state->cut_level_max = max_value;
    state->emitLater(&state->cut_level_changed);
  });
}

double ImageHandling::get_CutLevelMin() {
  return state->serialized([&] { return state->cut_level_min; });
}
double ImageHandling::get_CutLevelMax() {
  return state->serialized([&] { return state->cut_level_max; });
}
// Reads -1.0 until an image has been measured.
double ImageHandling::get_ImagePixelMin() {
  return state->serialized([&] { return state->image_pixel_min; });
}
double ImageHandling::get_ImagePixelMax() {
  return state->serialized([&] { return state->image_pixel_max; });
}

}  // namespace vyx
