#ifndef VYX_TESTSUPPORT_WAIT_UNTIL_H
#define VYX_TESTSUPPORT_WAIT_UNTIL_H

#include <chrono>
#include <functional>

namespace vyx {
namespace test {

// Polls `done` until it holds or the time-out passed; returns its last value. The generous
// default suits slow sanitizer builds on a loaded machine (only a failing wait takes it).
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(60),
               std::chrono::milliseconds poll = std::chrono::milliseconds(5));

}  // namespace test
}  // namespace vyx

#endif
