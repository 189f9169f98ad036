/*
 * Runs a callback on its own thread after Wake; wakes that arrive during a run merge into one
 * further run, and the destructor lets a pending run finish before it joins.
 */
#include "vyx/VyxStreamForwarder.h"

namespace vyx {

VyxStreamForwarder::VyxStreamForwarder(std::function<void()> forward_samples)
    : forward(std::move(forward_samples)), thread(&VyxStreamForwarder::Run, this) {}

VyxStreamForwarder::~VyxStreamForwarder() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
  }
  woken.notify_all();
  thread.join();
}

void VyxStreamForwarder::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    pending = true;
  }
  woken.notify_all();
}

void VyxStreamForwarder::Run() {
  std::unique_lock<std::mutex> lock(mutex);
  while (true) {
    woken.wait(lock, [this] { return pending || stopping; });
    if (!pending) return;  // stopping, nothing announced left
    pending = false;
    // Unlocked so that Wake does not block while samples are forwarded.
    lock.unlock();
    forward();
    lock.lock();
  }
}

}  // namespace vyx
