#ifndef VYX_MAP_STORE_H
#define VYX_MAP_STORE_H

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vyx {

// Maps owned by name (hash map, names compared exactly). Storing under a name that is already
// taken replaces the entry but keeps the replaced map alive until the store is destroyed, because
// callers may still hold it.
template <typename T, typename Deleter = std::default_delete<T>>
class MapStore {
 public:
  using Pointer = std::unique_ptr<T, Deleter>;

  std::list<std::string> names() const {
    std::list<std::string> list;
    for (const auto& entry : items) list.push_back(entry.first);
    return list;
  }

  // Null for an unknown name.
  T* find(const std::string& name) const {
    const auto found = items.find(name);
    return found == items.end() ? nullptr : found->second.get();
  }

  bool empty() const { return items.empty(); }

  void store(const std::string& name, Pointer map) {
    Pointer& slot = items[name];
    if (slot) replaced.push_back(std::move(slot));
    slot = std::move(map);
  }

 private:
  std::unordered_map<std::string, Pointer> items;
  std::vector<Pointer> replaced;
};

}  // namespace vyx

#endif
