#ifndef VYX_SEGMENT_H
#define VYX_SEGMENT_H

// A stream segment: a managed shared memory holding the ring "vyxcb" (full from creation on,
// one slot per sample) and the counter "WriterIndex" (samples written since creation).
// Sizing, building, index rules and the checks of a segment mapped from another process.

#include <atomic>
#include <cstdint>
#include <string>

#include "vyx/VyxConstants.h"
#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {

const char* const SHM_RING_NAME = "vyxcb";
const char* const SHM_WRITER_INDEX_NAME = "WriterIndex";

// Stream identifiers are part of segment names, topic URIs and log lines: letters, digits and
// ._- only, at least one and at most MAX_STREAM_IDENTIFIER_LENGTH of them.
const size_t MAX_STREAM_IDENTIFIER_LENGTH = 200;

inline bool IsValidStreamIdentifier(const std::string& identifier) {
  if (identifier.empty() || identifier.size() > MAX_STREAM_IDENTIFIER_LENGTH) return false;
  for (const char c : identifier) {
    const bool safe =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!safe) return false;
  }
  return true;
}

// The rule of stream identifiers in words, for the messages that refuse one.
inline std::string StreamIdentifierRule() {
  return "letters, digits and ._- up to " + std::to_string(MAX_STREAM_IDENTIFIER_LENGTH) + " characters";
}

// Segments are limited to what a signed 32-bit size holds.
const int64_t MAX_SEGMENT_SIZE = 2147483647;

// Bytes of a new segment: one sample's worth more than the ring holds, each with
// ADDITIONAL_SPACE bytes for the metadata buffer, the slot record and the allocator.
inline int64_t SegmentSize(int32_t number_of_samples, int32_t max_data_sample_size) {
  return (static_cast<int64_t>(number_of_samples) + 1) *
         (static_cast<int64_t>(max_data_sample_size) + ADDITIONAL_SPACE);
}

// Ring index of the sample with sequence number `counter` (non-negative for any counter).
inline int64_t RingIndex(int64_t counter, int64_t capacity) {
  const int64_t index = counter % capacity;
  return index < 0 ? index + capacity : index;
}

// Writer index of a slot while the writer fills it (and of a slot never written).
const int64_t SLOT_BEING_WRITTEN = -1;

// True when the counter, read `before` and `after` a copy of ring slot `slot`, cannot rule out
// a write into that slot during the copy: the writer fills slot c mod capacity while the counter
// still reads c, so every c from `before` to `after` may have touched the slot (the write of
// `after` possibly still in progress). A counter that went back is not trusted.
inline bool SlotRewrittenDuringCopy(int64_t before, int64_t after, int64_t slot, int64_t capacity) {
  if (after < before || after - before >= capacity) return true;
  return RingIndex(slot - before, capacity) <= after - before;
}

// True when a copy of ring slot `slot` may mix two samples. The writer marks the slot's writer
// index SLOT_BEING_WRITTEN before it fills the slot, stores the counter, then the sample's index
// (WriteData). `mark_before` and `mark_after` are the slot's writer index read before and after
// the copy, inside the two looks at the counter: a mark seen or changed means a write touched the
// slot; stable marks leave the writes the counter shows completed during the copy.
inline bool CopyMayBeTorn(int64_t before, int64_t after, int64_t slot, int64_t capacity, int64_t mark_before,
                          int64_t mark_after) {
  if (mark_before == SLOT_BEING_WRITTEN || mark_after != mark_before) return true;
  return after != before && SlotRewrittenDuringCopy(before, after - 1, slot, capacity);
}

// True when ring slot `sequence` mod capacity still holds sample `sequence`: the writer has
// written it (the counter passed it) and has not completed a later sample into that slot (the
// counter has not passed sequence + capacity). A write in progress over the slot is seen by
// the copy (CopyMayBeTorn).
inline bool SampleInRing(int64_t counter, int64_t sequence, int64_t capacity) {
  return sequence >= 0 && sequence < counter && counter - sequence <= capacity;
}

