// Internal layout of arrays (shared with tables, whose array cells are arrays).
#ifndef HUX_ARRAY_IMPL_HPP
#define HUX_ARRAY_IMPL_HPP

#include <hux/hux_array.h>

#include <string>
#include <variant>
#include <vector>

struct hux_array {
  hux_type type = HUX_TYPE_DOUBLE;
  std::variant<std::vector<int>, std::vector<long long>, std::vector<float>, std::vector<double>,
               std::vector<std::string>>
      values;
  std::vector<unsigned char> valid;  // 1 valid, 0 invalid

  size_t size() const { return valid.size(); }
};

namespace hux::core {

// New array of n elements of type (null with the error recorded).
hux_array* newArray(hux_size n, hux_type type, const char* where);

}  // namespace hux::core

#endif
