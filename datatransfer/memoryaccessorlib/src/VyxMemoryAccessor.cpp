// Opening, closing and writing side of the memory accessor.
#include "vyx/VyxMemoryAccessor.h"

#include <log4cplus/loglevel.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "vyx/Crc32.h"
#include "vyx/StreamedStores.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxSegment.h"
#include "vyx/VyxSegmentFile.h"

namespace bip = boost::interprocess;

namespace vyx {

namespace {

const char* const SIZE_ERROR =
    "VyxMemoryWriter: data sample size or meta data size does not match the specified maximum "
    "size!";
const char* const CLOSED_ERROR = "VyxMemoryWriter: shared memory is not open, data sample dropped!";

template <class Value>
uint32_t CrcOfValue(const Value& value) {
  return crc32_16bytes_prefetch(&value, sizeof(value));
}

template <class Buffer>
uint32_t CrcOfBuffer(const Buffer& buffer) {
  return crc32_16bytes_prefetch(buffer.data(), buffer.size());
}

template <class Sample>
uint32_t SampleChecksum(const Sample& sample) {
  return CrcOfValue(sample.topic_id) + CrcOfValue(sample.meta_data_length) + CrcOfBuffer(sample.meta_data) +
         CrcOfValue(sample.sample_id) + CrcOfBuffer(sample.data);
}

// Samples of this size or more are written into their slot with streaming stores.
const size_t STREAMED_WRITE_BYTES = 256 << 10;

// Copies a sample into its slot. A large sample is written with streaming stores: the slot is
// not in this process's caches and is read next by another process, so reading each line in
// before writing it (as a plain copy does) only costs time. All stores are complete on return.
void CopyIntoSlot(uint8_t* slot, const uint8_t* sample, size_t bytes) {
  if (bytes >= STREAMED_WRITE_BYTES) {
    CopyStreamed(slot, sample, bytes);
  } else {
    std::memcpy(slot, sample, bytes);
  }
}

// Pages populated per step of PopulatePages (the queue lock is let go in between).
const size_t POPULATE_CHUNK_BYTES = 4 << 20;

// Maps the pages of [begin, begin + bytes) writable, or readable, with the kernel's populate
// advice where it has it, then reads one byte of each page: on some virtual machines the first
// access to a page through a new mapping costs microseconds even with its entry populated.
void PopulateRange(uint8_t* begin, size_t bytes) {
#if defined(MADV_POPULATE_WRITE) && defined(MADV_POPULATE_READ)
  if (::madvise(begin, bytes, MADV_POPULATE_WRITE) != 0 && ::madvise(begin, bytes, MADV_POPULATE_READ) != 0 &&
      errno != EINVAL) {
    return;  // not a mapping that can be populated: left to the faults
  }
#endif
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  for (size_t offset = 0; offset < bytes; offset += page) {
    static_cast<void>(*static_cast<volatile const uint8_t*>(begin + offset));
  }
}

}  // namespace

VyxMemoryAccessor::VyxMemoryAccessor() { SetDefaults(); }

VyxMemoryAccessor::VyxMemoryAccessor(std::string shm_id_arg, std::string stream, VyxLogger* logger_arg,
                                     uint64_t time_window_arg, int reading_interval_arg) {
  SetDefaults();
  Init(std::move(shm_id_arg), std::move(stream), logger_arg, time_window_arg, reading_interval_arg);
}

VyxMemoryAccessor::~VyxMemoryAccessor() {
  StopReading();
  CloseSharedMemory();
}

void VyxMemoryAccessor::SetDefaults() {
  managed_shm = nullptr;
  time_window = 0;
  reading_interval = 1;
  circ_buffer = nullptr;
  writer_index = nullptr;
  local_index = 0;
  reader_index = 0;
  number_of_unread_elements = 0;
  announcements = 0;
  own_announcements = 0;
  unsignalled = 0;
  takes = 0;
  take_when_drained = false;
  last_copied_sequence = -1;
  circ_buf_capacity = 0;
  slot_data_size = 0;
  is_initialized = false;
  reading_active = false;
  pub_unreg = false;
  compute_checksum = false;
  max_data_sample_size = -1;
  additional_space = 0;
  closed_write_logged = false;
  number_of_corrupted_samples = 0;
  logger = nullptr;
}

void VyxMemoryAccessor::Init(std::string shm_id_arg, std::string stream, VyxLogger* logger_arg,
                             uint64_t time_window_arg, int reading_interval_arg) {
  shm_id = std::move(shm_id_arg);
  data_stream_identifier = std::move(stream);
  time_window = time_window_arg;
  logger = logger_arg;
  reading_interval = reading_interval_arg;
  if (reading_interval < 1) {
    Log(VyxLogger::VYX_WARN, "VyxMemoryAccessor: reading_interval of " + std::to_string(reading_interval_arg) +
                                 " ms is below 1 ms, using 1 ms");
    reading_interval = 1;
  }
  if (OpenSharedMemory() != 1) return;
  Reset();
  is_initialized = true;
}

int VyxMemoryAccessor::OpenSharedMemory() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  return CreateNewShm();
}

