/* FITS file queries. */
#ifndef HUX_FITS_H
#define HUX_FITS_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* Number of extensions (HDUs after the primary one), counted by walking the headers: an extension
 * with a damaged header counts, and the walk goes on at the next extension; -1 with an error when
 * the file cannot be read or does not begin with a FITS header. */
HUX_EXPORT hux_size hux_fits_count_extensions(const char* filename);

/* Headers of all HDUs of the file, read in one pass: a new array of *count lists, entry i the
 * header of HDU i, null for an HDU whose header is damaged. Null with an error (and *count 0) when
 * the file cannot be read. Free with hux_fits_headers_delete. */
HUX_EXPORT hux_propertylist** hux_fits_load_headers(const char* filename, hux_size* count);
HUX_EXPORT void hux_fits_headers_delete(hux_propertylist** headers, hux_size count);

/* Index of a FITS file: every HDU's header and where its data lies, found in one pass over the
 * headers that steps over damaged ones as hux_fits_count_extensions does. Loads through the index
 * open the file again and read each HDU from its recorded position, without walking the headers,
 * so an image after a damaged header loads as well (tile-compressed images excepted: they are read
 * through cfitsio's own walk). A file that changed since the index was made (size, modification
 * time, another file under the name) is refused with HUX_ERROR_FILE_IO. Null with an error when
 * the file cannot be read or does not begin with a FITS header. */
HUX_EXPORT hux_fits_index* hux_fits_index_load(const char* filename);
/* Null is allowed. */
HUX_EXPORT void hux_fits_index_delete(hux_fits_index* index);
/* Number of HDUs (the primary one included); -1 for null. */
HUX_EXPORT hux_size hux_fits_index_get_size(const hux_fits_index* index);
/* Header of HDU position, owned by the index; null with HUX_ERROR_BAD_FILE_FORMAT for a damaged
 * header and HUX_ERROR_DATA_NOT_FOUND beyond the file's HDUs. */
HUX_EXPORT const hux_propertylist* hux_fits_index_get_header(const hux_fits_index* index, hux_size position);
/* Pixel type that hux_fits_index_load_image with HUX_TYPE_UNSPECIFIED gives for HDU position;
 * HUX_TYPE_INVALID with an error for an HDU without an image. */
HUX_EXPORT hux_type hux_fits_index_get_image_type(const hux_fits_index* index, hux_size position);
/* Plane pnum of HDU position, as hux_image_load loads it. */
HUX_EXPORT hux_image* hux_fits_index_load_image(const hux_fits_index* index, hux_type type, hux_size pnum,
                                                hux_size position);
/* The same into an existing image that owns or borrows a buffer of the plane's size; the values are
 * converted to the image's pixel type and its rejection marks replaced. On failure the image's
 * pixels are undefined. */
HUX_EXPORT hux_error_code hux_fits_index_load_image_into(const hux_fits_index* index, hux_image* image, hux_size pnum,
                                                         hux_size position);

/* Loads plane pnum of each HDU of positions (count entries) through one opening of the file and
 * hands each result to visit(context, i, image) in order, as hux_image_load_each does. */
HUX_EXPORT void hux_fits_index_load_each(const hux_fits_index* index, hux_type type, hux_size pnum,
                                         const hux_size* positions, hux_size count,
                                         void (*visit)(void* context, hux_size i, hux_image* image), void* context);

HUX_END_DECLS

#endif
