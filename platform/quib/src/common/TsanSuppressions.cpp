// ThreadSanitizer builds only: libzmq is not instrumented and hands message buffers between
// threads through its own lock-free queues, so every read of a received frame would look like
// a race with libzmq's write (and slow everything down). Compiled into each program that links
// quib (in ThreadSanitizer builds), since the runtime only asks the program for this list.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "called_from_lib:libzmq.so\n"; }
#endif
