// Reader thread and copy-out side of the memory accessor.
#include <sys/mman.h>

#include <algorithm>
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
  const uintptr_t begin =
      (reinterpret_cast<uintptr_t>(buffer) + HUGE_PAGE_BYTES - 1) & ~static_cast<uintptr_t>(HUGE_PAGE_BYTES - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + bytes) & ~static_cast<uintptr_t>(HUGE_PAGE_BYTES - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

using TickClock = std::chrono::steady_clock;

// Ticks a reader catches up at once after a stall or late announcements; the older ones are
// given up, so that a long pause never makes a burst.
const int MAX_MISSED_TICKS = 4;

// How long the announcements of written samples may still be under way. Generous: a reader
// waits as long for a sample whose announcement was lost; an announcement later than this is
// counted twice at first.
const std::chrono::milliseconds ANNOUNCEMENT_GRACE(500);

uint64_t NowMs() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 1000000);
}

}  // namespace

void VyxMemoryAccessor::NewData() {
  {
    std::lock_guard<std::mutex> ring(circ_buffer_mutex);
    if (writer_index != nullptr) {
      const long written = writer_index->load();
      const int64_t announced = reader_index + number_of_unread_elements;
      if (own_announcements > 0 && announced >= written) {
        // Everything written is counted: the late announcement of a sample counted by the reader.
        --own_announcements;
        return;
      }
      // Written samples left unannounced by this one: their announcements are under way, or lost.
      const int64_t unannounced = written - (announced + 1);
      if (!announcement_window.open) {
        announcement_window = {true, TickClock::now() + ANNOUNCEMENT_GRACE, unannounced, written};
      } else {
        announcement_window.least_unannounced = std::min(announcement_window.least_unannounced, unannounced);
        announcement_window.latest_written = written;
      }
    }
    if (number_of_unread_elements < INT32_MAX) ++number_of_unread_elements;
    ++announcements;
  }
  reader_wakeup.notify_one();
}

void VyxMemoryAccessor::CloseAnnouncementWindow(TickClock::time_point now) {
  if (!announcement_window.open || now < announcement_window.end) return;
  announcement_window.open = false;
  // Samples left unannounced at every arrival for the whole grace: their announcements were lost.
  if (announcement_window.least_unannounced > 0) AnnounceMissed(announcement_window.least_unannounced);
  // What the latest arrival left unannounced (lost after the window's first arrivals, or under
  // way) is looked at for another grace, with or without more arrivals.
  const int64_t left = announcement_window.latest_written - (reader_index + number_of_unread_elements);
  if (left > 0) announcement_window = {true, now + ANNOUNCEMENT_GRACE, left, announcement_window.latest_written};
}

void VyxMemoryAccessor::AnnounceUpTo(long written) {
  const int64_t announced = reader_index + number_of_unread_elements;
  if (written > announced) AnnounceMissed(written - announced);
}

void VyxMemoryAccessor::AnnounceMissed(int64_t missing) {
  const int64_t announced = reader_index + number_of_unread_elements + missing;
  Log(VyxLogger::VYX_INFO, "VyxMemoryAccessor: " + std::to_string(missing) +
                               " written sample(s) never announced, reading on to writer index " +
                               std::to_string(announced));
  number_of_unread_elements = static_cast<int32_t>(std::min<int64_t>(number_of_unread_elements + missing, INT32_MAX));
  own_announcements += missing;
}

void VyxMemoryAccessor::ForgetAnnouncements() {
  announcement_window.open = false;
  own_announcements = 0;
}

int32_t VyxMemoryAccessor::get_number_of_unread_elements() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  return number_of_unread_elements;
}

int32_t VyxMemoryAccessor::get_number_of_readable_elements() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  if (writer_index == nullptr) return 0;
  const int64_t written_from_reader = writer_index->load() - reader_index;
  return static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(number_of_unread_elements, written_from_reader)));
}

