// Argument checks and copies shared by the object units.
#ifndef HUX_OBJECT_UTIL_HPP
#define HUX_OBJECT_UTIL_HPP

#include <hux/hux_error.h>

#include <new>

namespace hux::core {

// False with HUX_ERROR_NULL_INPUT ("<what> is null") recorded under where when object is null.
inline bool checkInput(const void* object, const char* what, const char* where) {
  if (object == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "%s is null", what);
    return false;
  }
  return true;
}

// New copy of object; null with the error recorded when object is null or memory runs out.
template <typename T>
T* copyObject(const T* object, const char* what, const char* where) {
  if (!checkInput(object, what, where)) {
    return nullptr;
  }
  try {
    return new T(*object);
  } catch (const std::bad_alloc&) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, "copy of a %s", what);
    return nullptr;
  }
}

}  // namespace hux::core

#endif
