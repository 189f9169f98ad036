/* Pairs of equally long vectors (x and y). */
#ifndef HUX_BIVECTOR_H
#define HUX_BIVECTOR_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* New bivector of n (>= 1) pairs of zeros. */
HUX_EXPORT hux_bivector* hux_bivector_new(hux_size n);
/* Bivector that takes over two vectors of equal size (they are freed with it). */
HUX_EXPORT hux_bivector* hux_bivector_wrap_vectors(hux_vector* x, hux_vector* y);
HUX_EXPORT hux_bivector* hux_bivector_duplicate(const hux_bivector* bivector);
HUX_EXPORT void hux_bivector_delete(hux_bivector* bivector);
/* Number of pairs; -1 for null. */
HUX_EXPORT hux_size hux_bivector_get_size(const hux_bivector* bivector);
HUX_EXPORT hux_vector* hux_bivector_get_x(hux_bivector* bivector);
HUX_EXPORT hux_vector* hux_bivector_get_y(hux_bivector* bivector);
HUX_EXPORT const hux_vector* hux_bivector_get_x_const(const hux_bivector* bivector);
HUX_EXPORT const hux_vector* hux_bivector_get_y_const(const hux_bivector* bivector);
HUX_EXPORT double* hux_bivector_get_x_data(hux_bivector* bivector);
HUX_EXPORT double* hux_bivector_get_y_data(hux_bivector* bivector);
HUX_EXPORT const double* hux_bivector_get_x_data_const(const hux_bivector* bivector);
HUX_EXPORT const double* hux_bivector_get_y_data_const(const hux_bivector* bivector);

HUX_END_DECLS

#endif
