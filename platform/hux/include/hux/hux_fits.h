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

HUX_END_DECLS

#endif
