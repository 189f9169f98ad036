#ifndef QUIB_RUX_SAMPLE_QUEUE_H
#define QUIB_RUX_SAMPLE_QUEUE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

namespace tavo {
namespace quib {
namespace rux_detail {

// A FIFO of samples bounded in bytes. Data that does not fit pushes out the oldest queued
// data, which is counted as dropped; notices are never dropped (they may take the queue past
// its bound), nor are the newest `minData` data samples (samples larger than the bound are
// still kept). Not thread-safe: its owner locks.
template <class Entry>
class SampleQueue {
 public:
  explicit SampleQueue(std::size_t maxBytes, std::size_t minData = 1) : maxBytes_(maxBytes), minData_(minData) {}

  // Appends; returns the number of samples dropped to make room.
  std::size_t push(Entry&& entry, std::size_t bytes, bool notice) {
    items_.push_back(Item{std::move(entry), bytes, notice});
    bytes_ += bytes;
    if (!notice) ++data_;
    std::size_t droppedNow = 0;
    for (auto it = items_.begin(); bytes_ > maxBytes_ && data_ > minData_;) {
      if (it->notice) {
        ++it;
        continue;
      }
      bytes_ -= it->bytes;
      --data_;
      it = items_.erase(it);
      ++droppedNow;
    }
    dropped_ += droppedNow;
    return droppedNow;
  }

  // Takes the oldest sample; false when empty.
  bool pop(Entry& entry, std::size_t* bytes = nullptr, bool* notice = nullptr) {
    if (items_.empty()) return false;
    entry = std::move(items_.front().entry);
    if (bytes) *bytes = items_.front().bytes;
    if (notice) *notice = items_.front().notice;
    bytes_ -= items_.front().bytes;
    if (!items_.front().notice) --data_;
    items_.pop_front();
    return true;
  }
  // Drops every queued sample, notices too (nothing will take them any more); returns how many.
  std::size_t dropAll() {
    const std::size_t droppedNow = items_.size();
    items_.clear();
    bytes_ = 0;
    data_ = 0;
    dropped_ += droppedNow;
    return droppedNow;
  }
  // Puts a sample taken by pop back in front (it could not be sent yet).
  void pushFront(Entry&& entry, std::size_t bytes, bool notice) {
    items_.push_front(Item{std::move(entry), bytes, notice});
    bytes_ += bytes;
    if (!notice) ++data_;
  }

  std::size_t maxBytes() const { return maxBytes_; }
  std::uint64_t dropped() const { return dropped_; }

 private:
  struct Item {
    Entry entry;
    std::size_t bytes;
    bool notice;
  };
  std::size_t maxBytes_;
  std::size_t minData_;
  std::deque<Item> items_;
  std::size_t bytes_ = 0;
  std::size_t data_ = 0;  // entries that are no notices
  std::uint64_t dropped_ = 0;
};

}  // namespace rux_detail
}  // namespace quib
}  // namespace tavo

#endif
