// Per-thread last error of the library.
#include <hux/hux_error.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Keeps the last error of each thread as a code, a message and the place that reported it.
// hux_error_set_message overwrites all three and returns the code, so a failing function can
// record and return in one statement. The getters read the same state without changing it. An
// error stays until it is overwritten or hux_error_reset is called, so a non-zero code may stem
// from an earlier call.
struct ErrorState {
  hux_error_code code = HUX_ERROR_NONE;
  std::string message;
  std::string where;
};

// Each thread gets its own state on first use, so an error recorded on a worker thread is not seen
// by the thread that started it.
ErrorState& threadError() {
  thread_local ErrorState state;
  return state;
}

}  // namespace

extern "C" {

hux_error_code hux_error_get_code(void) { return threadError().code; }

// Empty rather than null when there is no error. The pointer leads into this thread's string and
// may dangle after the next error or reset on the same thread.
const char* hux_error_get_message(void) { return threadError().message.c_str(); }

const char* hux_error_get_where(void) { return threadError().where.c_str(); }

void hux_error_reset(void) {
  ErrorState& state = threadError();
  state.code = HUX_ERROR_NONE;
  state.message.clear();
  state.where.clear();
}

const char* hux_error_get_message_default(hux_error_code code) {
  // Without a default label, compilers can warn when a new code lacks a text here.
  switch (code) {
    case HUX_ERROR_NONE:
      return "no error";
    case HUX_ERROR_UNSPECIFIED:
      return "unspecified error";
    case HUX_ERROR_FILE_IO:
      return "file input/output error";
    case HUX_ERROR_BAD_FILE_FORMAT:
      return "bad file format";
    case HUX_ERROR_FILE_NOT_FOUND:
      return "file not found";
    case HUX_ERROR_FILE_NOT_CREATED:
      return "file could not be created";
    case HUX_ERROR_DATA_NOT_FOUND:
      return "data not found";
    case HUX_ERROR_ACCESS_OUT_OF_RANGE:
      return "access out of range";
    case HUX_ERROR_NULL_INPUT:
      return "null input";
    case HUX_ERROR_INCOMPATIBLE_INPUT:
      return "incompatible input";
    case HUX_ERROR_ILLEGAL_INPUT:
      return "illegal input";
    case HUX_ERROR_ILLEGAL_OUTPUT:
      return "illegal output";
    case HUX_ERROR_UNSUPPORTED_MODE:
      return "unsupported mode";
    case HUX_ERROR_SINGULAR_MATRIX:
      return "singular matrix";
    case HUX_ERROR_DIVISION_BY_ZERO:
      return "division by zero";
    case HUX_ERROR_TYPE_MISMATCH:
      return "type mismatch";
    case HUX_ERROR_INVALID_TYPE:
      return "invalid type";
    case HUX_ERROR_CONTINUE:
      return "iteration did not converge";
    case HUX_ERROR_NO_WCS:
      return "no world coordinates";
    case HUX_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    // Has no text of its own and shares the fallback with values outside the enumeration.
    case HUX_ERROR_EOL:
      break;
  }
  return "unknown error";
}

hux_error_code hux_error_set_message(const char* where, hux_error_code code, const char* format, ...) {
  ErrorState& state = threadError();
  state.code = code;
  // A std::string cannot be assigned from a null pointer, so a null place is stored as empty text.
  state.where = where != nullptr ? where : "";
  if (format == nullptr || format[0] == '\0') {
    state.message = hux_error_get_message_default(code);
    return code;
  }
  char text[1024];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 1023 characters and still terminated. The message is replaced only
  // afterwards, so an argument may point into the old one.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // An out-of-range code with the text "index 5 of 3" becomes "access out of range: index 5 of 3".
  state.message = std::string(hux_error_get_message_default(code)) + ": " + text;
  return code;
}

}  // extern "C"