void VyxMemoryAccessor::set_take_when_drained(bool take) { take_when_drained = take; }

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
    Log(VyxLogger::VYX_ERROR, std::string("VyxMemoryAccessor: Unable to start the reader thread: ") + e.what());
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
  // The reader looks at its future under the ring lock: it sees the request or is woken.
  // The ring lock is never taken under reading_mutex (the reader takes them the other way).
  guard.unlock();
  { std::lock_guard<std::mutex> ring(circ_buffer_mutex); }
  reader_wakeup.notify_all();
  guard.lock();
  reading_ended.wait(guard, [this] { return !reading_active; });
}

void VyxMemoryAccessor::ReadingLoop(std::future<void> stop) {
  const auto stop_requested = [&stop] { return stop.wait_for(std::chrono::seconds(0)) != std::future_status::timeout; };
  // The tick at which the next slot may be queued. A tick that passes with nothing to queue
  // stays due: an announcement that comes late is queued at once, and a few late ones
  // together catch up the ticks they missed (at most MAX_MISSED_TICKS).
  TickClock::time_point due = TickClock::now();
  uint64_t announcements_seen = 0;
  uint64_t takes_seen = 0;
  // In drained mode: something announced or taken since the last look, a written sample not
  // queued yet, and the queue empty (ring lock held).
  const auto drained = [&] {
    if (!take_when_drained || (announcements == announcements_seen && takes == takes_seen)) return false;
    if (writer_index == nullptr || number_of_unread_elements <= 0 || writer_index->load() <= reader_index) return false;
    std::lock_guard<std::mutex> queue(packets_mutex);
    return packets.empty();
  };
  // An announced sample written and not queued yet (ring lock held).
  const auto written_unread = [&] {
    return writer_index != nullptr && number_of_unread_elements > 0 && writer_index->load() > reader_index;
  };
  bool queued = false;
  while (true) {
    // The interval is read anew each tick.
    const TickClock::duration interval = std::chrono::milliseconds(reading_interval);
    const TickClock::time_point now = TickClock::now();
    // Looked at again at the due tick, else one interval on (an announcement ahead of its
    // write, the publisher's end).
    const TickClock::time_point look = due > now ? due : now + interval;
    // After a look that queued nothing, only a new announcement or the timeout brings the next.
    const bool more_may_be_due = queued;
    queued = false;
    {
      std::unique_lock<std::mutex> ring(circ_buffer_mutex);
      const TickClock::time_point wake = announcement_window.open ? std::min(look, announcement_window.end) : look;
      bool take_drained = false;
      reader_wakeup.wait_until(ring, wake, [&] {
        take_drained = drained();
        return stop_requested() || take_drained ||
               (TickClock::now() >= due &&
                (announcements != announcements_seen || (more_may_be_due && written_unread())));
      });
      if (stop_requested()) break;
      CloseAnnouncementWindow(TickClock::now());
      announcements_seen = announcements;
      takes_seen = takes;
      if (take_drained || TickClock::now() >= due) {
        queued = number_of_unread_elements > 0 && circ_buffer != nullptr && QueueNextSlot();
      }
      if (queued) {
        // A drained take counts the next interval from now; a due one keeps the fixed rate,
        // its tick no more than MAX_MISSED_TICKS intervals back.
        const TickClock::time_point taken = TickClock::now();
        due = take_drained ? taken + interval : std::max(due, taken - MAX_MISSED_TICKS * interval) + interval;
      }
    }
    SignalQueued();
    if (EndAfterPublisherLeft()) return;
  }
  std::lock_guard<std::mutex> guard(reading_mutex);
  EndReading();
}

