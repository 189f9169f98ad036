#ifndef VYX_SIMULATOR_EXIT_STATUS_H
#define VYX_SIMULATOR_EXIT_STATUS_H

namespace vyx {
namespace simulator {

// Exit statuses of the simulator programs.
const int EXIT_NORMAL = 0;          // stopped by a signal, or help shown
const int EXIT_STARTUP_FAILED = 1;  // no data to publish, registration refused, ...
const int EXIT_USAGE = 2;           // bad command line or unknown mode

}  // namespace simulator
}  // namespace vyx

#endif
