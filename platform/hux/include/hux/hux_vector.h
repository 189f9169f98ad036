/* Vectors of doubles; indices count from 0. */
#ifndef HUX_VECTOR_H
#define HUX_VECTOR_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* New vector of n (>= 1) zeros. */
HUX_EXPORT hux_vector* hux_vector_new(hux_size n);
HUX_EXPORT hux_vector* hux_vector_duplicate(const hux_vector* vector);
HUX_EXPORT void hux_vector_delete(hux_vector* vector);
/* Number of elements; -1 for null. */
HUX_EXPORT hux_size hux_vector_get_size(const hux_vector* vector);
HUX_EXPORT double* hux_vector_get_data(hux_vector* vector);
HUX_EXPORT const double* hux_vector_get_data_const(const hux_vector* vector);
/* Element i; 0 with an error when out of range. */
HUX_EXPORT double hux_vector_get(const hux_vector* vector, hux_size i);
HUX_EXPORT hux_error_code hux_vector_set(hux_vector* vector, hux_size i, double value);
/* Changes the size; new elements are 0. */
HUX_EXPORT hux_error_code hux_vector_set_size(hux_vector* vector, hux_size n);
HUX_EXPORT hux_error_code hux_vector_fill(hux_vector* vector, double value);
/* Row y (from 1) / column x (from 1) of an image as a new vector (rejection marks are ignored). */
HUX_EXPORT hux_vector* hux_vector_new_from_image_row(const hux_image* image, hux_size y);
HUX_EXPORT hux_vector* hux_vector_new_from_image_column(const hux_image* image, hux_size x);
/* The data of a one-dimensional HDU xtnum (0 the primary) of a FITS file (NAXIS 1, or NAXIS 2 with
 * NAXIS2 = 1), BZERO/BSCALE applied; refused like hux_image_load when the file lacks the declared
 * data. */
HUX_EXPORT hux_vector* hux_vector_load(const char* filename, hux_size xtnum);

HUX_END_DECLS

#endif
