#ifndef VYX_IMAGELIBS_HEADER_KEYS_H
#define VYX_IMAGELIBS_HEADER_KEYS_H

#include <hux/hux_propertylist.h>

#include <string>

namespace vyx {
namespace detail {

// Header values that read as 0, false or an empty text when the key is missing, without
// touching the library's error state.
inline int HeaderInt(const hux_propertylist* header, const char* key) {
  return hux_propertylist_has(header, key) ? hux_propertylist_get_int(header, key) : 0;
}

// An integer such as an axis length, whole (64 bits), as the header writes it.
inline long long HeaderSize(const hux_propertylist* header, const char* key) {
  return hux_propertylist_has(header, key) ? hux_propertylist_get_long_long(header, key) : 0;
}

inline bool HeaderBool(const hux_propertylist* header, const char* key) {
  return hux_propertylist_has(header, key) && hux_propertylist_get_bool(header, key) != 0;
}

inline std::string HeaderText(const hux_propertylist* header, const char* key) {
  if (!hux_propertylist_has(header, key)) return std::string();
  const char* text = hux_propertylist_get_string(header, key);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace detail
}  // namespace vyx

#endif
