/* Library start, end and description. */
#ifndef HUX_INIT_H
#define HUX_INIT_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* Prepares the library; may be called any number of times. */
HUX_EXPORT void hux_init(unsigned mode);
/* Ends the use of the library. Objects still alive stay valid. */
HUX_EXPORT void hux_end(void);
/* Version text of the library and of its back ends. */
HUX_EXPORT const char* hux_get_description(unsigned mode);

/* Releases memory that a hux call handed over to the caller (for instance the buffer returned by
 * hux_image_unwrap of an image that owned it). Null is allowed. */
HUX_EXPORT void hux_free(void* memory);

HUX_END_DECLS

#endif