bool VyxMemoryAccessor::EndAfterPublisherLeft() {
  if (!pub_unreg) return false;
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  // Every announcement went out before the publisher left: a written sample without one has
  // lost it. Announcements beyond the counter stand for nothing.
  if (writer_index != nullptr) AnnounceUpTo(writer_index->load());
  const bool all_queued =
      number_of_unread_elements == 0 || (writer_index != nullptr && reader_index >= writer_index->load());
  if (!all_queued) return false;
  // Decided under reading_mutex: a StartReading that found this thread running (after the
  // publisher came back) keeps it running.
  std::lock_guard<std::mutex> guard(reading_mutex);
  if (!pub_unreg) return false;
  EndReading();
  return true;
}

void VyxMemoryAccessor::EndReading() {
  reading_active = false;
  reading_ended.notify_all();
}

bool VyxMemoryAccessor::QueueNextSlot() {
  const int64_t capacity = circ_buf_capacity;
  const long written = writer_index->load();
  if (number_of_unread_elements > capacity) {
    LogOvertaken(written);
    announcement_window.open = false;
    number_of_unread_elements = 1;
    // Never back: announcements that ran ahead of the counter must not bring a sample again.
    reader_index = std::max<int64_t>(reader_index, written - 1);
  } else {
    FollowWriter(written);
  }
  // Announced ahead of the counter: queued once written.
  if (!SampleInRing(written, reader_index, capacity)) return false;
  {
    std::lock_guard<std::mutex> queue(packets_mutex);
    packets.push_back({&(*circ_buffer)[static_cast<size_t>(RingIndex(reader_index, capacity))], reader_index, capacity,
                       slot_data_size});
  }
  ++unsignalled;
  --number_of_unread_elements;
  ++reader_index;
  return true;
}

void VyxMemoryAccessor::FollowWriter(long written) {
  const int64_t capacity = circ_buf_capacity;
  if (written - reader_index > capacity) {
    // The writer has lapped the reader while its announcements were under way: go on with the
    // newest sample.
    LogOvertaken(written);
    announcement_window.open = false;
    const int64_t next = written - 1;
    number_of_unread_elements =
        static_cast<int32_t>(std::max<int64_t>(number_of_unread_elements - (next - reader_index), 1));
    reader_index = next;
  } else if (reader_index > written) {
    // The counter went back (a segment made anew): its newest sample is next, as after Reset.
    ForgetAnnouncements();
    number_of_unread_elements = written > 0 ? 1 : 0;
    reader_index = written - number_of_unread_elements;
  }
}

void VyxMemoryAccessor::LogOvertaken(long written) {
  Log(VyxLogger::VYX_WARN, "overtaken the reader...");
  Log(VyxLogger::VYX_WARN, "writer index: " + std::to_string(written));
}

void VyxMemoryAccessor::SignalQueued() {
  while (true) {
    {
      std::lock_guard<std::mutex> ring(circ_buffer_mutex);
      {
        // Slots taken without a signal (by a consumer that does not wait for it) owe none.
        std::lock_guard<std::mutex> queue(packets_mutex);
        unsignalled = std::min<int64_t>(unsignalled, static_cast<int64_t>(packets.size()));
      }
      // Kept for a slot connected later.
      if (unsignalled == 0 || data_available_signal.empty()) return;
      --unsignalled;
    }
    EmitDataAvailable();
  }
}

void VyxMemoryAccessor::EmitDataAvailable() {
  try {
    data_available_signal();
  } catch (const std::exception& e) {
    Log(VyxLogger::VYX_ERROR, std::string("VyxMemoryAccessor: data-available slot failed: ") + e.what());
  }
}

void VyxMemoryAccessor::set_pub_unreg(bool state) { pub_unreg = state; }

void VyxMemoryAccessor::CountWrittenAsAnnounced() {
  {
    std::lock_guard<std::mutex> ring(circ_buffer_mutex);
    if (writer_index == nullptr) return;
    AnnounceUpTo(writer_index->load());
  }
  reader_wakeup.notify_one();
}

