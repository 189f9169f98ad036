/*
 * Each function forwards to a single library call.
 */
#include "vyx/initHux.h"

#include <hux/hux_init.h>

void InitHux() { hux_init(HUX_INIT_DEFAULT); }

void EndHux() { hux_end(); }

const char* GetHuxVersion() { return hux_get_description(HUX_DESCRIPTION_DEFAULT); }
