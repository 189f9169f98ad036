/*
 * Hands on the library's recorded error: its code, message and place.
 */
#include "vyx/imageError.h"

hux_error_code GetLastHuxErrorCode() { return hux_error_get_code(); }

const char* GetHuxErrorMessage() { return hux_error_get_message(); }

const char* GetHuxErrorWhere() { return hux_error_get_where(); }
