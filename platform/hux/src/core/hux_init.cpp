// Library start, end and description.
#include <hux/hux_init.h>

#include <fitsio.h>
#include <wcslib/wcslib.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

extern "C" {

void hux_init(unsigned /*mode*/) {
  // Nothing to prepare: the back ends need no start-up; kept for callers that start the library.
}

void hux_end(void) {}

const char* hux_get_description(unsigned /*mode*/) {
  static std::once_flag once;
  static std::string text;
  std::call_once(once, [] {
    float fitsVersion = 0.0f;
    fits_get_version(&fitsVersion);
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "hux 1.0 (cfitsio %.2f, wcslib %s)", static_cast<double>(fitsVersion),
                  wcslib_version(nullptr));
    text = buffer;
  });
  return text.c_str();
}

void hux_free(void* memory) { std::free(memory); }

}  // extern "C"
