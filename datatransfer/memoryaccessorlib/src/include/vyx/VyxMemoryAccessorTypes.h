#ifndef VYX_MEMORY_ACCESSOR_TYPES_H
#define VYX_MEMORY_ACCESSOR_TYPES_H

// Records of a stream segment's ring (shared between processes, offset pointers only); their
// process-memory mirrors are in VyxSampleRecords.h.

#include <boost/circular_buffer.hpp>
#include <boost/container/string.hpp>
#include <boost/container/vector.hpp>
#include <boost/interprocess/allocators/allocator.hpp>
#include <boost/interprocess/managed_shared_memory.hpp>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "vyx/VyxConstants.h"
#include "vyx/VyxSampleRecords.h"

typedef boost::interprocess::managed_shared_memory::segment_manager segment_manager_t;
typedef boost::interprocess::allocator<void, segment_manager_t> void_allocator;
typedef boost::interprocess::allocator<char, segment_manager_t> char_allocator;
typedef boost::container::basic_string<char, std::char_traits<char>, char_allocator> char_string;
typedef boost::interprocess::allocator<uint8_t, segment_manager_t> uint8_allocator;
typedef boost::container::vector<uint8_t, uint8_allocator> uint8_vector;

namespace vyx {

// The sample part of a ring slot.
struct DataSampleShared {
  int32_t topic_id;
  int32_t meta_data_length;  // valid bytes in meta_data
  uint8_vector meta_data;    // always META_DATA_LENGTH bytes
  int32_t sample_id;
  uint8_vector data;  // always the stream's maximum sample size

  DataSampleShared(int32_t id, int32_t md_length, int32_t vector_length, const void_allocator& void_alloc)
      : topic_id(0),
        meta_data_length(md_length),
        meta_data(static_cast<size_t>(md_length), 0, void_alloc),
        sample_id(id),
        data(static_cast<size_t>(vector_length), 0, void_alloc) {}
};

// One ring slot.
struct DataPacketShared {
  char_string data_stream_identifier;
  uint32_t checksum;      // sample checksum, 0 when none was computed
  int32_t sample_length;  // valid bytes in sample.data
  int64_t writer_index;   // sequence number of the sample, -1 in a slot never written
  uint64_t timestamp;     // ms since the epoch, 0 in a slot never written
  DataSampleShared sample;

  DataPacketShared(const char* ds_id, uint32_t check, int32_t vector_length, const void_allocator& void_alloc)
      : data_stream_identifier(ds_id, void_alloc),
        checksum(check),
        sample_length(vector_length),
        writer_index(-1),
        timestamp(0),
        sample(0, META_DATA_LENGTH, vector_length, void_alloc) {}
};

// The slot record is a format shared between processes: its sizes and offsets must not move.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(char_string) == 32 && sizeof(uint8_vector) == 32, "container layout");
static_assert(sizeof(DataSampleShared) == 80 && alignof(DataSampleShared) == 8, "sample size");
static_assert(offsetof(DataSampleShared, topic_id) == 0 && offsetof(DataSampleShared, meta_data_length) == 4 &&
                  offsetof(DataSampleShared, meta_data) == 8 && offsetof(DataSampleShared, sample_id) == 40 &&
                  offsetof(DataSampleShared, data) == 48,
              "sample offsets");
static_assert(sizeof(DataPacketShared) == 136 && alignof(DataPacketShared) == 8, "slot size");
static_assert(offsetof(DataPacketShared, data_stream_identifier) == 0 && offsetof(DataPacketShared, checksum) == 32 &&
                  offsetof(DataPacketShared, sample_length) == 36 && offsetof(DataPacketShared, writer_index) == 40 &&
                  offsetof(DataPacketShared, timestamp) == 48 && offsetof(DataPacketShared, sample) == 56,
              "slot offsets");
#pragma GCC diagnostic pop

// The ring "vyxcb" and the writer counter "WriterIndex" of a segment.
typedef boost::circular_buffer<DataPacketShared, boost::interprocess::allocator<DataPacketShared, segment_manager_t>>
    SampleRing;
typedef std::atomic<long> WriterCounter;
static_assert(sizeof(WriterCounter) == 8 && WriterCounter::is_always_lock_free, "counter");

}  // namespace vyx

#endif
