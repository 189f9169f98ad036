#ifndef VYX_IMAGE_ERROR_H
#define VYX_IMAGE_ERROR_H

#include <hux/hux_error.h>

// The image library's last error of the calling thread.
hux_error_code GetLastHuxErrorCode();
const char* GetHuxErrorMessage();
const char* GetHuxErrorWhere();

#endif
