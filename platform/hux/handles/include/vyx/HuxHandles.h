#ifndef VYX_HUX_HANDLES_H
#define VYX_HUX_HANDLES_H

// Owning handles for the hux library's C objects: one deleter per object type and a
// std::unique_ptr alias for each, so that an object is released by the scope that owns it.
//
//   HuxImagePtr window(hux_image_extract(image, 1, 1, 8, 8));
//   if (!window) return;
//   use(window.get());                      // released when window leaves the scope
//
// Header-only; a deleter is compiled only where its type is used, so the statistics and
// aperture handles need libhuxdrs only in the programs that use them.

#include <hux/hux.h>

#include <memory>

namespace vyx {

// Calls the hux release function of the object's type; every one of them accepts null.
struct HuxDeleter {
  void operator()(hux_image* object) const { hux_image_delete(object); }
  void operator()(hux_mask* object) const { hux_mask_delete(object); }
  void operator()(hux_property* object) const { hux_property_delete(object); }
  void operator()(hux_propertylist* object) const { hux_propertylist_delete(object); }
  void operator()(hux_vector* object) const { hux_vector_delete(object); }
  void operator()(hux_bivector* object) const { hux_bivector_delete(object); }
  void operator()(hux_matrix* object) const { hux_matrix_delete(object); }
  void operator()(hux_array* object) const { hux_array_delete(object); }
  void operator()(hux_table* object) const { hux_table_delete(object); }
  void operator()(hux_wcs* object) const { hux_wcs_delete(object); }
  void operator()(hux_stats* object) const { hux_stats_delete(object); }
  void operator()(hux_apertures* object) const { hux_apertures_delete(object); }
  void operator()(hux_fits_index* object) const { hux_fits_index_delete(object); }
};

template <typename Object>
using HuxPtr = std::unique_ptr<Object, HuxDeleter>;

using HuxImagePtr = HuxPtr<hux_image>;
using HuxMaskPtr = HuxPtr<hux_mask>;
using HuxPropertyPtr = HuxPtr<hux_property>;
using HuxPropertyListPtr = HuxPtr<hux_propertylist>;
using HuxVectorPtr = HuxPtr<hux_vector>;
using HuxBivectorPtr = HuxPtr<hux_bivector>;
using HuxMatrixPtr = HuxPtr<hux_matrix>;
using HuxArrayPtr = HuxPtr<hux_array>;
using HuxTablePtr = HuxPtr<hux_table>;
using HuxWcsPtr = HuxPtr<hux_wcs>;
using HuxStatsPtr = HuxPtr<hux_stats>;
using HuxAperturesPtr = HuxPtr<hux_apertures>;
using HuxFitsIndexPtr = HuxPtr<hux_fits_index>;

// Releases an image made over pixels it does not own (hux_image_wrap): the record only, never
// the pixels.
struct HuxUnwrapper {
  void operator()(hux_image* image) const { hux_image_unwrap(image); }
};

using HuxWrappedImagePtr = std::unique_ptr<hux_image, HuxUnwrapper>;

// Takes over a freshly made object: HuxOwned(hux_image_new(...)) gives a HuxImagePtr.
template <typename Object>
HuxPtr<Object> HuxOwned(Object* object) {
  return HuxPtr<Object>(object);
}

}  // namespace vyx

#endif
