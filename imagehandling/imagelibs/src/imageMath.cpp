#include "vyx/imageMath.h"

#include <hux/hux_image.h>

// The four forms of one operation: image op image in place and into a new image, image op scalar in
// place and into a new image. A bool result is true exactly when the library reports no error.
#define VYX_IMAGE_ARITHMETIC(Name, operation)                                          \
  bool Name##HuxImages(hux_image* image1, const hux_image* image2) {                   \
    return hux_image_##operation(image1, image2) == HUX_ERROR_NONE;                    \
  }                                                                                    \
  hux_image* Name##HuxImagesCreate(const hux_image* image1, const hux_image* image2) { \
    return hux_image_##operation##_create(image1, image2);                             \
  }                                                                                    \
  bool Name##ScalarHuxImage(hux_image* image, double scalar) {                         \
    return hux_image_##operation##_scalar(image, scalar) == HUX_ERROR_NONE;            \
  }                                                                                    \
  hux_image* Name##ScalarHuxImageCreate(const hux_image* image, double scalar) {       \
    return hux_image_##operation##_scalar_create(image, scalar);                       \
  }

VYX_IMAGE_ARITHMETIC(Add, add)
VYX_IMAGE_ARITHMETIC(Subtract, subtract)
VYX_IMAGE_ARITHMETIC(Multiply, multiply)
VYX_IMAGE_ARITHMETIC(Divide, divide)

#undef VYX_IMAGE_ARITHMETIC
