/* FITS file queries. */
#ifndef HUX_FITS_H
#define HUX_FITS_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* Number of extensions (HDUs after the primary one); -1 with an error when the file cannot be read. */
HUX_EXPORT hux_size hux_fits_count_extensions(const char* filename);

HUX_END_DECLS

#endif
