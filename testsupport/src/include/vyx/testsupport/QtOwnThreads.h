#ifndef VYX_TESTSUPPORT_QT_OWN_THREADS_H
#define VYX_TESTSUPPORT_QT_OWN_THREADS_H

namespace vyx {
namespace test {

// ThreadSanitizer cannot see the synchronisation inside Qt (not instrumented), so it reports
// races between the GUI thread and the threads Qt starts for itself: its D-Bus connection on an
// X display, a file dialog's file-information gatherer. Tests that bring such threads up skip
// themselves in that build; their threading is Qt's, and the same paths run offscreen there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kQtOwnThreadsReported = true;
#else
constexpr bool kQtOwnThreadsReported = false;
#endif

}  // namespace test
}  // namespace vyx

#endif
