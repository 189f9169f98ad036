#ifndef VYX_SIMULATOR_HUX_POINTERS_H
#define VYX_SIMULATOR_HUX_POINTERS_H

#include <hux/hux.h>

#include <memory>

namespace vyx {
namespace simulator {

struct HuxImageDeleter {
  // Images that own their pixels (loaded from files or copied).
  void operator()(hux_image* image) const { hux_image_delete(image); }
};
struct HuxPropertyListDeleter {
  void operator()(hux_propertylist* list) const { hux_propertylist_delete(list); }
};

using HuxImagePtr = std::unique_ptr<hux_image, HuxImageDeleter>;
using HuxPropertyListPtr = std::unique_ptr<hux_propertylist, HuxPropertyListDeleter>;

}  // namespace simulator
}  // namespace vyx

#endif
