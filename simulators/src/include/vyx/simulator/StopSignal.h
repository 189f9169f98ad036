#ifndef VYX_SIMULATOR_STOP_SIGNAL_H
#define VYX_SIMULATOR_STOP_SIGNAL_H

namespace vyx {
namespace simulator {

// Installs the handler of SIGINT and SIGTERM: it writes a line end and "Interrupt signal: <n>"
// with write(2) to standard output and sets the stop flag; nothing else.
void InstallStopHandler();
// True once a stop signal arrived; never cleared.
bool StopRequested();

}  // namespace simulator
}  // namespace vyx

#endif