int VyxMemoryAccessor::CreateNewShm() {
  if (managed_shm != nullptr) return 1;
  // Nothing inside a found segment is followed before its file was checked.
  const SegmentFileCheck file = InspectSegmentFile(shm_id);
  if (file.state == SegmentFileState::DAMAGED) {
    Log(VyxLogger::VYX_WARN, "VyxMemoryAccessor: Shared memory " + shm_id + " refused: " + file.problem);
    return -1;
  }
  try {
    managed_shm = new bip::managed_shared_memory(bip::open_only, shm_id.c_str());
  } catch (const bip::interprocess_exception& e) {
    Log(VyxLogger::VYX_WARN, std::string("VyxMemoryAccessor: Error opening shared memory with exception: ") + e.what());
    return -1;
  }
  Log(VyxLogger::VYX_DEBUG, "VyxMemoryAccessor: Opened shared memory with id " + shm_id);
  // MISSING before the mapping: the file came meanwhile and was not checked.
  const std::string problem =
      file.state == SegmentFileState::SOUND
          ? segment::LocateRingAndCounter(*managed_shm, file.stamp, file.layout, &circ_buffer, &writer_index)
          : std::string("segment changed while it was opened");
  if (!problem.empty()) {
    Log(VyxLogger::VYX_WARN, "VyxMemoryAccessor: Shared memory " + shm_id + " refused: " + problem);
    ReleaseMapping();
    return -1;
  }
  circ_buf_capacity = file.layout.number_of_samples;
  slot_data_size = file.layout.max_data_sample_size;
  // A writer continues the counter's sequence; the reader follows it at its next tick.
  local_index = static_cast<int32_t>(RingIndex(writer_index->load(), circ_buf_capacity));
  closed_write_logged = false;
  return 1;
}

void VyxMemoryAccessor::CloseSharedMemory() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  ReleaseMapping();
}

void VyxMemoryAccessor::ReleaseMapping() {
  ForgetAnnouncements();
  std::lock_guard<std::mutex> queue(packets_mutex);
  packets.clear();
  unsignalled = 0;
  circ_buffer = nullptr;
  writer_index = nullptr;
  delete managed_shm;
  managed_shm = nullptr;
}

void VyxMemoryAccessor::Reset() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  if (writer_index == nullptr) return;
  const long written = writer_index->load();
  ForgetAnnouncements();
  number_of_unread_elements = written > 0 ? 1 : 0;
  reader_index = written - number_of_unread_elements;
}

void VyxMemoryAccessor::Reattach() {
  StopReading();
  CloseSharedMemory();
  if (OpenSharedMemory() != 1) return;
  PopulatePages();
  Reset();
  StartReading();
}

void VyxMemoryAccessor::PopulatePages() {
  const bip::managed_shared_memory* mapping = nullptr;
  for (size_t offset = 0;;) {
    // The queue lock keeps the mapping (ReleaseMapping takes it); a mapping replaced meanwhile
    // ends the pass. The ring lock orders the touching pass with this process's writes.
    std::lock_guard<std::mutex> ring(circ_buffer_mutex);
    std::lock_guard<std::mutex> queue(packets_mutex);
    if (managed_shm == nullptr || (mapping != nullptr && managed_shm != mapping)) return;
    mapping = managed_shm;
    const size_t size = managed_shm->get_size();
    if (offset >= size) return;
    const size_t bytes = std::min(POPULATE_CHUNK_BYTES, size - offset);
    PopulateRange(static_cast<uint8_t*>(managed_shm->get_address()) + offset, bytes);
    offset += bytes;
  }
}

void VyxMemoryAccessor::SetSizeConstraints(int max_sample_size, int space) {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  max_data_sample_size = max_sample_size;
  additional_space = space;
}

bool VyxMemoryAccessor::WriteData(int32_t wi, int32_t topic_id, int32_t sample_id, const uint8_t* datavec,
                                  int32_t datavec_size, const uint8_t* metadatavec, int32_t metadatavec_size,
                                  uint64_t timestamp) {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  int64_t sample_index = 0;
  if (!WriteSlot(wi, topic_id, sample_id, datavec, datavec_size, metadatavec, metadatavec_size, timestamp,
                 &sample_index))
    return false;
  // Only this segment's one writer changes the counter: load and store, no read-modify-write.
  const long written = writer_index->load() + 1;
  writer_index->store(written);
  // The mark goes last: a reader that saw it, or sees the counter move, drops its copy.
  segment::StoreWriterIndexMark((*circ_buffer)[static_cast<size_t>(local_index)], sample_index);
  PrintData();
  local_index = static_cast<int32_t>(RingIndex(written, circ_buf_capacity));
  return true;
}

