/*
 * Turns, flips or thresholds the caller's image itself through the library; true means that the
 * library reported no error, and no new image is made.
 */
#include "vyx/imageProc.h"

#include <hux/hux_image.h>

bool RotateHuxImage(hux_image* image, int rotate) { return hux_image_turn(image, rotate) == HUX_ERROR_NONE; }

bool FlipHuxImage(hux_image* image, int angle) { return hux_image_flip(image, angle) == HUX_ERROR_NONE; }

bool ThresholdHuxImage(hux_image* image, double lower_bound, double higher_bound, double low_cut_value,
                       double high_cut_value) {
  return hux_image_threshold(image, lower_bound, higher_bound, low_cut_value, high_cut_value) == HUX_ERROR_NONE;
}
