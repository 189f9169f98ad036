/* The hux image library: core (libhuxcore) and data reduction (libhuxdrs). */
#ifndef HUX_H
#define HUX_H

#include <hux/hux_types.h>
#include <hux/hux_error.h>
#include <hux/hux_init.h>
#include <hux/hux_image.h>
#include <hux/hux_mask.h>
#include <hux/hux_property.h>
#include <hux/hux_propertylist.h>
#include <hux/hux_vector.h>
#include <hux/hux_bivector.h>
#include <hux/hux_matrix.h>
#include <hux/hux_array.h>
#include <hux/hux_table.h>
#include <hux/hux_wcs.h>
#include <hux/hux_fits.h>
#include <hux/hux_drs.h>

#endif
