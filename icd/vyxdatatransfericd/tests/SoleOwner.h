#ifndef VYX_ICD_TEST_SOLE_OWNER_H
#define VYX_ICD_TEST_SOLE_OWNER_H

#include <chrono>
#include <memory>

#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

// Waits until `object` is the only owner left: the framework's pool threads let go of a
// served service shortly after its last reply, also after the server was closed. True when
// that happened within the time.
template <class T>
bool waitUntilSoleOwner(const std::shared_ptr<T>& object,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  return WaitUntil([&] { return object.use_count() == 1; }, timeout);
}

}  // namespace test
}  // namespace vyx

#endif
