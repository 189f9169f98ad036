// Properties: one named, typed value with a comment.
#include "hux_object_util.hpp"
#include "hux_property_impl.hpp"

#include <hux/hux_error.h>

#include <climits>
#include <cmath>
#include <new>

using namespace hux::core;

namespace hux::core {

// Implements a single named value whose type can change during its life. Integers, booleans and
// characters share one long long field, reals share a double, and strings have their own field;
// the type tells which one counts. Setters funnel into setValue, which stores the value and then
// the type, so setting a value also retypes the property. Numeric getters funnel into integerValue
// and realValue, which convert between numeric types where they can and otherwise record a type
// mismatch and return zero.
bool isPropertyType(hux_type type) {
  switch (type) {
    case HUX_TYPE_BOOL:
    case HUX_TYPE_CHAR:
    case HUX_TYPE_STRING:
    case HUX_TYPE_INT:
    case HUX_TYPE_LONG:
    case HUX_TYPE_LONG_LONG:
    case HUX_TYPE_FLOAT:
    case HUX_TYPE_DOUBLE:
      return true;
    default:
      return false;
  }
}

// The name is copied into the property, and the caller owns the result. Errors are recorded under
// where, so they carry the name of the function that asked.
hux_property* newProperty(const char* name, hux_type type, const char* where) {
  if (name == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "property name is null");
    return nullptr;
  }
  if (!isPropertyType(type)) {
    hux_error_set_message(where, HUX_ERROR_INVALID_TYPE, "property type %d", static_cast<int>(type));
    return nullptr;
  }
  try {
    hux_property* property = new hux_property;
    property->name = name;
    property->type = type;
    return property;
  } catch (const std::bad_alloc&) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
    return nullptr;
  }
}

}  // namespace hux::core

