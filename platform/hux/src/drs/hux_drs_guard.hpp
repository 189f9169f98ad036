// Exception barrier of the exported functions: nothing escapes into C callers; an allocation
// failure becomes HUX_ERROR_OUT_OF_MEMORY.
#ifndef HUX_DRS_GUARD_HPP
#define HUX_DRS_GUARD_HPP

#include <hux/hux_error.h>

#include <exception>
#include <new>

namespace hux::drs {

// Records the exception being handled as the error of the calling thread; returns its code.
inline hux_error_code recordCurrentException(const char* where) noexcept {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  } catch (const std::exception& error) {
    return hux_error_set_message(where, HUX_ERROR_UNSPECIFIED, "%s", error.what());
  } catch (...) {
    return hux_error_set_message(where, HUX_ERROR_UNSPECIFIED, nullptr);
  }
}

// body(), or onFailure when it throws.
template <typename Result, typename Body>
Result guarded(const char* where, Result onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    recordCurrentException(where);
    return onFailure;
  }
}

// body() for functions that return an error code; the recorded code when it throws.
template <typename Body>
hux_error_code guardedCode(const char* where, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return recordCurrentException(where);
  }
}

}  // namespace hux::drs

#endif
