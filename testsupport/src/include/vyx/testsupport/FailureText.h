#ifndef VYX_TESTSUPPORT_FAILURE_TEXT_H
#define VYX_TESTSUPPORT_FAILURE_TEXT_H

#include <exception>
#include <string>

namespace vyx {
namespace test {

// The text of the exception that `action` throws, or "no failure".
template <class F>
std::string FailureOf(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

}  // namespace test
}  // namespace vyx

#endif
