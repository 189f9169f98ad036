#ifndef VYX_SIMULATOR_NUMBER_TEXT_H
#define VYX_SIMULATOR_NUMBER_TEXT_H

#include <string>

namespace vyx {
namespace simulator {

// A number as printf's "%f" writes it.
std::string FixedText(double value);

}  // namespace simulator
}  // namespace vyx

#endif