namespace {

bool checkProperty(const hux_property* property, const char* where) { return checkInput(property, "property", where); }

// CHAR is left out although it is kept in the same integer field, so the integer and real getters
// refuse a character.
bool isIntegerType(hux_type type) {
  return type == HUX_TYPE_BOOL || type == HUX_TYPE_INT || type == HUX_TYPE_LONG || type == HUX_TYPE_LONG_LONG;
}

bool isRealType(hux_type type) { return type == HUX_TYPE_FLOAT || type == HUX_TYPE_DOUBLE; }

hux_error_code mismatch(const hux_property* property, const char* where) {
  return hux_error_set_message(where, HUX_ERROR_TYPE_MISMATCH, "%s has type %d", property->name.c_str(),
                               static_cast<int>(property->type));
}

// Integer value within [low, high]; 0 with a type mismatch otherwise.
long long integerValue(const hux_property* property, long long low, long long high, const char* where) {
  if (!checkProperty(property, where)) {
    return 0;
  }
  // A value outside the caller's range is reported as a type mismatch too, not cut down. A
  // LONG_LONG of 3000000000 read as int exceeds INT_MAX (2147483647) and gives 0 with the error.
  if (!isIntegerType(property->type) || property->integer < low || property->integer > high) {
    mismatch(property, where);
    return 0;
  }
  return property->integer;
}

double realValue(const hux_property* property, const char* where) {
  if (!checkProperty(property, where)) {
    return 0.0;
  }
  if (isRealType(property->type)) {
    return property->real;
  }
  if (isIntegerType(property->type)) {
    // Integers beyond 2^53 may be rounded here: 9007199254740993 becomes 9007199254740992.
    return static_cast<double>(property->integer);
  }
  mismatch(property, where);
  return 0.0;
}

// Runs store on the property and changes the type only after it succeeds, so running out of memory
// leaves the old type in place. Only std::bad_alloc is caught.
template <typename Store>
hux_error_code setValue(hux_property* property, hux_type type, const char* where, Store store) {
  if (!checkProperty(property, where)) {
    return hux_error_get_code();
  }
  try {
    store(*property);
  } catch (const std::bad_alloc&) {
    return hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  property->type = type;
  return HUX_ERROR_NONE;
}

// The fields not in use are reset, so no old real or text stays behind when the type changes.
hux_error_code setInteger(hux_property* property, hux_type type, long long value, const char* where) {
  return setValue(property, type, where, [value](hux_property& p) {
    p.integer = value;
    p.real = 0.0;
    p.text.clear();
  });
}

hux_error_code setReal(hux_property* property, hux_type type, double value, const char* where) {
  return setValue(property, type, where, [value](hux_property& p) {
    p.real = value;
    p.integer = 0;
    p.text.clear();
  });
}

}  // namespace

extern "C" {

hux_property* hux_property_new(const char* name, hux_type type) { return newProperty(name, type, __func__); }

hux_property* hux_property_duplicate(const hux_property* property) {
  return copyObject(property, "property", __func__);
}

void hux_property_delete(hux_property* property) { delete property; }

const char* hux_property_get_name(const hux_property* property) {
  return checkProperty(property, __func__) ? property->name.c_str() : nullptr;
}

const char* hux_property_get_comment(const hux_property* property) {
  if (!checkProperty(property, __func__)) {
    return nullptr;
  }
  // Null means that no comment was set, while an empty comment comes back as an empty string.
  return property->hasComment ? property->comment.c_str() : nullptr;
}

hux_type hux_property_get_type(const hux_property* property) {
  return checkProperty(property, __func__) ? property->type : HUX_TYPE_INVALID;
}

hux_size hux_property_get_size(const hux_property* property) {
  if (!checkProperty(property, __func__)) {
    return -1;
  }
  // Strings count their terminating zero, so "abc" has size 4; the other types have size 1.
  return property->type == HUX_TYPE_STRING ? static_cast<hux_size>(property->text.size()) + 1 : 1;
}

int hux_property_get_bool(const hux_property* property) {
  // The full long long range is allowed, so only a wrong type can fail here, and a non-zero value
  // of an integer type reads as 1.
  return integerValue(property, LLONG_MIN, LLONG_MAX, __func__) != 0 ? 1 : 0;
}

char hux_property_get_char(const hux_property* property) {
  if (!checkProperty(property, __func__)) {
    return '\0';
  }
  // Characters are read strictly: an INT is refused even if its value would fit a char.
  if (property->type != HUX_TYPE_CHAR) {
    mismatch(property, __func__);
    return '\0';
  }
  return static_cast<char>(property->integer);
}

int hux_property_get_int(const hux_property* property) {
  return static_cast<int>(integerValue(property, INT_MIN, INT_MAX, __func__));
}

long hux_property_get_long(const hux_property* property) {
  // Where long has 32 bits, these limits refuse larger LONG_LONG values; where it has 64 bits,
  // they let them all through.
  return static_cast<long>(integerValue(property, LONG_MIN, LONG_MAX, __func__));
}

long long hux_property_get_long_long(const hux_property* property) {
  return integerValue(property, LLONG_MIN, LLONG_MAX, __func__);
}

// Takes the value as a double first, so a DOUBLE or a large integer can lose digits in the float.
float hux_property_get_float(const hux_property* property) { return static_cast<float>(realValue(property, __func__)); }

double hux_property_get_double(const hux_property* property) { return realValue(property, __func__); }

const char* hux_property_get_string(const hux_property* property) {
  if (!checkProperty(property, __func__)) {
    return nullptr;
  }
  if (property->type != HUX_TYPE_STRING) {
    mismatch(property, __func__);
    return nullptr;
  }
  // The pointer leads into the property and lasts until its text is changed or it is deleted.
  return property->text.c_str();
}

hux_error_code hux_property_set_bool(hux_property* property, int value) {
  return setInteger(property, HUX_TYPE_BOOL, value != 0 ? 1 : 0, __func__);
}

hux_error_code hux_property_set_char(hux_property* property, char value) {
  return setInteger(property, HUX_TYPE_CHAR, value, __func__);
}

hux_error_code hux_property_set_int(hux_property* property, int value) {
  return setInteger(property, HUX_TYPE_INT, value, __func__);
}

hux_error_code hux_property_set_long(hux_property* property, long value) {
  return setInteger(property, HUX_TYPE_LONG, value, __func__);
}

hux_error_code hux_property_set_long_long(hux_property* property, long long value) {
  return setInteger(property, HUX_TYPE_LONG_LONG, value, __func__);
}

hux_error_code hux_property_set_float(hux_property* property, float value) {
  return setReal(property, HUX_TYPE_FLOAT, value, __func__);
}

hux_error_code hux_property_set_double(hux_property* property, double value) {
  return setReal(property, HUX_TYPE_DOUBLE, value, __func__);
}

hux_error_code hux_property_set_string(hux_property* property, const char* value) {
  if (value == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "string value is null");
  }
  return setValue(property, HUX_TYPE_STRING, __func__, [value](hux_property& p) {
    // The text assignment is the one step that can throw, so it comes first: on failure the
    // numbers and the type are still the old ones.
    p.text = value;
    p.integer = 0;
    p.real = 0.0;
  });
}

hux_error_code hux_property_set_comment(hux_property* property, const char* comment) {
  // setValue writes a type in any case, so the present one is passed to keep it unchanged. The
  // check before reading it protects against a null property, which setValue then refuses.
  return setValue(property, checkProperty(property, __func__) ? property->type : HUX_TYPE_INVALID, __func__,
                  [comment](hux_property& p) {
                    // A null comment removes the present one; hasComment keeps that state apart
                    // from an empty comment.
                    p.hasComment = comment != nullptr;
                    p.comment = comment != nullptr ? comment : "";
                  });
}

}  // extern "C"
