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

// The calling thread's id in the kernel.
pid_t CurrentThreadId();
// Whether a thread of this process sleeps in the kernel (state S): it waits on a lock, a
// condition or a read. False for a running thread and once it has ended. A test that must see
// a call wait runs it on a thread and waits until that thread sleeps or the call returned.
bool ThreadSleeps(pid_t tid);
// Whether the thread of this process has not ended yet.
bool ThreadExists(pid_t tid);

}  // namespace test
}  // namespace vyx

#endif
