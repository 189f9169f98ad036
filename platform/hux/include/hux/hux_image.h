/* Images: 2-D pixel buffers of type HUX_TYPE_INT (32-bit), HUX_TYPE_FLOAT or HUX_TYPE_DOUBLE with
 * an optional mask of rejected (bad) pixels.
 *
 * Pixel (x, y) counts from 1, x the column and y the row; rectangles are inclusive
 * (llx, lly, urx, ury). Pixels lie row after row, x fastest, row y = 1 first.
 *
 * An image either owns its pixel buffer (hux_image_new, load, duplicate, extract, ...) or borrows
 * the caller's (hux_image_wrap_*). hux_image_delete frees the record and an owned buffer, never a
 * borrowed one; hux_image_unwrap frees the record only. */
#ifndef HUX_IMAGE_H
#define HUX_IMAGE_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* Largest number of pixels of one image. */
#define HUX_IMAGE_MAX_PIXELS (((hux_size)1) << 34)

/* ---- construction and release ---- */

/* New image of nx x ny zero pixels of type HUX_TYPE_INT, HUX_TYPE_FLOAT or HUX_TYPE_DOUBLE. */
HUX_EXPORT hux_image* hux_image_new(hux_size nx, hux_size ny, hux_type type);
/* Image over the caller's buffer of nx x ny elements; nothing is copied. */
HUX_EXPORT hux_image* hux_image_wrap_int(hux_size nx, hux_size ny, int* pixels);
HUX_EXPORT hux_image* hux_image_wrap_float(hux_size nx, hux_size ny, float* pixels);
HUX_EXPORT hux_image* hux_image_wrap_double(hux_size nx, hux_size ny, double* pixels);
HUX_EXPORT hux_image* hux_image_wrap(hux_size nx, hux_size ny, hux_type type, void* pixels);
/* Frees the image and the buffer it owns (a borrowed buffer stays). Null is allowed. */
HUX_EXPORT void hux_image_delete(hux_image* image);
/* Frees the image record only and returns its pixel buffer. A buffer the image owned now belongs
 * to the caller (release it with hux_free). Null gives null. */
HUX_EXPORT void* hux_image_unwrap(hux_image* image);
/* 1 when the image owns its pixel buffer, 0 when it borrows it (or image is null). */
HUX_EXPORT int hux_image_owns_buffer(const hux_image* image);

/* ---- properties ---- */

/* Width and height; -1 for null. */
HUX_EXPORT hux_size hux_image_get_size_x(const hux_image* image);
HUX_EXPORT hux_size hux_image_get_size_y(const hux_image* image);
/* Pixel type; HUX_TYPE_INVALID for null. */
HUX_EXPORT hux_type hux_image_get_type(const hux_image* image);

/* The pixel buffer, row y = 1 first, size_x values per row. The typed accessors give null (and
 * record HUX_ERROR_TYPE_MISMATCH) when the image is of another type. */
HUX_EXPORT void* hux_image_get_data(hux_image* image);
HUX_EXPORT const void* hux_image_get_data_const(const hux_image* image);
HUX_EXPORT int* hux_image_get_data_int(hux_image* image);
HUX_EXPORT const int* hux_image_get_data_int_const(const hux_image* image);
HUX_EXPORT float* hux_image_get_data_float(hux_image* image);
HUX_EXPORT const float* hux_image_get_data_float_const(const hux_image* image);
HUX_EXPORT double* hux_image_get_data_double(hux_image* image);
HUX_EXPORT const double* hux_image_get_data_double_const(const hux_image* image);

/* ---- pixels ---- */

/* Value of pixel (x, y) as double; *is_rejected (may be null) is set to 1 for a rejected pixel, else
 * 0. Out of range or null: 0 with an error, *is_rejected = -1. */
HUX_EXPORT double hux_image_get(const hux_image* image, hux_size x, hux_size y, int* is_rejected);
/* Sets pixel (x, y), converted to the image type (truncation toward zero for int, saturated);
 * the pixel is accepted. */
HUX_EXPORT hux_error_code hux_image_set(hux_image* image, hux_size x, hux_size y, double value);
/* Marks pixel (x, y) rejected / good. */
HUX_EXPORT hux_error_code hux_image_reject(hux_image* image, hux_size x, hux_size y);
HUX_EXPORT hux_error_code hux_image_accept(hux_image* image, hux_size x, hux_size y);
/* 1 rejected, 0 good, -1 on error. */
HUX_EXPORT int hux_image_is_rejected(const hux_image* image, hux_size x, hux_size y);
/* Number of rejected pixels; -1 for null. */
HUX_EXPORT hux_size hux_image_count_rejected(const hux_image* image);
/* Mask of rejected pixels (HUX_BINARY_1 = rejected), made on first use; owned by the image. */
HUX_EXPORT hux_mask* hux_image_get_bpm(hux_image* image);
/* The mask, or null while the image has no rejected pixel record. */
HUX_EXPORT const hux_mask* hux_image_get_bpm_const(const hux_image* image);
/* Rejects every pixel set in mask (same size as the image); other marks stay. */
HUX_EXPORT hux_error_code hux_image_reject_from_mask(hux_image* image, const hux_mask* mask);
/* Accepts every pixel. */
HUX_EXPORT hux_error_code hux_image_accept_all(hux_image* image);

/* ---- whole-image operations ---- */

/* Puts source's pixel (1, 1) at target (x, y); source must lie wholly inside target and be of the
 * same type. Rejection marks are copied along. */
