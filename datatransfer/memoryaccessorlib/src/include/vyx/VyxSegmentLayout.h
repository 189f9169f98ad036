#ifndef VYX_SEGMENT_LAYOUT_H
#define VYX_SEGMENT_LAYOUT_H

// What a stream segment holds besides the library's structures, so that a process checks a
// segment it finds before it follows anything inside it:
// - the stamp, in the bytes between the library's initialisation mark (offset 0) and its
//   segment manager, which the library leaves unused: magic number, layout version and the
//   offset of the layout record;
// - the layout record, allocated in the segment: the segment's size, where ring, slots and
//   counter lie, the ring's capacity, the slots' data size, and a CRC-32 over stamp and record.
// Building a segment writes the stamp last. The named objects "vyxcb" and "WriterIndex" stay
// as they are; this project's programs locate them through the record, never through the
// library's name index, which a damaged file could make point anywhere.

#include <sys/types.h>

#include <boost/interprocess/managed_shared_memory.hpp>

#include <cstdint>
#include <string>

#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {

struct SegmentStamp {
  uint32_t magic;
  uint32_t version;
  uint32_t layout_offset;  // of the layout record, from the segment's start
};

struct SegmentLayout {
  uint64_t segment_size;    // bytes of the segment: its file's size
  uint64_t ring_offset;     // of the ring "vyxcb"
  uint64_t slots_offset;    // of the ring's first slot (a full ring's slots lie in one array)
  uint64_t counter_offset;  // of the counter "WriterIndex"
  int32_t number_of_samples;
  int32_t max_data_sample_size;
  uint32_t reserved;  // 0
  uint32_t checksum;  // SegmentLayoutChecksum
};

const off_t SEGMENT_STAMP_OFFSET = 4;
const uint32_t SEGMENT_MAGIC = 0x53585956;  // "VYXS"
const uint32_t SEGMENT_LAYOUT_VERSION = 1;

static_assert(sizeof(SegmentStamp) == 12 && sizeof(SegmentLayout) == 48, "segment layout format");
static_assert(SEGMENT_STAMP_OFFSET + sizeof(SegmentStamp) <=
                  boost::interprocess::ipcdetail::shmem_open_or_create<
                      segment_manager_t::memory_algorithm>::type::ManagedOpenOrCreateUserOffset,
              "the stamp fits between the library's mark and its segment manager");

// CRC-32 over the stamp and the record's fields before its checksum.
uint32_t SegmentLayoutChecksum(const SegmentStamp& stamp, const SegmentLayout& layout);

// What is wrong with a stamp and layout record read from a segment file of `file_size` bytes;
// empty when they describe a segment of that file.
std::string CheckSegmentLayout(const SegmentStamp& stamp, const SegmentLayout& layout, uint64_t file_size);

namespace segment {

// Writes the layout record of a built segment (ring filled, counter constructed), then its
// stamp. Throws the library's exceptions (the record's allocation).
void StampLayout(boost::interprocess::managed_shared_memory& shm, SampleRing& ring, WriterCounter& counter,
                 int32_t max_data_sample_size);

// Locates ring and counter in a mapping of a segment whose file was checked: the mapping holds
// the same stamp and record, the library's size agrees, the ring is usable and lies where the
// record says, and its first slot's buffers lie in the mapping with the recorded sizes.
// Empty when found; otherwise what is wrong, and nothing is set.
std::string LocateRingAndCounter(boost::interprocess::managed_shared_memory& shm, const SegmentStamp& stamp,
                                 const SegmentLayout& layout, SampleRing** ring, WriterCounter** counter);

}  // namespace segment
}  // namespace vyx

#endif
