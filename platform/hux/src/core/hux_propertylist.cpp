// Property lists: ordered, typed header keywords.
#include "hux_object_util.hpp"
#include "hux_property_impl.hpp"

#include <hux/hux_error.h>

#include <algorithm>
#include <cstring>
#include <new>

using namespace hux::core;

namespace {

// Keeps an ordered list of properties that it owns, with names that may occur more than once.
// Reads by name go through propertyForRead and then a property getter, appends build a property
// and hand it to appendOwned, and updates change the first match or fall back to an append. Name
// searches run from the front and compare exactly, so the first of several equal names is the one
// found. Because each property is allocated on its own, a pointer to one survives growth of the
// list, but not its removal.
bool checkList(const hux_propertylist* list, const char* where) { return checkInput(list, "property list", where); }

// First property of that name, or null (no error recorded).
hux_property* findProperty(const hux_propertylist* list, const char* name) {
  // Null arguments count as not found, which hux_propertylist_has and updateValue rely on.
  if (list == nullptr || name == nullptr) {
    return nullptr;
  }
  for (const auto& property : list->properties) {
    if (property->name == name) {
      return property.get();
    }
  }
  return nullptr;
}

// The named property for a typed read; null with HUX_ERROR_DATA_NOT_FOUND when missing.
const hux_property* propertyForRead(const hux_propertylist* list, const char* name, const char* where) {
  if (!checkList(list, where)) {
    return nullptr;
  }
  if (name == nullptr) {
    hux_error_set_message(where, HUX_ERROR_NULL_INPUT, "property name is null");
    return nullptr;
  }
  const hux_property* property = findProperty(list, name);
  if (property == nullptr) {
    hux_error_set_message(where, HUX_ERROR_DATA_NOT_FOUND, "no property %s", name);
  }
  return property;
}

// Reads the named property with a property getter; missing gives fallback.
template <typename T, typename Getter>
T readValue(const hux_propertylist* list, const char* name, T fallback, Getter get, const char* where) {
  const hux_property* property = propertyForRead(list, name, where);
  // The fallback serves only a failed lookup. When the property exists but has an unsuitable type,
  // get returns its own zero or null and records the error under its own name instead of where.
  return property != nullptr ? get(property) : fallback;
}

// Takes ownership of property whether it succeeds or not. A null property means that creating it
// failed earlier, so the error already recorded is passed on.
hux_error_code appendOwned(hux_propertylist* list, hux_property* property, const char* where) {
  if (property == nullptr) {
    return hux_error_get_code();
  }
  try {
    // If the vector cannot grow, no unique_ptr holds the property yet, so the handler has to
    // delete it.
    list->properties.emplace_back(property);
  } catch (const std::bad_alloc&) {
    delete property;
    return hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  return HUX_ERROR_NONE;
}

// Appends a new property of name and type, set by set(property).
template <typename Setter>
hux_error_code appendValue(hux_propertylist* list, const char* name, hux_type type, Setter set, const char* where) {
  if (!checkList(list, where)) {
    return hux_error_get_code();
  }
  // The list is not searched for the name first, so appending an existing name adds a second
  // property behind the first. newProperty also refuses a null name.
  hux_property* property = newProperty(name, type, where);
  if (property == nullptr) {
    return hux_error_get_code();
  }
  const hux_error_code code = set(property);
  // Setting can fail, for example with a null string value; the new property is not in the list
  // yet and is freed here.
  if (code != HUX_ERROR_NONE) {
    delete property;
    return code;
  }
  return appendOwned(list, property, where);
}

// Sets the first property of name with set(property), or appends one.
template <typename Setter>
hux_error_code updateValue(hux_propertylist* list, const char* name, hux_type type, Setter set, const char* where) {
  if (!checkList(list, where)) {
    return hux_error_get_code();
  }
  hux_property* property = findProperty(list, name);
  // An updated property keeps its place and its comment, but takes the type of the setter:
  // updating a DOUBLE with an int makes it an INT. A null name finds nothing and is then refused
  // by the append.
  return property != nullptr ? set(property) : appendValue(list, name, type, set, where);
}

}  // namespace

extern "C" {

hux_propertylist* hux_propertylist_new(void) {
  // The non-throwing new gives null on failure, so no exception leaves this C function.
  hux_propertylist* list = new (std::nothrow) hux_propertylist;
  if (list == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  }
  return list;
}

hux_propertylist* hux_propertylist_duplicate(const hux_propertylist* list) {
  if (!checkList(list, __func__)) {
    return nullptr;
  }
  hux_propertylist* copy = hux_propertylist_new();
  // The copy is a different list from the source, so this call takes the plain loop in
  // hux_propertylist_append and does not come back here. A copy that is only partly filled is
  // deleted.
  if (copy != nullptr && hux_propertylist_append(copy, list) != HUX_ERROR_NONE) {
    hux_propertylist_delete(copy);
    return nullptr;
  }
  return copy;
}

void hux_propertylist_delete(hux_propertylist* list) { delete list; }

hux_size hux_propertylist_get_size(const hux_propertylist* list) {
  return checkList(list, __func__) ? static_cast<hux_size>(list->properties.size()) : -1;
}

int hux_propertylist_is_empty(const hux_propertylist* list) {
  return checkList(list, __func__) ? (list->properties.empty() ? 1 : 0) : -1;
}

// The property still belongs to the list and must not be deleted by the caller. Index 0 is the
// first property, and the order is that of appending.
hux_property* hux_propertylist_get_modifiable(hux_propertylist* list, hux_size index) {
  if (!checkList(list, __func__)) {
    return nullptr;
  }
  if (index < 0 || index >= static_cast<hux_size>(list->properties.size())) {
    hux_error_set_message(__func__, HUX_ERROR_ACCESS_OUT_OF_RANGE, "index %lld of %zu", index, list->properties.size());
    return nullptr;
  }
  return list->properties[static_cast<size_t>(index)].get();
}

const hux_property* hux_propertylist_get(const hux_propertylist* list, hux_size index) {
  // The cast allows one lookup to serve both forms; it only reads the list, and the result is
  // const again. An index error is recorded under the name of the modifiable form.
  return hux_propertylist_get_modifiable(const_cast<hux_propertylist*>(list), index);
}

const hux_property* hux_propertylist_get_property(const hux_propertylist* list, const char* name) {
  return propertyForRead(list, name, __func__);
}

// Finding nothing is a normal answer here, so no error is recorded, not even for a null list or
// name.
int hux_propertylist_has(const hux_propertylist* list, const char* name) {
  return findProperty(list, name) != nullptr ? 1 : 0;
}

hux_type hux_propertylist_get_type(const hux_propertylist* list, const char* name) {
  const hux_property* property = propertyForRead(list, name, __func__);
  return property != nullptr ? property->type : HUX_TYPE_INVALID;
}

const char* hux_propertylist_get_comment(const hux_propertylist* list, const char* name) {
  const hux_property* property = propertyForRead(list, name, __func__);
  // Null can mean a missing property or one without a comment; only the first case records an
  // error.
  return property != nullptr ? hux_property_get_comment(property) : nullptr;
}

int hux_propertylist_get_bool(const hux_propertylist* list, const char* name) {
  // A missing keyword and a stored false both give 0, so the caller needs the error state to tell
  // them apart. The same holds for the zero results of the numeric getters below.
  return readValue(list, name, 0, hux_property_get_bool, __func__);
}
char hux_propertylist_get_char(const hux_propertylist* list, const char* name) {
  return readValue(list, name, '\0', hux_property_get_char, __func__);
}
int hux_propertylist_get_int(const hux_propertylist* list, const char* name) {
  return readValue(list, name, 0, hux_property_get_int, __func__);
}
long hux_propertylist_get_long(const hux_propertylist* list, const char* name) {
  return readValue(list, name, 0L, hux_property_get_long, __func__);
}
long long hux_propertylist_get_long_long(const hux_propertylist* list, const char* name) {
  return readValue(list, name, 0LL, hux_property_get_long_long, __func__);
}
float hux_propertylist_get_float(const hux_propertylist* list, const char* name) {
  return readValue(list, name, 0.0f, hux_property_get_float, __func__);
}
double hux_propertylist_get_double(const hux_propertylist* list, const char* name) {
  return readValue(list, name, 0.0, hux_property_get_double, __func__);
}
const char* hux_propertylist_get_string(const hux_propertylist* list, const char* name) {
  // The cast gives the fallback the type that the getter returns, since nullptr alone would make T
  // a different type. The text returned belongs to the property in the list.
  return readValue(list, name, static_cast<const char*>(nullptr), hux_property_get_string, __func__);
}

hux_error_code hux_propertylist_append_bool(hux_propertylist* list, const char* name, int value) {
  return appendValue(
      list, name, HUX_TYPE_BOOL, [=](hux_property* p) { return hux_property_set_bool(p, value); }, __func__);
}
hux_error_code hux_propertylist_append_char(hux_propertylist* list, const char* name, char value) {
  return appendValue(
      list, name, HUX_TYPE_CHAR, [=](hux_property* p) { return hux_property_set_char(p, value); }, __func__);
}
hux_error_code hux_propertylist_append_int(hux_propertylist* list, const char* name, int value) {
  return appendValue(
      list, name, HUX_TYPE_INT, [=](hux_property* p) { return hux_property_set_int(p, value); }, __func__);
}
hux_error_code hux_propertylist_append_long(hux_propertylist* list, const char* name, long value) {
  return appendValue(
      list, name, HUX_TYPE_LONG, [=](hux_property* p) { return hux_property_set_long(p, value); }, __func__);
}
hux_error_code hux_propertylist_append_long_long(hux_propertylist* list, const char* name, long long value) {
  return appendValue(
      list, name, HUX_TYPE_LONG_LONG, [=](hux_property* p) { return hux_property_set_long_long(p, value); }, __func__);
}
hux_error_code hux_propertylist_append_float(hux_propertylist* list, const char* name, float value) {
  return appendValue(
      list, name, HUX_TYPE_FLOAT, [=](hux_property* p) { return hux_property_set_float(p, value); }, __func__);
}
hux_error_code hux_propertylist_append_double(hux_propertylist* list, const char* name, double value) {
  return appendValue(
      list, name, HUX_TYPE_DOUBLE, [=](hux_property* p) { return hux_property_set_double(p, value); }, __func__);
}
hux_error_code hux_propertylist_append_string(hux_propertylist* list, const char* name, const char* value) {
  // The lambda captures just the pointer, which is enough because the property copies the text
  // before this call returns. A null value is refused by the setter, and nothing is appended.
  return appendValue(
      list, name, HUX_TYPE_STRING, [=](hux_property* p) { return hux_property_set_string(p, value); }, __func__);
}

hux_error_code hux_propertylist_append_property(hux_propertylist* list, const hux_property* property) {
  if (!checkList(list, __func__)) {
    return hux_error_get_code();
  }
  // Appends a copy, so the caller keeps its own property. A null property makes the duplicate
  // fail, and appendOwned returns that error.
  return appendOwned(list, hux_property_duplicate(property), __func__);
}

hux_error_code hux_propertylist_append(hux_propertylist* list, const hux_propertylist* other) {
  if (!checkList(list, __func__) || !checkList(other, __func__)) {
    return hux_error_get_code();
  }
  // Appending a list to itself would grow the vector while the loop below walks through it, which
  // breaks the iterators. A copy is appended instead, so a list of A, B becomes A, B, A, B.
  if (list == other) {
    hux_propertylist* copy = hux_propertylist_duplicate(other);
    const hux_error_code code = copy != nullptr ? hux_propertylist_append(list, copy) : hux_error_get_code();
    hux_propertylist_delete(copy);
    return code;
  }
  for (const auto& property : other->properties) {
    const hux_error_code code = hux_propertylist_append_property(list, property.get());
    // Stops at the first failure; properties appended before it stay in the list.
    if (code != HUX_ERROR_NONE) {
      return code;
    }
  }
  return HUX_ERROR_NONE;
}

// Changes only the first property of this name; later ones with the same name keep their values.
hux_error_code hux_propertylist_update_bool(hux_propertylist* list, const char* name, int value) {
  return updateValue(
      list, name, HUX_TYPE_BOOL, [=](hux_property* p) { return hux_property_set_bool(p, value); }, __func__);
}
hux_error_code hux_propertylist_update_int(hux_propertylist* list, const char* name, int value) {
  return updateValue(
      list, name, HUX_TYPE_INT, [=](hux_property* p) { return hux_property_set_int(p, value); }, __func__);
}
hux_error_code hux_propertylist_update_long_long(hux_propertylist* list, const char* name, long long value) {
  return updateValue(
      list, name, HUX_TYPE_LONG_LONG, [=](hux_property* p) { return hux_property_set_long_long(p, value); }, __func__);
}
hux_error_code hux_propertylist_update_double(hux_propertylist* list, const char* name, double value) {
  return updateValue(
      list, name, HUX_TYPE_DOUBLE, [=](hux_property* p) { return hux_property_set_double(p, value); }, __func__);
}
hux_error_code hux_propertylist_update_string(hux_propertylist* list, const char* name, const char* value) {
  // With a null value the call fails in both cases: an existing property keeps its old value, and
  // a missing one is not created.
  return updateValue(
      list, name, HUX_TYPE_STRING, [=](hux_property* p) { return hux_property_set_string(p, value); }, __func__);
}

hux_error_code hux_propertylist_set_comment(hux_propertylist* list, const char* name, const char* comment) {
  if (!checkList(list, __func__)) {
    return hux_error_get_code();
  }
  // Unlike the update functions, this does not create a missing property. A null name also ends as
  // not found.
  hux_property* property = findProperty(list, name);
  if (property == nullptr) {
    return hux_error_set_message(__func__, HUX_ERROR_DATA_NOT_FOUND, "no property %s", name != nullptr ? name : "");
  }
  return hux_property_set_comment(property, comment);
}

int hux_propertylist_erase(hux_propertylist* list, const char* name) {
  if (!checkList(list, __func__)) {
    return -1;
  }
  if (name == nullptr) {
    hux_error_set_message(__func__, HUX_ERROR_NULL_INPUT, "property name is null");
    return -1;
  }
  auto& properties = list->properties;
  const size_t before = properties.size();
  // Removes each property of that name, not just the first, and frees them; the rest keep their
  // order. Erasing A from A, B, A leaves B and returns 2. When nothing matches, the result is 0
  // and no error is recorded.
  properties.erase(std::remove_if(properties.begin(), properties.end(),
                                  [name](const std::unique_ptr<hux_property>& p) { return p->name == name; }),
                   properties.end());
  return static_cast<int>(before - properties.size());
}

void hux_propertylist_empty(hux_propertylist* list) {
  if (checkList(list, __func__)) {
    // Frees the properties, so pointers obtained from the list become invalid; the list itself can
    // be used again.
    list->properties.clear();
  }
}

}  // extern "C"
