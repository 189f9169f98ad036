/* Properties: a named, typed value with a comment (one FITS keyword). */
#ifndef HUX_PROPERTY_H
#define HUX_PROPERTY_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* New property of type HUX_TYPE_BOOL, _CHAR, _STRING, _INT, _LONG, _LONG_LONG, _FLOAT or _DOUBLE with
 * value 0 (empty string) and no comment. */
HUX_EXPORT hux_property* hux_property_new(const char* name, hux_type type);
HUX_EXPORT hux_property* hux_property_duplicate(const hux_property* property);
HUX_EXPORT void hux_property_delete(hux_property* property);

HUX_EXPORT const char* hux_property_get_name(const hux_property* property);
/* Comment, or null when there is none. */
HUX_EXPORT const char* hux_property_get_comment(const hux_property* property);
/* Value type; HUX_TYPE_INVALID for null. */
HUX_EXPORT hux_type hux_property_get_type(const hux_property* property);
/* Number of value elements: the string length + 1 for strings, else 1; -1 for null. */
HUX_EXPORT hux_size hux_property_get_size(const hux_property* property);

/* Typed getters. Integer getters accept bool and integer values (HUX_ERROR_TYPE_MISMATCH beyond
 * the target's range); float and double getters accept any number; the string getter strings;
 * the char getter chars. A mismatch gives 0 (null) and records HUX_ERROR_TYPE_MISMATCH. */
HUX_EXPORT int hux_property_get_bool(const hux_property* property);
HUX_EXPORT char hux_property_get_char(const hux_property* property);
HUX_EXPORT int hux_property_get_int(const hux_property* property);
HUX_EXPORT long hux_property_get_long(const hux_property* property);
HUX_EXPORT long long hux_property_get_long_long(const hux_property* property);
HUX_EXPORT float hux_property_get_float(const hux_property* property);
HUX_EXPORT double hux_property_get_double(const hux_property* property);
HUX_EXPORT const char* hux_property_get_string(const hux_property* property);

/* Typed setters; the property takes the setter's type. */
HUX_EXPORT hux_error_code hux_property_set_bool(hux_property* property, int value);
HUX_EXPORT hux_error_code hux_property_set_char(hux_property* property, char value);
HUX_EXPORT hux_error_code hux_property_set_int(hux_property* property, int value);
HUX_EXPORT hux_error_code hux_property_set_long(hux_property* property, long value);
HUX_EXPORT hux_error_code hux_property_set_long_long(hux_property* property, long long value);
HUX_EXPORT hux_error_code hux_property_set_float(hux_property* property, float value);
HUX_EXPORT hux_error_code hux_property_set_double(hux_property* property, double value);
HUX_EXPORT hux_error_code hux_property_set_string(hux_property* property, const char* value);
/* Comment; null removes it. */
HUX_EXPORT hux_error_code hux_property_set_comment(hux_property* property, const char* comment);

HUX_END_DECLS

#endif