bool VyxMemoryAccessor::WriteSlot(int32_t wi, int32_t topic_id, int32_t sample_id, const uint8_t* datavec,
                                  int32_t datavec_size, const uint8_t* metadatavec, int32_t metadatavec_size,
                                  uint64_t timestamp, int64_t* sample_index) {
  const bool sizes_admitted = datavec_size >= 0 && metadatavec_size >= 0 && datavec_size <= max_data_sample_size &&
                              metadatavec_size <= META_DATA_LENGTH && (datavec != nullptr || datavec_size == 0) &&
                              (metadatavec != nullptr || metadatavec_size == 0);
  if (!sizes_admitted) {
    Log(VyxLogger::VYX_ERROR, SIZE_ERROR);
    return false;
  }
  if (circ_buffer == nullptr) {
    if (!closed_write_logged) Log(VyxLogger::VYX_ERROR, CLOSED_ERROR);
    closed_write_logged = true;
    return false;
  }
  DataPacketShared& slot = (*circ_buffer)[static_cast<size_t>(local_index)];
  segment::SlotBuffers buffers{};
  if (!segment::LocateSlotBuffers(*managed_shm, slot, &buffers) ||
      static_cast<size_t>(datavec_size) > buffers.data_size ||
      static_cast<size_t>(metadatavec_size) > buffers.meta_data_size) {
    Log(VyxLogger::VYX_ERROR, SIZE_ERROR);
    return false;
  }
  *sample_index = wi >= 0 ? wi : writer_index->load();
  segment::StoreWriterIndexMark(slot, SLOT_BEING_WRITTEN);
  segment::SlotFence(std::memory_order_release);
  slot.data_stream_identifier.assign(data_stream_identifier.data(), data_stream_identifier.size());
  slot.sample_length = datavec_size;
  slot.sample.sample_id = sample_id;
  if (datavec_size > 0) CopyIntoSlot(buffers.data, datavec, static_cast<size_t>(datavec_size));
  slot.sample.topic_id = topic_id;
  slot.sample.meta_data_length = metadatavec_size;
  if (metadatavec_size > 0) std::memcpy(buffers.meta_data, metadatavec, static_cast<size_t>(metadatavec_size));
  slot.checksum = compute_checksum ? ComputeChecksum(&slot.sample) : 0;
  slot.timestamp = timestamp;
  return true;
}

void VyxMemoryAccessor::PrintData() {
  if (!DebugEnabled()) return;
  const DataPacketShared& slot = (*circ_buffer)[static_cast<size_t>(local_index)];
  const std::string prefix = "circ_buffer->at(" + std::to_string(local_index) + ").";
  auto first_byte = [](const uint8_vector& buffer) {
    return buffer.empty() ? std::string() : std::to_string(static_cast<int>(buffer[0]));
  };
  std::ostringstream checksum;
  checksum << std::hex << slot.checksum;
  Log(VyxLogger::VYX_DEBUG, "VyxMemoryWriter:");
  Log(VyxLogger::VYX_DEBUG, prefix + "data_stream_identifier: " +
                                std::string(slot.data_stream_identifier.data(), slot.data_stream_identifier.size()));
  Log(VyxLogger::VYX_DEBUG, prefix + "checksum: " + checksum.str());
  Log(VyxLogger::VYX_DEBUG, prefix + "sample_length: " + std::to_string(slot.sample_length));
  Log(VyxLogger::VYX_DEBUG, prefix + "writer_index: " + std::to_string(slot.writer_index));
  Log(VyxLogger::VYX_DEBUG, prefix + "timestamp: " + std::to_string(slot.timestamp));
  Log(VyxLogger::VYX_DEBUG, prefix + "sample.sample_id: " + std::to_string(slot.sample.sample_id));
  Log(VyxLogger::VYX_DEBUG, prefix + "sample.data: " + first_byte(slot.sample.data));
  Log(VyxLogger::VYX_DEBUG, prefix + "sample.topic_id: " + std::to_string(slot.sample.topic_id));
  Log(VyxLogger::VYX_DEBUG, prefix + "sample.meta_data_length: " + std::to_string(slot.sample.meta_data_length));
  Log(VyxLogger::VYX_DEBUG, prefix + "sample.metadata: " + first_byte(slot.sample.meta_data));
}

void VyxMemoryAccessor::set_compute_checksum(bool compute_crc) {
  compute_checksum = compute_crc;
  Log(VyxLogger::VYX_INFO, compute_crc ? "VyxMemoryAccessor: checksum computation switched on"
                                       : "VyxMemoryAccessor: checksum computation switched off");
}

bool VyxMemoryAccessor::get_compute_checksum() const { return compute_checksum; }

bool VyxMemoryAccessor::get_is_initialized() const { return is_initialized; }

uint32_t VyxMemoryAccessor::ComputeChecksum(const DataSampleShared* sample) {
  return sample != nullptr ? SampleChecksum(*sample) : 0;
}

uint32_t VyxMemoryAccessor::ComputeChecksum(const DataSample* sample) {
  return sample != nullptr ? SampleChecksum(*sample) : 0;
}

bool VyxMemoryAccessor::DebugEnabled() const {
  return logger != nullptr && logger->get_log4cplus_logger().isEnabledFor(log4cplus::DEBUG_LOG_LEVEL);
}

void VyxMemoryAccessor::Log(int severity, const std::string& text) const {
  VyxLogger::writeToLogger(logger, severity, text);
}

}  // namespace vyx
