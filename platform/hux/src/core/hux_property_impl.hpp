// Internal layout of properties and property lists.
#ifndef HUX_PROPERTY_IMPL_HPP
#define HUX_PROPERTY_IMPL_HPP

#include <hux/hux_property.h>
#include <hux/hux_propertylist.h>

#include <memory>
#include <string>
#include <vector>

struct hux_property {
  std::string name;
  std::string comment;
  bool hasComment = false;
  hux_type type = HUX_TYPE_INT;
  long long integer = 0;  // BOOL, CHAR, INT, LONG, LONG_LONG
  double real = 0.0;      // FLOAT, DOUBLE
  std::string text;       // STRING
};

struct hux_propertylist {
  std::vector<std::unique_ptr<hux_property>> properties;
};

namespace hux::core {

// True for the value types a property can hold.
bool isPropertyType(hux_type type);
// New property of that name and type with value 0 (null, error recorded, on failure).
hux_property* newProperty(const char* name, hux_type type, const char* where);

}  // namespace hux::core

#endif
