#ifndef VYX_ICD_TEST_SOLE_OWNER_H
#define VYX_ICD_TEST_SOLE_OWNER_H

#include <chrono>
#include <memory>
#include <thread>

namespace vyx {
namespace test {

// Waits until `object` is the only owner left: the framework's pool threads let go of a
// served service shortly after its last reply, also after the server was closed. True when
// that happened within the time.
template <class T>
bool waitUntilSoleOwner(const std::shared_ptr<T>& object,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (object.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return object.use_count() == 1;
}

}  // namespace test
}  // namespace vyx

#endif
