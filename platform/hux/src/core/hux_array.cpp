// One-dimensional typed arrays with valid flags.
#include "hux_object_util.hpp"
#include "hux_array_impl.hpp"

#include "hux_image_impl.hpp"

#include <memory>
#include <new>
#include <type_traits>

using namespace hux::core;

namespace hux::core {

// Creates typed one-dimensional arrays and reads, writes and invalidates their elements through a
// C interface. The values sit in one vector held by a variant, while a parallel vector of flag
// bytes carries both the validity of each element and the array's length. The type field, the
// active vector and the flags must therefore agree, and creation sets all three together. Element
// access first checks for null and range, then for type, and records a failure as the last error.
// Numeric access converts to and from the stored type, whereas data pointers and strings need the
// exact type.
hux_array* newArray(hux_size n, hux_type type, const char* where) {
  // Checked before the cast to size_t, where a negative n would become a huge count. Zero passes
  // and gives an empty array, for which every index is out of range.
  if (n < 0 || n > HUX_IMAGE_MAX_PIXELS) {
    hux_error_set_message(where, HUX_ERROR_ILLEGAL_INPUT, "size %lld", n);
    return nullptr;
  }
  try {
    // The unique_ptr frees the half-built array when the type is refused or a vector allocation
    // throws; ownership leaves it only at release().
    auto array = std::make_unique<hux_array>();
    array->type = type;
    const size_t count = static_cast<size_t>(n);
    switch (type) {
      case HUX_TYPE_INT:
        array->values = std::vector<int>(count);
        break;
      case HUX_TYPE_LONG_LONG:
        array->values = std::vector<long long>(count);
        break;
      case HUX_TYPE_FLOAT:
        array->values = std::vector<float>(count);
        break;
      case HUX_TYPE_DOUBLE:
        array->values = std::vector<double>(count);
        break;
      case HUX_TYPE_STRING:
        array->values = std::vector<std::string>(count);
        break;
      default:
        hux_error_set_message(where, HUX_ERROR_INVALID_TYPE, "array type %d", static_cast<int>(type));
        return nullptr;
    }
    // This also sets the length, since size() counts the flags. Three ints start as 0, 0, 0 and
    // valid; three strings start invalid, so hux_array_get_string gives null for them until they
    // are set.
    array->valid.assign(count, type == HUX_TYPE_STRING ? 0 : 1);
    return array.release();
  } catch (const std::bad_alloc&) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, "array of %lld", n);
    return nullptr;
  }
}

}  // namespace hux::core

namespace {

bool checkArray(const hux_array* array, const char* where) { return checkInput(array, "array", where); }

// The null test has to come first because the range test reads the array's size. An array of 3
// accepts 0 to 2.
bool checkIndex(const hux_array* array, hux_size i, const char* where) {
  if (!checkArray(array, where)) {
    return false;
  }
  if (i < 0 || i >= static_cast<hux_size>(array->size())) {
    hux_error_set_message(where, HUX_ERROR_ACCESS_OUT_OF_RANGE, "index %lld of %zu", i, array->size());
    return false;
  }
  return true;
}

// No conversion happens here: T must be the stored element type. The pointer leads into the
// array's own storage, so it ends with the array, and writing through it leaves the valid flags as
// they were. An empty array may give null with no error recorded.
template <typename T>
T* typedData(hux_array* array, const char* where) {
  if (!checkArray(array, where)) {
    return nullptr;
  }
  auto* values = std::get_if<std::vector<T>>(&array->values);
  if (values == nullptr) {
    hux_error_set_message(where, HUX_ERROR_TYPE_MISMATCH, "array type %d", static_cast<int>(array->type));
    return nullptr;
  }
  return values->data();
}

// Numeric element i as Result (a real element made integral is truncated and saturated); 0 with an
// error for a string array or a bad index.
template <typename Result>
Result numericAs(const hux_array* array, hux_size i, int* is_invalid, const char* where) {
  // Set before the checks, so that each failing exit leaves -1 behind. After a successful look-up
  // it becomes 0 for a valid element and 1 for an invalid one.
  if (is_invalid != nullptr) {
    *is_invalid = -1;
  }
  if (!checkIndex(array, i, where)) {
    return 0;
  }
  if (array->type == HUX_TYPE_STRING) {
    hux_error_set_message(where, HUX_ERROR_TYPE_MISMATCH, "string array");
    return 0;
  }
  // An invalid element is no error: its stored value is still returned, and this flag is the only
  // sign of its state.
  if (is_invalid != nullptr) {
    *is_invalid = array->valid[static_cast<size_t>(i)] ? 0 : 1;
  }
  return std::visit(
      [i](const auto& values) -> Result {
        using T = typename std::decay_t<decltype(values)>::value_type;
        // String arrays were turned away above, but std::visit compiles the lambda for each
        // alternative of the variant, so the string case still needs a branch that compiles.
        if constexpr (!std::is_arithmetic_v<T>) {
          return 0;
        } else if constexpr (std::is_integral_v<Result> && std::is_floating_point_v<T>) {
          // A plain cast of a real value outside the integer range is undefined in C++, so the
          // conversion goes through toPixelTruncated. A stored 2.9 read as long long gives 2.
          return toPixelTruncated<Result>(static_cast<double>(values[static_cast<size_t>(i)]));
        } else {
          // Exact for a long long read as long long. Read as double, integers beyond 2^53 may be
          // rounded: 9007199254740993 becomes 9007199254740992.
          return static_cast<Result>(values[static_cast<size_t>(i)]);
        }
      },
      array->values);
}

double numericValue(const hux_array* array, hux_size i, int* is_invalid, const char* where) {
  return numericAs<double>(array, i, is_invalid, where);
}

}  // namespace

