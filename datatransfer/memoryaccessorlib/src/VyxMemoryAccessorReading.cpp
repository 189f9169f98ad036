// Reader thread and copy-out side of the memory accessor.
#include <sys/mman.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxSegment.h"

namespace vyx {

namespace {

const size_t HUGE_PAGE_BYTES = 2 << 20;
// glibc gives allocations of this size or more a mapping of their own (its largest mmap
// threshold on 64-bit), so such a buffer comes with fresh pages every time.
const size_t OWN_MAPPING_BYTES = 32 << 20;

// Fresh pages cost a fault each on the first write; a large buffer backed by huge pages takes
// one fault per 2 MiB instead of one per 4 KiB. Advice only (no effect without transparent
// huge pages), and only for buffers that have their mapping to themselves.
void AdviseHugePages(void* buffer, size_t bytes) {
  if (bytes < OWN_MAPPING_BYTES) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(buffer) + HUGE_PAGE_BYTES - 1) &
                          ~static_cast<uintptr_t>(HUGE_PAGE_BYTES - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + bytes) &
                        ~static_cast<uintptr_t>(HUGE_PAGE_BYTES - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

uint64_t NowMs() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 1000000);
}

}  // namespace

void VyxMemoryAccessor::NewData() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  if (number_of_unread_elements < INT32_MAX) ++number_of_unread_elements;
}

int32_t VyxMemoryAccessor::get_number_of_unread_elements() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  return number_of_unread_elements;
}

void VyxMemoryAccessor::StartReading() {
  std::lock_guard<std::mutex> guard(reading_mutex);
  if (reading_active) {
    Log(VyxLogger::VYX_DEBUG, "VyxMemoryAccessor: Reading already active!");
    return;
  }
  exit_signal = std::promise<void>();
  std::future<void> stop = exit_signal.get_future();
  reading_active = true;
  try {
    std::thread(&VyxMemoryAccessor::ReadingLoop, this, std::move(stop)).detach();
  } catch (const std::system_error& e) {
    reading_active = false;
    Log(VyxLogger::VYX_ERROR,
        std::string("VyxMemoryAccessor: Unable to start the reader thread: ") + e.what());
  }
}

void VyxMemoryAccessor::StopReading() {
  std::unique_lock<std::mutex> guard(reading_mutex);
  if (!reading_active) return;
  try {
    exit_signal.set_value();
  } catch (const std::future_error&) {
    // asked already by a concurrent StopReading
  }
  reading_ended.wait(guard, [this] { return !reading_active; });
}

void VyxMemoryAccessor::ReadingLoop(std::future<void> stop) {
  while (stop.wait_for(std::chrono::milliseconds(reading_interval)) ==
         std::future_status::timeout) {
    std::lock_guard<std::mutex> ring(circ_buffer_mutex);
    if (number_of_unread_elements > 0 && circ_buffer != nullptr) QueueNextSlot();
    if (pub_unreg && number_of_unread_elements == 0) {
      // Decided under reading_mutex: a StartReading that found this thread running (after
      // the publisher came back) keeps it running.
      std::lock_guard<std::mutex> guard(reading_mutex);
      if (pub_unreg) {
        EndReading();
        return;
      }
    }
  }
  std::lock_guard<std::mutex> guard(reading_mutex);
  EndReading();
}

void VyxMemoryAccessor::EndReading() {
  reading_active = false;
  reading_ended.notify_all();
}

void VyxMemoryAccessor::QueueNextSlot() {
  const int64_t capacity = circ_buf_capacity;
  if (number_of_unread_elements > capacity) {
    const long written = writer_index->load();
    Log(VyxLogger::VYX_WARN, "overtaken the reader...");
    Log(VyxLogger::VYX_WARN, "writer index: " + std::to_string(written));
    number_of_unread_elements = 1;
    reader_index = RingIndex(written - 1, capacity);
  }
  {
    std::lock_guard<std::mutex> queue(packets_mutex);
    packets.push_back({&(*circ_buffer)[static_cast<size_t>(reader_index)], reader_index});
  }
  try {
    data_available_signal();
  } catch (const std::exception& e) {
    Log(VyxLogger::VYX_ERROR, std::string("VyxMemoryAccessor: data-available slot failed: ") +
                                  e.what());
  }
  --number_of_unread_elements;
  reader_index = RingIndex(reader_index + 1, capacity);
}

void VyxMemoryAccessor::set_pub_unreg(bool state) { pub_unreg = state; }

VyxMemoryAccessor::signal_t& VyxMemoryAccessor::DataAvailableSignal() {
  return data_available_signal;
}

bool VyxMemoryAccessor::get_data_available() {
  std::lock_guard<std::mutex> queue(packets_mutex);
  return !packets.empty();
}

bool VyxMemoryAccessor::get_reading_active() const { return reading_active; }

