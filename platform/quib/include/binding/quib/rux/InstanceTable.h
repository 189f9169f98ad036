#ifndef QUIB_RUX_INSTANCE_TABLE_H
#define QUIB_RUX_INSTANCE_TABLE_H

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace tavo {
namespace quib {
namespace ps {

// Values of T by key: buckets by the binding's keyHash(), keyEquals() within a bucket.
// Not thread-safe.
template <class T>
class InstanceTable {
 public:
  // The entry whose key equals value's, or null.
  std::shared_ptr<T>* find(std::size_t hash, const T& value) {
    auto it = buckets_.find(hash);
    if (it == buckets_.end()) return nullptr;
    for (auto& entry : it->second) {
      if (entry->keyEquals(value)) return &entry;
    }
    return nullptr;
  }
  void insert(std::size_t hash, std::shared_ptr<T> value) { buckets_[hash].push_back(std::move(value)); }
  // Removes the entry whose key equals value's; false when there was none.
  bool erase(std::size_t hash, const T& value) {
    auto it = buckets_.find(hash);
    if (it == buckets_.end()) return false;
    auto& bucket = it->second;
    for (auto e = bucket.begin(); e != bucket.end(); ++e) {
      if ((*e)->keyEquals(value)) {
        bucket.erase(e);
        if (bucket.empty()) buckets_.erase(it);
        return true;
      }
    }
    return false;
  }

 private:
  std::unordered_map<std::size_t, std::vector<std::shared_ptr<T>>> buckets_;
};

}  // namespace ps
}  // namespace quib
}  // namespace tavo

#endif
