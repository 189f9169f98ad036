/* Matrices of doubles, row after row; row and column indices count from 0. */
#ifndef HUX_MATRIX_H
#define HUX_MATRIX_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* New rows x columns matrix of zeros (both >= 1). */
HUX_EXPORT hux_matrix* hux_matrix_new(hux_size rows, hux_size columns);
HUX_EXPORT hux_matrix* hux_matrix_duplicate(const hux_matrix* matrix);
HUX_EXPORT void hux_matrix_delete(hux_matrix* matrix);
/* Numbers of rows and columns; -1 for null. */
HUX_EXPORT hux_size hux_matrix_get_nrow(const hux_matrix* matrix);
HUX_EXPORT hux_size hux_matrix_get_ncol(const hux_matrix* matrix);
HUX_EXPORT double* hux_matrix_get_data(hux_matrix* matrix);
HUX_EXPORT const double* hux_matrix_get_data_const(const hux_matrix* matrix);
/* Element (row, column); 0 with an error when out of range. */
HUX_EXPORT double hux_matrix_get(const hux_matrix* matrix, hux_size row, hux_size column);
HUX_EXPORT hux_error_code hux_matrix_set(hux_matrix* matrix, hux_size row, hux_size column, double value);

HUX_END_DECLS

#endif