VyxMemoryAccessor::WrittenRange VyxMemoryAccessor::get_written_unread() {
  std::lock_guard<std::mutex> ring(circ_buffer_mutex);
  WrittenRange range;
  if (writer_index == nullptr) return range;
  range.end = writer_index->load();
  std::lock_guard<std::mutex> queue(packets_mutex);
  range.begin = packets.empty() ? reader_index : packets.front().sequence;
  range.begin = std::min(range.begin, range.end);
  return range;
}

VyxMemoryAccessor::signal_t& VyxMemoryAccessor::DataAvailableSignal() { return data_available_signal; }

bool VyxMemoryAccessor::get_data_available() {
  std::lock_guard<std::mutex> queue(packets_mutex);
  return !packets.empty();
}

bool VyxMemoryAccessor::get_reading_active() const { return reading_active; }

int64_t VyxMemoryAccessor::get_number_of_corrupted_samples() const { return number_of_corrupted_samples; }

void VyxMemoryAccessor::get_data_packet(std::string* stream_identifier, uint32_t* checksum, int32_t* sample_length,
                                        int64_t* writer_idx, uint64_t* timestamp, DataSample** sample) {
  DataPacketRead read = ReadDataPacket();
  *sample = nullptr;
  if (!read.taken) return;
  if (take_when_drained) {
    {
      std::lock_guard<std::mutex> ring(circ_buffer_mutex);
      ++takes;
    }
    reader_wakeup.notify_one();
  }
  *stream_identifier = std::move(read.stream_identifier);
  *checksum = read.checksum;
  *sample_length = read.sample_length;
  *writer_idx = read.writer_index;
  *timestamp = read.timestamp;
  *sample = read.sample.release();
}

DataPacketRead VyxMemoryAccessor::ReadDataPacket() {
  std::unique_ptr<DataSample> copy(new DataSample(0, 0, 0));
  bool copied = false;
  DataPacketRead read = TakeOldestSlot(copy.get(), &copied);
  if (copied) read.sample = std::move(copy);
  return read;
}

bool VyxMemoryAccessor::ReadDataInto(DataSample* sample, int64_t* writer_idx) {
  bool copied = false;
  if (sample == nullptr) return false;
  const DataPacketRead read = TakeOldestSlot(sample, &copied);
  if (copied && writer_idx != nullptr) *writer_idx = read.writer_index;
  return copied;
}

DataPacketRead VyxMemoryAccessor::TakeOldestSlot(DataSample* into, bool* copied) {
  DataPacketRead read;
  // The queue lock is held through the copy, so closing waits until the copy is done.
  std::lock_guard<std::mutex> queue(packets_mutex);
  if (packets.empty()) return read;
  SlotFields fields;
  switch (CopySlot(packets.front(), &fields, into)) {
    case CopyResult::DAMAGED:
      DropCorrupted(VyxLogger::VYX_WARN, "VyxMemoryAccessor: Damaged Data Sample from stream id ", fields);
      break;
    case CopyResult::REWRITTEN:
      DropCorrupted(VyxLogger::VYX_DEBUG, "VyxMemoryAccessor: Data Sample overwritten while read, from stream id ",
                    fields);
      break;
    case CopyResult::ALREADY_READ:
      // The writer lapped the ring: this slot's newest sample was handed out before.
      Log(VyxLogger::VYX_DEBUG, "VyxMemoryAccessor: Data Sample already read, from stream id " + fields.stream);
      break;
    case CopyResult::COPIED:
      if (fields.checksum != 0 && fields.checksum != ComputeChecksum(into)) {
        DropCorrupted(VyxLogger::VYX_DEBUG, "CORRUPTED Data Sample from stream id ", fields);
      } else if (TooOld(fields.timestamp)) {
        Log(VyxLogger::VYX_WARN, "Data Sample is dropped because the specified time window is exceeded.");
        Log(VyxLogger::VYX_WARN, "writer index: " + std::to_string(fields.writer_index));
      } else {
        *copied = true;
      }
      break;
  }
  packets.pop_front();
  read.taken = true;
  read.stream_identifier = std::move(fields.stream);
  read.checksum = fields.checksum;
  read.sample_length = fields.sample_length;
  read.writer_index = fields.writer_index;
  read.timestamp = fields.timestamp;
  return read;
}

