#ifndef VYX_INTERRUPT_WATCHER_H
#define VYX_INTERRUPT_WATCHER_H

#include <signal.h>

#include <functional>
#include <mutex>
#include <thread>

namespace vyx {

// Takes SIGINT, SIGTERM and SIGHUP on a thread of its own (sigwait), so that what a signal
// starts runs as ordinary code, never inside a signal handler. The constructor blocks the
// signals in the calling thread: construct it before any other thread starts, so that every
// thread inherits the mask. A signal the process ignores (nohup) stays ignored.
class InterruptWatcher {
 public:
  using Action = std::function<void(int signal)>;

  InterruptWatcher();
  // Ends the watching thread and restores the mask; on the constructing thread.
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  // From now on a signal runs the action on the watching thread; until then (and after
  // Disarm) a signal takes its default action and ends the process.
  void Arm(Action action);
  void Disarm();

 private:
  void Watch();
  Action CurrentAction(int signal, bool* stop);

  sigset_t signals;
  sigset_t previous_mask;
  int wake_signal = 0;  // sent by the destructor to the watching thread; 0 when none watched
  std::mutex mutex;     // guards action and stopping
  Action action;
  bool stopping = false;
  std::thread watcher;
};

}  // namespace vyx

#endif
