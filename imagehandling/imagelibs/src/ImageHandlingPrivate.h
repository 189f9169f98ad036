#ifndef VYX_IMAGELIBS_IMAGE_HANDLING_PRIVATE_H
#define VYX_IMAGELIBS_IMAGE_HANDLING_PRIVATE_H

// Parts of ImageHandling shared by its source files.

#include <type_traits>
#include <vector>

#include "vyx/ImageHandling.h"
#include "vyx/VyxLogger.h"

namespace vyx {

template <typename Work>
auto ImageHandling::serialized(Work&& work) -> decltype(work()) {
  std::vector<signal_t*> signals;
  const auto run = [&]() -> decltype(work()) {
    std::lock_guard<std::mutex> lock(mtx);
    pending_signals = &signals;
    struct Forget {
      std::vector<signal_t*>*& pending;
      ~Forget() { pending = nullptr; }
    } forget{pending_signals};
    return work();
  };
  if constexpr (std::is_void<decltype(work())>::value) {
    run();
    for (signal_t* signal : signals) (*signal)();
  } else {
    auto result = run();
    for (signal_t* signal : signals) (*signal)();
    return result;
  }
}

}  // namespace vyx

#endif
