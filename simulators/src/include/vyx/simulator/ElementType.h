#ifndef VYX_SIMULATOR_ELEMENT_TYPE_H
#define VYX_SIMULATOR_ELEMENT_TYPE_H

#include <vyx/MetaData.pb.h>

#include <cstdint>

namespace vyx {
namespace simulator {

// Calls work(Element{}) with the C++ type of the elements of a sample data type (UINT8 ...
// UINT32); false, without calling it, for an unknown data type.
template <class Work>
bool WithElementType(uint32_t data_type, Work&& work) {
  switch (data_type) {
    case UINT8:
      work(uint8_t{});
      return true;
    case SINT16:
      work(int16_t{});
      return true;
    case SINT32:
      work(int32_t{});
      return true;
    case FLOAT32:
      work(float{});
      return true;
    case FLOAT64:
      work(double{});
      return true;
    case UINT16:
      work(uint16_t{});
      return true;
    case UINT32:
      work(uint32_t{});
      return true;
    default:
      return false;
  }
}

}  // namespace simulator
}  // namespace vyx

#endif