namespace segment {

// Steps of building a new segment's contents; each throws the library's exceptions.
inline SampleRing* ConstructRing(boost::interprocess::managed_shared_memory& shm, int32_t number_of_samples) {
  return shm.construct<SampleRing>(SHM_RING_NAME)(static_cast<size_t>(number_of_samples),
                                                  void_allocator(shm.get_segment_manager()));
}

inline void FillRing(boost::interprocess::managed_shared_memory& shm, SampleRing& ring,
                     const std::string& data_stream_identifier, int32_t max_data_sample_size) {
  const void_allocator alloc(shm.get_segment_manager());
  while (!ring.full()) ring.push_back(DataPacketShared(data_stream_identifier.c_str(), 0, max_data_sample_size, alloc));
}

inline WriterCounter* ConstructWriterIndex(boost::interprocess::managed_shared_memory& shm) {
  return shm.construct<WriterCounter>(SHM_WRITER_INDEX_NAME)(0);
}

// True when [p, p + bytes) lies inside the mapping.
inline bool Contains(const boost::interprocess::managed_shared_memory& shm, const void* p, size_t bytes) {
  const uintptr_t base = reinterpret_cast<uintptr_t>(shm.get_address());
  const uintptr_t begin = reinterpret_cast<uintptr_t>(p);
  const uintptr_t size = shm.get_size();
  return begin >= base && begin - base <= size && bytes <= size - (begin - base);
}

// A ring found in a segment is usable when it lies in the mapping, holds at least one slot
// and is full (its slots never move then).
inline bool RingUsable(const boost::interprocess::managed_shared_memory& shm, const SampleRing& ring) {
  if (!Contains(shm, &ring, sizeof(ring))) return false;
  const size_t capacity = ring.capacity();
  if (capacity < 1 || capacity > static_cast<size_t>(INT32_MAX) || ring.size() != capacity) return false;
  const auto one = ring.array_one();
  const auto two = ring.array_two();
  return one.second + two.second == capacity && Contains(shm, one.first.get(), one.second * sizeof(DataPacketShared)) &&
         (two.second == 0 || Contains(shm, two.first.get(), two.second * sizeof(DataPacketShared)));
}

// The slot's writer index, which marks a write in progress (SLOT_BEING_WRITTEN), read and stored
// as an atomic: a writer in another process changes it while a copy is taken.
inline int64_t LoadWriterIndexMark(const DataPacketShared& slot) {
  return __atomic_load_n(&slot.writer_index, __ATOMIC_ACQUIRE);
}
inline void StoreWriterIndexMark(DataPacketShared& slot, int64_t index) {
  __atomic_store_n(&slot.writer_index, index, __ATOMIC_RELEASE);
}

// A thread fence around a slot's mark: release after the writer's mark (the mark before the
// slot's fields), acquire before the reader's second look at it (no read of the copy moves past
// it). ThreadSanitizer does not model thread fences; it cannot see into another process's writes
// anyway.
inline void SlotFence(std::memory_order order) {
#if defined(__SANITIZE_THREAD__)
  std::atomic_signal_fence(order);
#else
  std::atomic_thread_fence(order);
#endif
}

// Where a slot's stream identifier and buffers are, read once from the slot.
struct SlotBuffers {
  const char* identifier;
  size_t identifier_size;
  uint8_t* meta_data;
  size_t meta_data_size;
  uint8_t* data;
  size_t data_size;
};

// Reads the buffer addresses of a slot; false when any of them lies outside the mapping
// (a slot another process damaged).
inline bool LocateSlotBuffers(const boost::interprocess::managed_shared_memory& shm, DataPacketShared& slot,
                              SlotBuffers* buffers) {
  buffers->identifier = slot.data_stream_identifier.data();
  buffers->identifier_size = slot.data_stream_identifier.size();
  buffers->meta_data = slot.sample.meta_data.data();
  buffers->meta_data_size = slot.sample.meta_data.size();
  buffers->data = slot.sample.data.data();
  buffers->data_size = slot.sample.data.size();
  return Contains(shm, buffers->identifier, buffers->identifier_size) &&
         Contains(shm, buffers->meta_data, buffers->meta_data_size) && Contains(shm, buffers->data, buffers->data_size);
}

}  // namespace segment
}  // namespace vyx

#endif
