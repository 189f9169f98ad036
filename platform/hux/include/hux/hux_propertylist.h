/* Property lists: ordered lists of properties, as a FITS header. Names may repeat (COMMENT,
 * HISTORY); look-ups by name find the first. */
#ifndef HUX_PROPERTYLIST_H
#define HUX_PROPERTYLIST_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

HUX_EXPORT hux_propertylist* hux_propertylist_new(void);
HUX_EXPORT hux_propertylist* hux_propertylist_duplicate(const hux_propertylist* list);
/* Null is allowed. */
HUX_EXPORT void hux_propertylist_delete(hux_propertylist* list);

/* Number of properties; -1 for null. */
HUX_EXPORT hux_size hux_propertylist_get_size(const hux_propertylist* list);
HUX_EXPORT int hux_propertylist_is_empty(const hux_propertylist* list);
/* Property at index (from 0), owned by the list; null with an error out of range. */
HUX_EXPORT const hux_property* hux_propertylist_get(const hux_propertylist* list, hux_size index);
HUX_EXPORT hux_property* hux_propertylist_get_modifiable(hux_propertylist* list, hux_size index);
/* First property of that name, or null (recording HUX_ERROR_DATA_NOT_FOUND). */
HUX_EXPORT const hux_property* hux_propertylist_get_property(const hux_propertylist* list, const char* name);
/* 1 when the list has a property of that name, else 0. Records no error. */
HUX_EXPORT int hux_propertylist_has(const hux_propertylist* list, const char* name);
/* Type of the named property; HUX_TYPE_INVALID when missing. */
HUX_EXPORT hux_type hux_propertylist_get_type(const hux_propertylist* list, const char* name);
/* Comment of the named property, or null. */
HUX_EXPORT const char* hux_propertylist_get_comment(const hux_propertylist* list, const char* name);

/* Typed values of the named property, converted as by the hux_property getters. A missing name
 * gives 0 (null) and records HUX_ERROR_DATA_NOT_FOUND. */
HUX_EXPORT int hux_propertylist_get_bool(const hux_propertylist* list, const char* name);
HUX_EXPORT char hux_propertylist_get_char(const hux_propertylist* list, const char* name);
HUX_EXPORT int hux_propertylist_get_int(const hux_propertylist* list, const char* name);
HUX_EXPORT long hux_propertylist_get_long(const hux_propertylist* list, const char* name);
HUX_EXPORT long long hux_propertylist_get_long_long(const hux_propertylist* list, const char* name);
HUX_EXPORT float hux_propertylist_get_float(const hux_propertylist* list, const char* name);
HUX_EXPORT double hux_propertylist_get_double(const hux_propertylist* list, const char* name);
HUX_EXPORT const char* hux_propertylist_get_string(const hux_propertylist* list, const char* name);

/* Appends a new property at the end (names may repeat). */
HUX_EXPORT hux_error_code hux_propertylist_append_bool(hux_propertylist* list, const char* name, int value);
HUX_EXPORT hux_error_code hux_propertylist_append_char(hux_propertylist* list, const char* name, char value);
HUX_EXPORT hux_error_code hux_propertylist_append_int(hux_propertylist* list, const char* name, int value);
HUX_EXPORT hux_error_code hux_propertylist_append_long(hux_propertylist* list, const char* name, long value);
HUX_EXPORT hux_error_code hux_propertylist_append_long_long(hux_propertylist* list, const char* name, long long value);
HUX_EXPORT hux_error_code hux_propertylist_append_float(hux_propertylist* list, const char* name, float value);
HUX_EXPORT hux_error_code hux_propertylist_append_double(hux_propertylist* list, const char* name, double value);
HUX_EXPORT hux_error_code hux_propertylist_append_string(hux_propertylist* list, const char* name, const char* value);
/* Appends a copy of a property / of every property of other. */
HUX_EXPORT hux_error_code hux_propertylist_append_property(hux_propertylist* list, const hux_property* property);
HUX_EXPORT hux_error_code hux_propertylist_append(hux_propertylist* list, const hux_propertylist* other);

/* Sets the first property of that name (it takes the new type) or appends one. */
HUX_EXPORT hux_error_code hux_propertylist_update_bool(hux_propertylist* list, const char* name, int value);
HUX_EXPORT hux_error_code hux_propertylist_update_int(hux_propertylist* list, const char* name, int value);
HUX_EXPORT hux_error_code hux_propertylist_update_long_long(hux_propertylist* list, const char* name, long long value);
HUX_EXPORT hux_error_code hux_propertylist_update_double(hux_propertylist* list, const char* name, double value);
HUX_EXPORT hux_error_code hux_propertylist_update_string(hux_propertylist* list, const char* name, const char* value);
/* Sets the comment of the first property of that name. */
HUX_EXPORT hux_error_code hux_propertylist_set_comment(hux_propertylist* list, const char* name, const char* comment);
/* Removes every property of that name; gives the number removed (-1 on error). */
HUX_EXPORT int hux_propertylist_erase(hux_propertylist* list, const char* name);
HUX_EXPORT void hux_propertylist_empty(hux_propertylist* list);

/* Header of HDU position (0 the primary) of a FITS file, card by card. Logical values are BOOL,
 * integers INT (LONG_LONG beyond 32 bits), reals DOUBLE, strings STRING; COMMENT and HISTORY cards
 * are STRING properties of those names; HIERARCH cards are named by the text after HIERARCH;
 * END and blank cards are skipped. The HDUs before it are walked by their headers, so an HDU after
 * a damaged header can be read; a damaged header itself gives null with HUX_ERROR_BAD_FILE_FORMAT,
 * a position beyond the file's HDUs null with HUX_ERROR_DATA_NOT_FOUND. */
HUX_EXPORT hux_propertylist* hux_propertylist_load(const char* filename, hux_size position);

HUX_END_DECLS

#endif
