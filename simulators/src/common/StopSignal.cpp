/*
 * Lets a program end in an orderly way on SIGINT or SIGTERM. The handler prints the signal number
 * and sets a flag; it does not end the program, so loops must poll StopRequested. The flag is
 * never cleared, so a stop request stays in force.
 */
#include "vyx/simulator/StopSignal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>

namespace vyx {
namespace simulator {

namespace {

std::atomic<bool> SignalReceived{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler needs a lock-free flag");

// Async-signal-safe: a stack buffer, write(2) and the flag only.
void signal_handler(int signal) {
  // write may change errno, which the interrupted code may be about to read.
  const int saved_errno = errno;
  static const char prefix[] = "\nInterrupt signal: ";
  char line[sizeof prefix + 16];
  size_t length = 0;
  for (size_t i = 0; prefix[i] != '\0'; ++i) line[length++] = prefix[i];
  char digits[12];
  size_t count = 0;
  unsigned value = signal < 0 ? 0u : static_cast<unsigned>(signal);
  do {
    // Digits come out last first, so 15 is stored as "51" and copied backwards.
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < sizeof digits);
  while (count > 0) line[length++] = digits[--count];
  line[length++] = '\n';
  const ssize_t written = ::write(STDOUT_FILENO, line, length);
  static_cast<void>(written);
  SignalReceived.store(true);
  errno = saved_errno;
}

}  // namespace

void InstallStopHandler() {
  struct sigaction action {};
  action.sa_handler = signal_handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART resumes many interrupted system calls instead of failing them with EINTR.
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return SignalReceived.load(); }

}  // namespace simulator
}  // namespace vyx
