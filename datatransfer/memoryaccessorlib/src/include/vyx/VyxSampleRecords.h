#ifndef VYX_SAMPLE_RECORDS_H
#define VYX_SAMPLE_RECORDS_H

// Process-memory records of the samples of a stream, for the programs that read and forward
// them; the ring's own records (shared between processes) are in VyxMemoryAccessorTypes.h.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vyx/VyxConstants.h"

namespace vyx {

// One sample as a reader gets it; the caller of get_data_packet owns it.
struct DataSample {
  int32_t topic_id;
  int32_t meta_data_length;
  std::vector<uint8_t> meta_data;  // the slot's whole metadata buffer
  int32_t sample_id;
  std::vector<uint8_t> data;  // the slot's whole data buffer; valid bytes: sample_length

  // Negative lengths give empty buffers.
  DataSample(int32_t id, int32_t md_length, int32_t vector_length)
      : topic_id(0),
        meta_data_length(md_length),
        meta_data(static_cast<size_t>(md_length > 0 ? md_length : 0), 0),
        sample_id(id),
        data(static_cast<size_t>(vector_length > 0 ? vector_length : 0), 0) {}
};

// The broker's copy of a whole slot, for forwarding to other brokers.
struct DataPacket {
  std::string data_stream_identifier;
  uint32_t checksum;
  int32_t sample_length;
  int64_t writer_index;
  uint64_t timestamp;
  DataSample sample;

  DataPacket(const char* ds_id, int32_t check, int vector_length)
      : data_stream_identifier(ds_id != nullptr ? ds_id : ""),
        checksum(static_cast<uint32_t>(check)),
        sample_length(vector_length),
        writer_index(-1),
        timestamp(0),
        sample(0, META_DATA_LENGTH, vector_length) {}
};

// What a reader takes off its queue: the oldest queued slot's fields and its sample.
struct DataPacketRead {
  bool taken = false;  // a slot was queued (and is now taken off the queue)
  std::string stream_identifier;
  uint32_t checksum = 0;
  int32_t sample_length = 0;  // valid bytes of sample->data
  int64_t writer_index = 0;
  uint64_t timestamp = 0;  // ms since the epoch
  // The copy, or null when nothing was queued or the sample was dropped (damaged slot,
  // overwritten while copied, checksum mismatch, older than the age window).
  std::unique_ptr<DataSample> sample;
};

}  // namespace vyx

#endif
