/* World coordinates of an image header (wcslib). */
#ifndef HUX_WCS_H
#define HUX_WCS_H

#include <hux/hux_types.h>

HUX_BEGIN_DECLS

typedef enum hux_wcs_trans_mode {
  HUX_WCS_PHYS2WORLD = 0, /* pixel (x, y from 1) to world (degrees) */
  HUX_WCS_WORLD2PHYS = 1, /* world to pixel */
  HUX_WCS_WORLD2STD = 2,  /* world to intermediate (standard) coordinates */
  HUX_WCS_PHYS2STD = 3    /* pixel to intermediate coordinates */
} hux_wcs_trans_mode;

/* World-coordinate object of the header's primary description; null with HUX_ERROR_NO_WCS when the
 * header has none. */
HUX_EXPORT hux_wcs* hux_wcs_new_from_propertylist(const hux_propertylist* header);
HUX_EXPORT void hux_wcs_delete(hux_wcs* wcs);

/* Converts each row of from (n rows of naxis columns) with mode; *to receives a new n x naxis matrix
 * and *status (may be null) a new int array with 0 for each converted row, non-zero for a row that
 * failed. Gives HUX_ERROR_UNSPECIFIED when any row failed (outputs are still set). */
HUX_EXPORT hux_error_code hux_wcs_convert(const hux_wcs* wcs, const hux_matrix* from, hux_matrix** to,
                                          hux_array** status, hux_wcs_trans_mode mode);

/* Number of world axes; -1 for null. */
HUX_EXPORT int hux_wcs_get_image_naxis(const hux_wcs* wcs);
/* The linear transformation CDi_j (naxis x naxis), also when the header gave PCi_j/CDELTi; owned by
 * the object. */
HUX_EXPORT const hux_matrix* hux_wcs_get_cd(const hux_wcs* wcs);
/* CRVALi and CRPIXi (vectors of naxis elements) and CTYPEi/CUNITi (string arrays), owned by the object. */
HUX_EXPORT const hux_vector* hux_wcs_get_crval(const hux_wcs* wcs);
HUX_EXPORT const hux_vector* hux_wcs_get_crpix(const hux_wcs* wcs);
HUX_EXPORT const hux_array* hux_wcs_get_ctype(const hux_wcs* wcs);
HUX_EXPORT const hux_array* hux_wcs_get_cunit(const hux_wcs* wcs);

HUX_END_DECLS

#endif
