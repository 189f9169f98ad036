/* Tables: columns of one type each, rows counted from 0, loaded from FITS binary/ASCII tables. */
#ifndef HUX_TABLE_H
#define HUX_TABLE_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* The table of HDU xtnum (>= 1) of a FITS file. check_nulls != 0 marks TNULL values (integer
 * columns) and NaN (real columns) invalid. Integer columns load as INT (LONG_LONG for 64 bits),
 * real columns as FLOAT or DOUBLE, text columns as STRING, logical columns as INT (0/1). Rows x row
 * bytes beyond what the file holds after the header are refused (HUX_ERROR_BAD_FILE_FORMAT). */
HUX_EXPORT hux_table* hux_table_load(const char* filename, hux_size xtnum, int check_nulls);
/* New empty table of nrow rows. */
HUX_EXPORT hux_table* hux_table_new(hux_size nrow);
HUX_EXPORT void hux_table_delete(hux_table* table);
/* Numbers of rows and columns; -1 for null. */
HUX_EXPORT hux_size hux_table_get_nrow(const hux_table* table);
HUX_EXPORT hux_size hux_table_get_ncol(const hux_table* table);
/* Name of column index (from 0), owned by the table; null out of range. */
HUX_EXPORT const char* hux_table_get_column_name(const hux_table* table, hux_size index);
HUX_EXPORT int hux_table_has_column(const hux_table* table, const char* name);
/* Element type of a column; HUX_TYPE_INVALID when missing. */
HUX_EXPORT hux_type hux_table_get_column_type(const hux_table* table, const char* name);
/* Elements per cell (1 for scalar columns, the repeat count of array columns); -1 when missing. */
HUX_EXPORT hux_size hux_table_get_column_depth(const hux_table* table, const char* name);
/* Unit of a column, or null. */
HUX_EXPORT const char* hux_table_get_column_unit(const hux_table* table, const char* name);
/* Adds a scalar column of type HUX_TYPE_INT, _LONG_LONG, _FLOAT, _DOUBLE or _STRING (all invalid). */
HUX_EXPORT hux_error_code hux_table_new_column(hux_table* table, const char* name, hux_type type);
/* Numeric cell (first element of array cells) as double / int; *is_null (may be null) tells
 * whether it is invalid. */
HUX_EXPORT double hux_table_get(const hux_table* table, const char* name, hux_size row, int* is_null);
HUX_EXPORT double hux_table_get_double(const hux_table* table, const char* name, hux_size row, int* is_null);
HUX_EXPORT int hux_table_get_int(const hux_table* table, const char* name, hux_size row, int* is_null);
/* Numeric cell as long long: exact for integer columns, 64-bit ones too. */
HUX_EXPORT long long hux_table_get_long_long(const hux_table* table, const char* name, hux_size row, int* is_null);
/* Text cell, owned by the table; null when invalid. */
HUX_EXPORT const char* hux_table_get_string(const hux_table* table, const char* name, hux_size row);
/* Array cell as an array owned by the table (depth elements). */
HUX_EXPORT const hux_array* hux_table_get_array(const hux_table* table, const char* name, hux_size row);
HUX_EXPORT hux_error_code hux_table_set(hux_table* table, const char* name, hux_size row, double value);
HUX_EXPORT hux_error_code hux_table_set_string(hux_table* table, const char* name, hux_size row, const char* value);
HUX_EXPORT int hux_table_is_valid(const hux_table* table, const char* name, hux_size row);

HUX_END_DECLS

#endif