VyxMemoryAccessor::CopyResult VyxMemoryAccessor::CopySlot(const QueuedSlot& entry, SlotFields* fields,
                                                          DataSample* into) {
  DataPacketShared& slot = *entry.slot;
  const long before = writer_index->load();
  // A counter below the last sample handed out belongs to a segment made anew.
  if (last_copied_sequence >= before) last_copied_sequence = -1;
  // The slot holds the newest sample written into it: the queued one, or a later one when the
  // writer has lapped the ring since. That one is handed out in its place unless it was already.
  if (entry.sequence < 0 || entry.sequence >= before) return CopyResult::REWRITTEN;
  const int64_t held = entry.sequence + (before - 1 - entry.sequence) / entry.capacity * entry.capacity;
  segment::SlotBuffers buffers{};
  const bool located = segment::LocateSlotBuffers(*managed_shm, slot, &buffers);
  if (located) fields->stream.assign(buffers.identifier, buffers.identifier_size);
  fields->checksum = slot.checksum;
  fields->sample_length = slot.sample_length;
  const int64_t mark_before = segment::LoadWriterIndexMark(slot);
  fields->writer_index = mark_before;
  fields->timestamp = slot.timestamp;
  const int32_t meta_data_length = slot.sample.meta_data_length;
  const bool intact = located && buffers.meta_data_size == META_DATA_LENGTH &&
                      static_cast<int64_t>(buffers.data_size) == entry.data_size && meta_data_length >= 0 &&
                      meta_data_length <= META_DATA_LENGTH && fields->sample_length >= 0 &&
                      fields->sample_length <= entry.data_size;
  if (!intact) return CopyResult::DAMAGED;
  if (mark_before == SLOT_BEING_WRITTEN) return CopyResult::REWRITTEN;
  if (held <= last_copied_sequence) return CopyResult::ALREADY_READ;

  // Both buffers are copied straight into the sample's vectors (no zero fill first); a vector
  // that holds the size already is reused as it is, its pages touched before.
  into->sample_id = slot.sample.sample_id;
  into->topic_id = slot.sample.topic_id;
  into->meta_data_length = meta_data_length;
  into->meta_data.assign(buffers.meta_data, buffers.meta_data + buffers.meta_data_size);
  if (into->data.capacity() < buffers.data_size) {
    std::vector<uint8_t>().swap(into->data);
    into->data.reserve(buffers.data_size);
    AdviseHugePages(into->data.data(), buffers.data_size);
  }
  into->data.assign(buffers.data, buffers.data + buffers.data_size);

  segment::SlotFence(std::memory_order_acquire);
  const int64_t mark_after = segment::LoadWriterIndexMark(slot);
  const long after = writer_index->load();
  if (CopyMayBeTorn(before, after, RingIndex(entry.sequence, entry.capacity), entry.capacity, mark_before, mark_after))
    return CopyResult::REWRITTEN;
  last_copied_sequence = held;
  return CopyResult::COPIED;
}

bool VyxMemoryAccessor::TooOld(uint64_t timestamp) const {
  if (time_window == 0) return false;
  // Signed: a timestamp ahead of this host's clock is fresh.
  const int64_t age = static_cast<int64_t>(NowMs() - timestamp);
  return age > 0 && static_cast<uint64_t>(age) > time_window;
}

void VyxMemoryAccessor::DropCorrupted(int severity, const std::string& text, const SlotFields& fields) {
  ++number_of_corrupted_samples;
  Log(severity, text + fields.stream + " received at writer index " + std::to_string(fields.writer_index));
}

}  // namespace vyx
