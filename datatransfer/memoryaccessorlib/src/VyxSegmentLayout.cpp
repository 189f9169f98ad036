/*
 * Records where the ring, its slots and the writer counter lie in a shared memory segment, and
 * checks that record before pointers are made from it. StampLayout writes a checksummed record
 * plus a stamp at a fixed offset that leads to it. CheckSegmentLayout judges copies of both
 * against the file size, without a mapping; LocateRingAndCounter then compares the same copies
 * with the mapped segment and turns offsets into pointers. Both return the problem as text, empty
 * when none was found. Positions are offsets because processes may map the segment at different
 * addresses.
 */
#include "vyx/VyxSegmentLayout.h"

#include <cstddef>
#include <cstring>

#include "vyx/Crc32.h"
#include "vyx/VyxSegment.h"

namespace bip = boost::interprocess;

namespace vyx {

namespace {

// True when [offset, offset + bytes) lies in a segment of `size` bytes at an offset aligned
// to `alignment`.
bool Fits(uint64_t offset, uint64_t bytes, size_t alignment, uint64_t size) {
  // Subtracting after offset <= size cannot wrap, whereas offset + bytes could. With size 100,
  // offset 96 and 8 bytes, 8 <= 4 fails.
  return offset % alignment == 0 && offset <= size && bytes <= size - offset;
}

uint64_t OffsetIn(const bip::managed_shared_memory& shm, const void* p) {
  return static_cast<uint64_t>(static_cast<const char*>(p) - static_cast<const char*>(shm.get_address()));
}

template <class T>
T* At(bip::managed_shared_memory& shm, uint64_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(shm.get_address()) + offset);
}

}  // namespace

uint32_t SegmentLayoutChecksum(const SegmentStamp& stamp, const SegmentLayout& layout) {
  // The buffer ends just before the checksum field, so the sum does not cover itself. Including
  // the stamp ties the record to the stamp that leads to it.
  unsigned char bytes[sizeof(stamp) + offsetof(SegmentLayout, checksum)];
  std::memcpy(bytes, &stamp, sizeof(stamp));
  std::memcpy(bytes + sizeof(stamp), &layout, offsetof(SegmentLayout, checksum));
  return crc32_16bytes_prefetch(bytes, sizeof(bytes));
}

std::string CheckSegmentLayout(const SegmentStamp& stamp, const SegmentLayout& layout, uint64_t file_size) {
  if (stamp.magic != SEGMENT_MAGIC) return "no stream segment stamp";
  if (stamp.version != SEGMENT_LAYOUT_VERSION) {
    return "layout version " + std::to_string(stamp.version) + ", expected " + std::to_string(SEGMENT_LAYOUT_VERSION);
  }
  // Comes before the checksum because InspectSegmentFile passes an unfilled record when the offset
  // does not fit the file.
  if (!Fits(stamp.layout_offset, sizeof(SegmentLayout), alignof(SegmentLayout), file_size)) {
    return "layout record outside the file";
  }
  if (layout.checksum != SegmentLayoutChecksum(stamp, layout)) return "layout record checksum mismatch";
  if (layout.segment_size != file_size) {
    return "recorded size of " + std::to_string(layout.segment_size) + " bytes, file of " + std::to_string(file_size);
  }
  if (layout.number_of_samples < 1 || layout.max_data_sample_size < 1 ||
      SegmentSize(layout.number_of_samples, layout.max_data_sample_size) != static_cast<int64_t>(file_size)) {
    return "recorded ring of " + std::to_string(layout.number_of_samples) + " samples of " +
           std::to_string(layout.max_data_sample_size) + " bytes does not fit the file size";
  }
  // The count is at least 1 here, so the cast cannot turn a negative into a huge value, and the
  // product is formed in 64 bits.
  const uint64_t slots_bytes = static_cast<uint64_t>(layout.number_of_samples) * sizeof(DataPacketShared);
  if (!Fits(layout.ring_offset, sizeof(SampleRing), alignof(SampleRing), file_size) ||
      !Fits(layout.slots_offset, slots_bytes, alignof(DataPacketShared), file_size) ||
      !Fits(layout.counter_offset, sizeof(WriterCounter), alignof(WriterCounter), file_size)) {
    return "recorded offsets outside the file";
  }
  return std::string();
}

namespace segment {

void StampLayout(bip::managed_shared_memory& shm, SampleRing& ring, WriterCounter& counter,
                 int32_t max_data_sample_size) {
  void* record = shm.allocate(sizeof(SegmentLayout));
  SegmentLayout layout{};
  layout.segment_size = shm.get_size();
  layout.ring_offset = OffsetIn(shm, &ring);
  layout.slots_offset = OffsetIn(shm, ring.array_one().first.get());
  layout.counter_offset = OffsetIn(shm, &counter);
  layout.number_of_samples = static_cast<int32_t>(ring.capacity());
  layout.max_data_sample_size = max_data_sample_size;
  SegmentStamp stamp{SEGMENT_MAGIC, SEGMENT_LAYOUT_VERSION, static_cast<uint32_t>(OffsetIn(shm, record))};
  // Computed once the other fields and the stamp are final, since it covers both.
  layout.checksum = SegmentLayoutChecksum(stamp, layout);
  std::memcpy(record, &layout, sizeof(layout));
  std::memcpy(static_cast<char*>(shm.get_address()) + SEGMENT_STAMP_OFFSET, &stamp, sizeof(stamp));
}

// Expects a stamp and layout that CheckSegmentLayout accepted, as the offsets are used here
// without another range check. The out-parameters are set only on success.
std::string LocateRingAndCounter(bip::managed_shared_memory& shm, const SegmentStamp& stamp,
                                 const SegmentLayout& layout, SampleRing** ring, WriterCounter** counter) {
  // The file may have been replaced between its check and its mapping.
  if (std::memcmp(static_cast<char*>(shm.get_address()) + SEGMENT_STAMP_OFFSET, &stamp, sizeof(stamp)) != 0 ||
      std::memcmp(At<SegmentLayout>(shm, stamp.layout_offset), &layout, sizeof(layout)) != 0) {
    return "segment changed while it was opened";
  }
  // The library's own size field, which the range checks below rely on.
  if (shm.get_size() != layout.segment_size) return "segment library's size differs from the file size";
  SampleRing* found_ring = At<SampleRing>(shm, layout.ring_offset);
  // RingUsable runs first, so capacity and slot address are asked only of a ring it accepted.
  if (!RingUsable(shm, *found_ring) || found_ring->capacity() != static_cast<size_t>(layout.number_of_samples) ||
      OffsetIn(shm, found_ring->array_one().first.get()) != layout.slots_offset) {
    return "ring damaged";
  }
  // Only the slot at index 0 is examined; its buffer sizes must match the recorded ones.
  SlotBuffers first{};
  if (!LocateSlotBuffers(shm, (*found_ring)[0], &first) || first.meta_data_size != META_DATA_LENGTH ||
      first.data_size != static_cast<size_t>(layout.max_data_sample_size)) {
    return "slot buffers damaged";
  }
  *ring = found_ring;
  *counter = At<WriterCounter>(shm, layout.counter_offset);
  return std::string();
}

}  // namespace segment
}  // namespace vyx