int64_t VyxMemoryAccessor::get_number_of_corrupted_samples() const {
  return number_of_corrupted_samples;
}

void VyxMemoryAccessor::get_data_packet(std::string* stream_identifier, uint32_t* checksum,
                                        int32_t* sample_length, int64_t* writer_idx,
                                        uint64_t* timestamp, DataSample** sample) {
  *sample = nullptr;
  // The queue lock is held through the copy, so closing waits until the copy is done.
  std::lock_guard<std::mutex> queue(packets_mutex);
  if (packets.empty()) return;
  SlotFields fields;
  std::unique_ptr<DataSample> copy;
  switch (CopySlot(packets.front(), &fields, &copy)) {
    case CopyResult::DAMAGED:
      DropCorrupted(VyxLogger::VYX_WARN, "VyxMemoryAccessor: Damaged Data Sample from stream id ",
                    fields);
      break;
    case CopyResult::REWRITTEN:
      DropCorrupted(VyxLogger::VYX_DEBUG,
                    "VyxMemoryAccessor: Data Sample overwritten while read, from stream id ",
                    fields);
      break;
    case CopyResult::COPIED:
      if (fields.checksum != 0 && fields.checksum != ComputeChecksum(copy.get())) {
        DropCorrupted(VyxLogger::VYX_DEBUG, "CORRUPTED Data Sample from stream id ", fields);
        copy.reset();
      } else if (TooOld(fields.timestamp)) {
        Log(VyxLogger::VYX_WARN,
            "Data Sample is dropped because the specified time window is exceeded.");
        Log(VyxLogger::VYX_WARN, "writer index: " + std::to_string(fields.writer_index));
        copy.reset();
      }
      break;
  }
  packets.pop_front();
  *stream_identifier = fields.stream;
  *checksum = fields.checksum;
  *sample_length = fields.sample_length;
  *writer_idx = fields.writer_index;
  *timestamp = fields.timestamp;
  *sample = copy.release();
}

VyxMemoryAccessor::CopyResult VyxMemoryAccessor::CopySlot(const QueuedSlot& entry,
                                                          SlotFields* fields,
                                                          std::unique_ptr<DataSample>* copy) {
  DataPacketShared& slot = *entry.slot;
  const long before = writer_index->load();
  segment::SlotBuffers buffers{};
  const bool located = segment::LocateSlotBuffers(*managed_shm, slot, &buffers);
  if (located) fields->stream.assign(buffers.identifier, buffers.identifier_size);
  fields->checksum = slot.checksum;
  fields->sample_length = slot.sample_length;
  fields->writer_index = slot.writer_index;
  fields->timestamp = slot.timestamp;
  const int32_t meta_data_length = slot.sample.meta_data_length;
  const bool intact = located && buffers.meta_data_size == META_DATA_LENGTH &&
                      static_cast<int64_t>(buffers.data_size) == slot_data_size &&
                      meta_data_length >= 0 && meta_data_length <= META_DATA_LENGTH &&
                      fields->sample_length >= 0 && fields->sample_length <= slot_data_size;
  if (!intact) return CopyResult::DAMAGED;

  // Both buffers are copied straight into freshly allocated vectors (no zero fill first).
  std::unique_ptr<DataSample> sample(new DataSample(slot.sample.sample_id, 0, 0));
  sample->topic_id = slot.sample.topic_id;
  sample->meta_data_length = meta_data_length;
  sample->meta_data.assign(buffers.meta_data, buffers.meta_data + buffers.meta_data_size);
  sample->data.reserve(buffers.data_size);
  AdviseHugePages(sample->data.data(), buffers.data_size);
  sample->data.assign(buffers.data, buffers.data + buffers.data_size);

  // No read of the slot may move past the second look at the counter. (ThreadSanitizer does
  // not model thread fences; it cannot see into another process's writes anyway.)
#if defined(__SANITIZE_THREAD__)
  std::atomic_signal_fence(std::memory_order_acquire);
#else
  std::atomic_thread_fence(std::memory_order_acquire);
#endif
  const long after = writer_index->load();
  if (SlotRewrittenDuringCopy(before, after, entry.ring_index, circ_buf_capacity))
    return CopyResult::REWRITTEN;
  *copy = std::move(sample);
  return CopyResult::COPIED;
}

bool VyxMemoryAccessor::TooOld(uint64_t timestamp) const {
  if (time_window == 0) return false;
  // Signed: a timestamp ahead of this host's clock is fresh.
  const int64_t age = static_cast<int64_t>(NowMs() - timestamp);
  return age > 0 && static_cast<uint64_t>(age) > time_window;
}

void VyxMemoryAccessor::DropCorrupted(int severity, const std::string& text,
                                      const SlotFields& fields) {
  ++number_of_corrupted_samples;
  Log(severity, text + fields.stream + " received at writer index " +
                    std::to_string(fields.writer_index));
}

}  // namespace vyx