HUX_EXPORT hux_error_code hux_image_copy(hux_image* target, const hux_image* source, hux_size x, hux_size y);
/* New image of the window (llx, lly)..(urx, ury), which must lie inside the image. */
HUX_EXPORT hux_image* hux_image_extract(const hux_image* image, hux_size llx, hux_size lly, hux_size urx, hux_size ury);
/* New owning copy (pixels and rejection marks). */
HUX_EXPORT hux_image* hux_image_duplicate(const hux_image* image);
/* New image of another type (HUX_TYPE_INT, _FLOAT, _DOUBLE); to int: rounded to nearest, saturated. */
HUX_EXPORT hux_image* hux_image_cast(const hux_image* image, hux_type type);
/* Sets every pixel to value and accepts it. */
HUX_EXPORT hux_error_code hux_image_fill(hux_image* image, double value);

/* Mirrors in place: 0 mirrors the rows (y -> ny + 1 - y), 2 mirrors the columns (x -> nx + 1 - x),
 * 1 swaps x and y, 3 swaps x and y and mirrors both (1 and 3 swap nx and ny). */
HUX_EXPORT hux_error_code hux_image_flip(hux_image* image, int angle);
/* Turns in place by rot quarter turns clockwise as displayed (row 1 at the bottom): pixel (x, y)
 * moves to (y, nx + 1 - x) for rot 1. Negative values turn counter-clockwise. */
HUX_EXPORT hux_error_code hux_image_turn(hux_image* image, int rot);
/* Pixels below lo_cut become assign_lo_cut, pixels above hi_cut become assign_hi_cut. */
HUX_EXPORT hux_error_code hux_image_threshold(hux_image* image, double lo_cut, double hi_cut, double assign_lo_cut,
                                              double assign_hi_cut);

/* ---- arithmetic ----
 * In place: image1 becomes image1 op image2 (sizes must match; image1 keeps its type).
 * _create: a new image of the wider type of the two (int < float < double).
 * Rejected pixels of either operand are rejected in the result. A division by a zero pixel
 * rejects that pixel and sets it to 0; a division by a scalar 0 fails (HUX_ERROR_DIVISION_BY_ZERO).
 * Int results are computed in double and saturated to the 32-bit range (truncated toward zero). */
HUX_EXPORT hux_error_code hux_image_add(hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_error_code hux_image_subtract(hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_error_code hux_image_multiply(hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_error_code hux_image_divide(hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_image* hux_image_add_create(const hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_image* hux_image_subtract_create(const hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_image* hux_image_multiply_create(const hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_image* hux_image_divide_create(const hux_image* image1, const hux_image* image2);
HUX_EXPORT hux_error_code hux_image_add_scalar(hux_image* image, double scalar);
HUX_EXPORT hux_error_code hux_image_subtract_scalar(hux_image* image, double scalar);
HUX_EXPORT hux_error_code hux_image_multiply_scalar(hux_image* image, double scalar);
HUX_EXPORT hux_error_code hux_image_divide_scalar(hux_image* image, double scalar);
HUX_EXPORT hux_image* hux_image_add_scalar_create(const hux_image* image, double scalar);
HUX_EXPORT hux_image* hux_image_subtract_scalar_create(const hux_image* image, double scalar);
HUX_EXPORT hux_image* hux_image_multiply_scalar_create(const hux_image* image, double scalar);
HUX_EXPORT hux_image* hux_image_divide_scalar_create(const hux_image* image, double scalar);

/* ---- FITS files ---- */

/* Loads plane pnum (from 0) of HDU xtnum (0 the primary) of a FITS file. type HUX_TYPE_UNSPECIFIED
 * keeps the file's type (BITPIX 8, 16, 32 give int; -32 float; -64 and 64 double); otherwise the
 * pixels are converted. BZERO/BSCALE are applied. Tile-compressed images load as images. An HDU
 * whose header declares more data than the file holds is refused (HUX_ERROR_BAD_FILE_FORMAT)
 * before anything is allocated. Undefined pixels (BLANK, NaN) are rejected; infinities of a real
 * HDU loaded as a real image stay values. */
HUX_EXPORT hux_image* hux_image_load(const char* filename, hux_type type, hux_size pnum, hux_size xtnum);
/* Loads plane pnum of each HDU of xtnums (count entries, ascending) as hux_image_load does, from one
 * opening of the file, and hands each result to visit(context, i, image) in order: image is the
 * image of xtnums[i], owned by the callee, or null with the error recorded. A file that cannot be
 * opened gives null for every entry. Images are loaded one at a time. */
HUX_EXPORT void hux_image_load_each(const char* filename, hux_type type, hux_size pnum, const hux_size* xtnums,
                                    hux_size count, void (*visit)(void* context, hux_size i, hux_image* image),
                                    void* context);
/* Writes the image with the header header (may be null) to filename. mode HUX_IO_CREATE replaces the
 * file, HUX_IO_EXTEND appends an image extension. type gives BITPIX (HUX_TYPE_UCHAR 8,
 * HUX_TYPE_SHORT 16, HUX_TYPE_USHORT 16 with BZERO 32768, HUX_TYPE_INT 32, HUX_TYPE_UINT 32 with
 * BZERO 2147483648, HUX_TYPE_FLOAT -32, HUX_TYPE_DOUBLE -64); HUX_TYPE_UNSPECIFIED takes the
 * image's type. Pixel values beyond the range of an integer type fail the save. Structural keywords of the
 * header (SIMPLE, BITPIX, NAXIS, NAXISn, EXTEND, BZERO, BSCALE, ...) are not copied. */
HUX_EXPORT hux_error_code hux_image_save(const hux_image* image, const char* filename, hux_type type,
                                         const hux_propertylist* header, unsigned mode);

HUX_END_DECLS

#endif
