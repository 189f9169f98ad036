/* Error state of the hux image library.
 *
 * Each thread keeps its own last error. A failing call records it; a succeeding call leaves it as it
 * is, so the error stays set until hux_error_reset. */
#ifndef HUX_ERROR_H
#define HUX_ERROR_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

/* Last error of the calling thread; HUX_ERROR_NONE when there is none. */
HUX_EXPORT hux_error_code hux_error_get_code(void);
/* Text of the last error; "" when there is none. Valid until the thread's next error or reset. */
HUX_EXPORT const char* hux_error_get_message(void);
/* Function in which the last error arose; "" when there is none. */
HUX_EXPORT const char* hux_error_get_where(void);
/* Clears the calling thread's error. */
HUX_EXPORT void hux_error_reset(void);
/* Fixed text of an error code. */
HUX_EXPORT const char* hux_error_get_message_default(hux_error_code code);

/* Records an error for the calling thread and returns code (for library parts and extensions).
 * format may be null; the message is then the code's fixed text. */
HUX_EXPORT hux_error_code hux_error_set_message(const char* where, hux_error_code code, const char* format, ...)
    HUX_PRINTF(3, 4);

/* Records code in the current function. */
#define HUX_ERROR_SET(code, ...) hux_error_set_message(__func__, (code), __VA_ARGS__)

HUX_END_DECLS

#endif
