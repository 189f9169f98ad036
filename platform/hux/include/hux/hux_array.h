/* One-dimensional arrays of int, long long, float, double or strings, each element valid or not;
 * indices count from 0. */
#ifndef HUX_ARRAY_H
#define HUX_ARRAY_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* New array of n (>= 0) elements of type HUX_TYPE_INT, _LONG_LONG, _FLOAT, _DOUBLE or _STRING.
 * Numeric elements start as 0 and valid; string elements start as null and invalid. */
HUX_EXPORT hux_array* hux_array_new(hux_size n, hux_type type);
HUX_EXPORT hux_array* hux_array_duplicate(const hux_array* array);
HUX_EXPORT void hux_array_delete(hux_array* array);
/* Number of elements; -1 for null. */
HUX_EXPORT hux_size hux_array_get_size(const hux_array* array);
/* Element type; HUX_TYPE_INVALID for null. */
HUX_EXPORT hux_type hux_array_get_type(const hux_array* array);
/* Typed element buffers; null with HUX_ERROR_TYPE_MISMATCH for another type. */
HUX_EXPORT int* hux_array_get_data_int(hux_array* array);
HUX_EXPORT long long* hux_array_get_data_long_long(hux_array* array);
HUX_EXPORT float* hux_array_get_data_float(hux_array* array);
HUX_EXPORT double* hux_array_get_data_double(hux_array* array);
/* Numeric element i as double / int; *is_invalid (may be null) tells whether it is invalid. */
HUX_EXPORT double hux_array_get(const hux_array* array, hux_size i, int* is_invalid);
HUX_EXPORT int hux_array_get_int(const hux_array* array, hux_size i, int* is_invalid);
HUX_EXPORT double hux_array_get_double(const hux_array* array, hux_size i, int* is_invalid);
/* Numeric element i as long long: exact for integer elements (real ones truncated, saturated). */
HUX_EXPORT long long hux_array_get_long_long(const hux_array* array, hux_size i, int* is_invalid);
/* String element i (owned by the array), null when invalid. */
HUX_EXPORT const char* hux_array_get_string(const hux_array* array, hux_size i);
/* Sets element i (converted to the array's numeric type) and marks it valid. */
HUX_EXPORT hux_error_code hux_array_set(hux_array* array, hux_size i, double value);
HUX_EXPORT hux_error_code hux_array_set_int(hux_array* array, hux_size i, int value);
HUX_EXPORT hux_error_code hux_array_set_double(hux_array* array, hux_size i, double value);
HUX_EXPORT hux_error_code hux_array_set_string(hux_array* array, hux_size i, const char* value);
/* Marks element i invalid; 1/0 validity, -1 on error. */
HUX_EXPORT hux_error_code hux_array_set_invalid(hux_array* array, hux_size i);
HUX_EXPORT int hux_array_is_valid(const hux_array* array, hux_size i);
/* Number of invalid elements; -1 for null. */
HUX_EXPORT hux_size hux_array_count_invalid(const hux_array* array);

HUX_END_DECLS

#endif
