#ifndef VYX_SIMULATOR_LITTLE_ENDIAN_H
#define VYX_SIMULATOR_LITTLE_ENDIAN_H

#include <cstring>
#include <type_traits>
#include <vector>

// Sample data are little-endian, as is every host the simulators run on.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "little-endian host expected");

namespace vyx {
namespace simulator {

template <class T>
void AppendLittleEndian(std::vector<unsigned char>& out, T value) {
  static_assert(std::is_arithmetic<T>::value, "numbers only");
  const size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &value, sizeof(T));
}

// Element `index` of an array of T that starts at `bytes`; the caller checked the bounds.
template <class T>
T ReadLittleEndian(const unsigned char* bytes, size_t index) {
  static_assert(std::is_arithmetic<T>::value, "numbers only");
  T value;
  std::memcpy(&value, bytes + index * sizeof(T), sizeof(T));
  return value;
}

}  // namespace simulator
}  // namespace vyx

#endif
