/*
 * Handles termination signals on an ordinary thread, where the armed action is not bound by the
 * limits of a signal handler. The constructor blocks the signals, and threads started later
 * inherit that mask, so the watcher must exist before them. The mutex guards action and stopping.
 */
#include "vyx/InterruptWatcher.h"

#include <pthread.h>
#include <unistd.h>

#include <utility>

namespace vyx {

namespace {

const int WATCHED_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

// An ignored signal stays ignored, as SIGHUP does under nohup.
bool Ignored(int signal) {
  struct sigaction current {};
  return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// The signal's default action, taken on this thread: it ends the process.
void TakeDefaultAction(int signal) {
  ::signal(signal, SIG_DFL);
  // The signal is blocked on this thread too, so without unblocking it raise() would leave it
  // pending.
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace

InterruptWatcher::InterruptWatcher() {
  sigemptyset(&signals);
  for (const int signal : WATCHED_SIGNALS) {
    if (Ignored(signal)) continue;
    sigaddset(&signals, signal);
    // If SIGINT is ignored this becomes SIGTERM; if all three are, it stays 0 and no thread
    // starts.
    if (wake_signal == 0) wake_signal = signal;
  }
  ::pthread_sigmask(SIG_BLOCK, &signals, &previous_mask);
  if (wake_signal != 0) watcher = std::thread([this] { Watch(); });
}

InterruptWatcher::~InterruptWatcher() {
  if (watcher.joinable()) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // Set before the wake-up signal, so that the watcher sees it on waking.
      stopping = true;
    }
    ::pthread_kill(watcher.native_handle(), wake_signal);
    watcher.join();
  }
  ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
}

void InterruptWatcher::Arm(Action new_action) {
  std::lock_guard<std::mutex> lock(mutex);
  action = std::move(new_action);
}

void InterruptWatcher::Disarm() { Arm(nullptr); }

InterruptWatcher::Action InterruptWatcher::CurrentAction(int signal, bool* stop) {
  std::lock_guard<std::mutex> lock(mutex);
  // The destructor's wake-up (a signal that arrives together with it is the program's last).
  *stop = stopping && signal == wake_signal;
  return action;
}

void InterruptWatcher::Watch() {
  for (;;) {
    int signal = 0;
    if (::sigwait(&signals, &signal) != 0) continue;
    bool stop = false;
    // A copy runs outside the lock, so an action may itself call Arm or Disarm; Disarm does not
    // wait for a running action.
    const Action current = CurrentAction(signal, &stop);
    if (stop) return;
    if (current) {
      current(signal);
    } else {
      TakeDefaultAction(signal);
    }
  }
}

}  // namespace vyx
