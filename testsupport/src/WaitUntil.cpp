/*
 * Polls a condition on the calling thread until it holds or a steady-clock deadline passes.
 */
#include "vyx/testsupport/WaitUntil.h"

#include <thread>

namespace vyx {
namespace test {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, std::chrono::milliseconds poll) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    // One last check, as the condition may have come true since the loop tested it.
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(poll);
  }
  return true;
}

}  // namespace test
}  // namespace vyx
