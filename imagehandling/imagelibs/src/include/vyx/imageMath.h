#ifndef VYX_IMAGE_MATH_H
#define VYX_IMAGE_MATH_H

#include <hux/hux_types.h>

// Image arithmetic. The in-place forms change their first argument and are true exactly when the
// library reports no error; the _Create forms return a new image (null on failure) that the
// caller releases with hux_image_delete.
bool AddHuxImages(hux_image* image1, const hux_image* image2);
hux_image* AddHuxImagesCreate(const hux_image* image1, const hux_image* image2);
bool AddScalarHuxImage(hux_image* image, double scalar);
hux_image* AddScalarHuxImageCreate(const hux_image* image, double scalar);

bool SubtractHuxImages(hux_image* image1, const hux_image* image2);
hux_image* SubtractHuxImagesCreate(const hux_image* image1, const hux_image* image2);
bool SubtractScalarHuxImage(hux_image* image, double scalar);
hux_image* SubtractScalarHuxImageCreate(const hux_image* image, double scalar);

bool MultiplyHuxImages(hux_image* image1, const hux_image* image2);
hux_image* MultiplyHuxImagesCreate(const hux_image* image1, const hux_image* image2);
bool MultiplyScalarHuxImage(hux_image* image, double scalar);
hux_image* MultiplyScalarHuxImageCreate(const hux_image* image, double scalar);

bool DivideHuxImages(hux_image* image1, const hux_image* image2);
hux_image* DivideHuxImagesCreate(const hux_image* image1, const hux_image* image2);
bool DivideScalarHuxImage(hux_image* image, double scalar);
hux_image* DivideScalarHuxImageCreate(const hux_image* image, double scalar);

#endif
