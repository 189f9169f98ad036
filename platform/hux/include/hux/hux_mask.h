/* Masks: 2-D arrays of hux_binary (HUX_BINARY_0 or HUX_BINARY_1), positions from 1 as in images. */
#ifndef HUX_MASK_H
#define HUX_MASK_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* New mask of nx x ny elements, all HUX_BINARY_0. */
HUX_EXPORT hux_mask* hux_mask_new(hux_size nx, hux_size ny);
HUX_EXPORT hux_mask* hux_mask_duplicate(const hux_mask* mask);
HUX_EXPORT void hux_mask_delete(hux_mask* mask);
/* Width and height; -1 for null. */
HUX_EXPORT hux_size hux_mask_get_size_x(const hux_mask* mask);
HUX_EXPORT hux_size hux_mask_get_size_y(const hux_mask* mask);
/* Element buffer, row 1 first. */
HUX_EXPORT hux_binary* hux_mask_get_data(hux_mask* mask);
HUX_EXPORT const hux_binary* hux_mask_get_data_const(const hux_mask* mask);
/* Element (x, y); HUX_BINARY_0 with an error when out of range. */
HUX_EXPORT hux_binary hux_mask_get(const hux_mask* mask, hux_size x, hux_size y);
HUX_EXPORT hux_error_code hux_mask_set(hux_mask* mask, hux_size x, hux_size y, hux_binary value);
/* Inverts every element. */
HUX_EXPORT hux_error_code hux_mask_not(hux_mask* mask);
/* mask1 becomes mask1 AND / OR mask2 (same size). */
HUX_EXPORT hux_error_code hux_mask_and(hux_mask* mask1, const hux_mask* mask2);
HUX_EXPORT hux_error_code hux_mask_or(hux_mask* mask1, const hux_mask* mask2);
/* Number of elements set; -1 for null. */
HUX_EXPORT hux_size hux_mask_count(const hux_mask* mask);

HUX_END_DECLS

#endif
