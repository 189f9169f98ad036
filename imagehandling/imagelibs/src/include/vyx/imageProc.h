#ifndef VYX_IMAGE_PROC_H
#define VYX_IMAGE_PROC_H

#include <hux/hux_types.h>

// In-place turning (quarter turns clockwise as displayed), flipping (0 mirrors the rows, 2 the
// columns) and thresholding; true exactly when the library reports no error.
bool RotateHuxImage(hux_image* image, int rotate);
bool FlipHuxImage(hux_image* image, int angle);
bool ThresholdHuxImage(hux_image* image, double lower_bound, double higher_bound, double low_cut_value,
                       double high_cut_value);

#endif
