/*
 * Hands out one shared lifecycle object per stream; each call first drops other streams' objects
 * that only the map still holds, which keeps the map from growing.
 */
#include "vyx/VyxStreamLifecycles.h"

namespace vyx {

std::shared_ptr<VyxStreamLifecycle> VyxStreamLifecycles::Get(
    const std::string& data_stream_identifier) {
  std::lock_guard<std::mutex> lock(map_mutex);
  for (auto it = lifecycles.begin(); it != lifecycles.end();) {
    if (it->second.use_count() == 1 && it->first != data_stream_identifier) {
      it = lifecycles.erase(it);
    } else {
      ++it;
    }
  }
  auto& lifecycle = lifecycles[data_stream_identifier];
  if (!lifecycle) lifecycle = std::make_shared<VyxStreamLifecycle>();
  return lifecycle;
}

}  // namespace vyx