extern "C" {

hux_array* hux_array_new(hux_size n, hux_type type) { return newArray(n, type, __func__); }

hux_array* hux_array_duplicate(const hux_array* array) { return copyObject(array, "array", __func__); }

void hux_array_delete(hux_array* array) { delete array; }

// An empty array gives 0, so -1 tells a null array apart from it.
hux_size hux_array_get_size(const hux_array* array) {
  return checkArray(array, __func__) ? static_cast<hux_size>(array->size()) : -1;
}

hux_type hux_array_get_type(const hux_array* array) {
  return checkArray(array, __func__) ? array->type : HUX_TYPE_INVALID;
}

int* hux_array_get_data_int(hux_array* array) { return typedData<int>(array, __func__); }
long long* hux_array_get_data_long_long(hux_array* array) { return typedData<long long>(array, __func__); }
float* hux_array_get_data_float(hux_array* array) { return typedData<float>(array, __func__); }
double* hux_array_get_data_double(hux_array* array) { return typedData<double>(array, __func__); }

double hux_array_get(const hux_array* array, hux_size i, int* is_invalid) {
  return numericValue(array, i, is_invalid, __func__);
}

// The element passes through double, which holds every 32-bit int exactly, so int elements come
// back unchanged.
int hux_array_get_int(const hux_array* array, hux_size i, int* is_invalid) {
  return toPixelTruncated<int>(numericValue(array, i, is_invalid, __func__));
}

double hux_array_get_double(const hux_array* array, hux_size i, int* is_invalid) {
  return numericValue(array, i, is_invalid, __func__);
}

// Asks for long long directly instead of going through numericValue, because the detour over
// double would round large integers.
long long hux_array_get_long_long(const hux_array* array, hux_size i, int* is_invalid) {
  return numericAs<long long>(array, i, is_invalid, __func__);
}

// Null has two meanings: an invalid element, for which no error is recorded, or a failed check,
// for which one is. A non-null pointer leads into the stored string and holds until that element
// is set again or the array is deleted.
const char* hux_array_get_string(const hux_array* array, hux_size i) {
  if (!checkIndex(array, i, __func__)) {
    return nullptr;
  }
  const auto* values = std::get_if<std::vector<std::string>>(&array->values);
  if (values == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_TYPE_MISMATCH, "array type %d", static_cast<int>(array->type));
    return nullptr;
  }
  return array->valid[static_cast<size_t>(i)] ? (*values)[static_cast<size_t>(i)].c_str() : nullptr;
}

hux_error_code hux_array_set(hux_array* array, hux_size i, double value) {
  if (!checkIndex(array, i, __func__)) {
    // checkIndex has just recorded the reason, so its code is passed on.
    return hux_error_get_code();
  }
  // Needed before the visit, which skips strings silently; without this test the element would be
  // marked valid although nothing was stored.
  if (array->type == HUX_TYPE_STRING) {
    return hux_error_set_message(__func__, HUX_ERROR_TYPE_MISMATCH, "string array");
  }
  std::visit(
      [i, value](auto& values) {
        using T = typename std::decay_t<decltype(values)>::value_type;
        if constexpr (std::is_arithmetic_v<T>) {
          // The value arrives as a double, so some integers beyond 2^53 cannot reach a long long
          // array this way; the data pointer can store them.
          values[static_cast<size_t>(i)] = toPixelTruncated<T>(value);
        }
      },
      array->values);
  array->valid[static_cast<size_t>(i)] = 1;
  return HUX_ERROR_NONE;
}

hux_error_code hux_array_set_int(hux_array* array, hux_size i, int value) { return hux_array_set(array, i, value); }

hux_error_code hux_array_set_double(hux_array* array, hux_size i, double value) {
  return hux_array_set(array, i, value);
}

hux_error_code hux_array_set_string(hux_array* array, hux_size i, const char* value) {
  if (!checkIndex(array, i, __func__)) {
    return hux_error_get_code();
  }
  auto* values = std::get_if<std::vector<std::string>>(&array->values);
  if (values == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_TYPE_MISMATCH, "array type %d", static_cast<int>(array->type));
  }
  // A null value only clears the flag. The old text stays in the vector, though
  // hux_array_get_string no longer gives it out.
  if (value == nullptr) {
    return hux_array_set_invalid(array, i);
  }
  // The text is copied, so the caller keeps its own buffer. The flag is set only after the copy,
  // so a failed allocation leaves the element's state as it was.
  try {
    (*values)[static_cast<size_t>(i)] = value;
  } catch (const std::bad_alloc&) {
    return hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  array->valid[static_cast<size_t>(i)] = 1;
  return HUX_ERROR_NONE;
}

// Only the flag changes: a numeric element keeps its value, and hux_array_get still returns it
// with is_invalid set to 1.
hux_error_code hux_array_set_invalid(hux_array* array, hux_size i) {
  if (!checkIndex(array, i, __func__)) {
    return hux_error_get_code();
  }
  array->valid[static_cast<size_t>(i)] = 0;
  return HUX_ERROR_NONE;
}

// Gives the stored flag, 1 or 0, and -1 on failure, which also counts as true in a plain
// condition.
int hux_array_is_valid(const hux_array* array, hux_size i) {
  return checkIndex(array, i, __func__) ? array->valid[static_cast<size_t>(i)] : -1;
}

hux_size hux_array_count_invalid(const hux_array* array) {
  if (!checkArray(array, __func__)) {
    return -1;
  }
  hux_size count = 0;
  for (unsigned char flag : array->valid) {
    count += flag ? 0 : 1;
  }
  return count;
}

}  // extern "C"
