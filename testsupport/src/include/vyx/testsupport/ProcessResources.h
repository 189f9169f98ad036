#ifndef VYX_TESTSUPPORT_PROCESS_RESOURCES_H
#define VYX_TESTSUPPORT_PROCESS_RESOURCES_H

#include <sys/types.h>

#include <chrono>

namespace vyx {
namespace test {

// Threads and open descriptors of a process (this one by default), from /proc; -1 when they
// cannot be read.
int ThreadCount(pid_t pid = 0);
int OpenDescriptorCount(pid_t pid = 0);
// CPU time this process has used so far, all threads together (not wall time: a spinning thread
// shows, a loaded machine does not).
std::chrono::nanoseconds ProcessCpuTime();

}  // namespace test
}  // namespace vyx

#endif
