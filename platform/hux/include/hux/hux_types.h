/* Basic types and constants of the hux image library. */
#ifndef HUX_TYPES_H
#define HUX_TYPES_H

#include <stddef.h>

#ifdef __cplusplus
#define HUX_BEGIN_DECLS extern "C" {
#define HUX_END_DECLS }
#else
#define HUX_BEGIN_DECLS
#define HUX_END_DECLS
#endif

#if defined(__GNUC__)
#define HUX_EXPORT __attribute__((visibility("default")))
#define HUX_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define HUX_EXPORT
#define HUX_PRINTF(fmt, args)
#endif

HUX_BEGIN_DECLS

/* Sizes and positions (pixel counts, element indices). */
typedef long long hux_size;

/* Element types. Bit values; a string is an array of characters. */
typedef enum hux_type {
  HUX_TYPE_FLAG_ARRAY = 1,
  HUX_TYPE_INVALID = 16,
  HUX_TYPE_CHAR = 32,
  HUX_TYPE_STRING = 33,
  HUX_TYPE_UCHAR = 64,
  HUX_TYPE_BOOL = 128,
  HUX_TYPE_SHORT = 256,
  HUX_TYPE_USHORT = 512,
  HUX_TYPE_INT = 1024,
  HUX_TYPE_UINT = 2048,
  HUX_TYPE_LONG = 4096,
  HUX_TYPE_ULONG = 8192,
  HUX_TYPE_LONG_LONG = 16384,
  HUX_TYPE_SIZE = 32768,
  HUX_TYPE_FLOAT = 65536,
  HUX_TYPE_DOUBLE = 131072,
  HUX_TYPE_UNSPECIFIED = 1048576
} hux_type;

/* Error codes. HUX_ERROR_NONE is 0; every failure is non-zero. */
typedef enum hux_error_code {
  HUX_ERROR_NONE = 0,
  HUX_ERROR_UNSPECIFIED = 1,
  HUX_ERROR_FILE_IO = 2,
  HUX_ERROR_BAD_FILE_FORMAT = 3,
  HUX_ERROR_FILE_NOT_FOUND = 4,
  HUX_ERROR_FILE_NOT_CREATED = 5,
  HUX_ERROR_DATA_NOT_FOUND = 6,
  HUX_ERROR_ACCESS_OUT_OF_RANGE = 7,
  HUX_ERROR_NULL_INPUT = 8,
  HUX_ERROR_INCOMPATIBLE_INPUT = 9,
  HUX_ERROR_ILLEGAL_INPUT = 10,
  HUX_ERROR_ILLEGAL_OUTPUT = 11,
  HUX_ERROR_UNSUPPORTED_MODE = 12,
  HUX_ERROR_SINGULAR_MATRIX = 13,
  HUX_ERROR_DIVISION_BY_ZERO = 14,
  HUX_ERROR_TYPE_MISMATCH = 15,
  HUX_ERROR_INVALID_TYPE = 16,
  HUX_ERROR_CONTINUE = 17,
  HUX_ERROR_NO_WCS = 18,
  HUX_ERROR_OUT_OF_MEMORY = 19,
  HUX_ERROR_EOL = 20
} hux_error_code;

/* Modes of hux_init and hux_get_description. */
enum { HUX_INIT_DEFAULT = 0 };
enum { HUX_DESCRIPTION_DEFAULT = 0 };

/* File modes of the save functions. */
enum {
  HUX_IO_CREATE = 1 << 1, /* new file; an existing one is replaced */
  HUX_IO_EXTEND = 1 << 2  /* append a new extension to an existing file */
};

/* Mask element values. */
typedef unsigned char hux_binary;
enum { HUX_BINARY_0 = 0, HUX_BINARY_1 = 1 };

/* Opaque objects. */
typedef struct hux_image hux_image;
typedef struct hux_mask hux_mask;
typedef struct hux_property hux_property;
typedef struct hux_propertylist hux_propertylist;
typedef struct hux_vector hux_vector;
typedef struct hux_bivector hux_bivector;
typedef struct hux_matrix hux_matrix;
typedef struct hux_array hux_array;
typedef struct hux_table hux_table;
typedef struct hux_wcs hux_wcs;
typedef struct hux_fits_index hux_fits_index;

HUX_END_DECLS

#endif
