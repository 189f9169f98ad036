#ifndef VYX_MEMORY_ACCESSOR_H
#define VYX_MEMORY_ACCESSOR_H

#include <boost/interprocess/managed_shared_memory.hpp>
#include <boost/signals2/signal.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>

#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {

class VyxLogger;

// One process's handle on one stream segment: writes samples into the ring and, with a
// reader thread, follows the ring and copies samples out.
//
// Writing: WriteData copies a sample into the slot at the write position and advances the
// counter "WriterIndex". Reading: every NewData announces one more sample; the reader thread
// ticks at a fixed rate of one per reading interval, queues at most one announced slot per
// tick and emits the data-available signal for it. A tick that passes with nothing announced
// stays due: an announcement that comes after it is taken at once, and late announcements
// catch up the ticks they missed, at most 4 at once, so that the rate stays one per interval
// while announcements arrive unevenly. A reader the writer has lapped goes on with the newest
// sample. get_data_packet copies the oldest queued slot out. Samples come out in write
// order and each at most once: a queued slot the writer has lapped since gives the newer sample it holds, unless that
// one was handed out already. Slots connected to the signal run on the reader thread (without the ring lock): they may
// call get_data_packet and get_data_available, and nothing else of this accessor.
//
// Announcements that never arrive (sent before the reader's subscription was in place, or
// dropped on the way) would keep the reader behind the writer for good. Each announcement
// comes after its sample was written, so the written samples it leaves unannounced have their
// announcements under way, or lost: when every announcement that arrived within half a second
// after the first of them left some unannounced, the reader counts the fewest of them as
// announced itself. Once the publisher has left, every written sample counts as announced. An
// announcement that arrives when everything written has been counted, while some of those
// counts are the reader's own, belongs to one of them and adds nothing. A slot queued while no
// slot was connected to the signal (the reader starts before the program connects) gets its
// signal once one is.
//
// While closed (CloseSharedMemory, or a failed OpenSharedMemory) every operation on the
// segment refuses or skips.
class VyxMemoryAccessor {
 public:
  typedef boost::signals2::signal<void()> signal_t;
  typedef SampleRing cb;

  // Defaults only; nothing opened.
  VyxMemoryAccessor();
  // Opens the segment `shm_id`; get_is_initialized tells whether that succeeded.
  // time_window: age window in ms (0 = off); reading_interval: reader tick in ms (at least 1).
  VyxMemoryAccessor(std::string shm_id, std::string data_stream_identifier, VyxLogger* logger, uint64_t time_window,
                    int reading_interval);
  // Stops the reader and releases the mapping; the segment itself stays.
  virtual ~VyxMemoryAccessor();

  VyxMemoryAccessor(const VyxMemoryAccessor&) = delete;
  VyxMemoryAccessor& operator=(const VyxMemoryAccessor&) = delete;

  // 1: mapped with ring and counter found (at once when already mapped); -1: failure, and
  // nothing stays mapped.
  int OpenSharedMemory();
  // Releases this process's mapping and drops the queued slots; unlinks nothing.
  void CloseSharedMemory();
  // Reader position to the newest sample, announced as one unread sample.
  void Reset();
  // Stop reading, close, reopen; on success populate the pages, reset and start reading.
  void Reattach();
  // Maps and touches every page of the open segment in this process now, so that no copy in or out
  // takes the first-touch faults. Takes a while for a large ring: not for a call that owes a
  // reply soon. Runs beside readers and writers; writes, copies out and announcements wait
  // for one chunk at most.
  void PopulatePages();
  void SetSizeConstraints(int max_sample_size, int space);

  // Writes one sample into the next slot. wi: writer index to record, or -1 for the
  // counter's value. Returns false (and writes nothing) for a sample larger than the size
  // constraints or the slot, a negative size, or a closed segment.
  bool WriteData(int32_t wi, int32_t topic_id, int32_t sample_id, const uint8_t* datavec, int32_t datavec_size,
                 const uint8_t* metadatavec, int32_t metadatavec_size, uint64_t timestamp);

  void set_compute_checksum(bool compute_crc);
  bool get_compute_checksum() const;
  bool get_is_initialized() const;

  // Sample checksum: wrap-around sum of the CRCs of topic_id, meta_data_length, the whole
  // metadata buffer, sample_id and the whole data buffer. 0 for a null sample.
  static uint32_t ComputeChecksum(const DataSampleShared* sample);
  static uint32_t ComputeChecksum(const DataSample* sample);

  // Reading.
  void NewData();
  int32_t get_number_of_unread_elements();
  // The unread samples the reader can queue: announced and written (an announcement may come
  // ahead of its write); 0 while closed.
  int32_t get_number_of_readable_elements();
  // For a reader whose consumer drains the queue on a thread of its own (the broker's
  // forwarding): with the queue empty, an unread written sample is queued at once instead of
  // at the next tick, and each get_data_packet that takes a slot wakes the reader. That
  // consumer must not hold the ring lock (no connected slot calls get_data_packet then).
  void set_take_when_drained(bool take);
  // Starts the reader thread unless one runs.
  void StartReading();
  // Asks the reader thread to end and returns once it has. Not from a connected slot.
  void StopReading();
  void set_pub_unreg(bool state);
  // Counts every sample written so far as announced (a reader whose announcements may have
  // gone out before it listened); announcements of them that arrive later add nothing.
  void CountWrittenAsAnnounced();
  // The samples in the writer's count from the oldest one queued (or the next one to queue) up
  // to the counter, exclusive: written and not read yet. Empty while closed.
  struct WrittenRange {
    int64_t begin = 0;
    int64_t end = 0;
  };
  WrittenRange get_written_unread();
  signal_t& DataAvailableSignal();
  bool get_data_available();
  // Copies the oldest queued slot out and removes it from the queue. The record's sample is
  // the copy or null: queue empty (`taken` false, the other fields zero), or the sample was
  // dropped (damaged slot, overwritten while copied, checksum mismatch, older than the age
  // window; the other fields then show the slot's values).
  DataPacketRead ReadDataPacket();
  // The same into `sample`, whose buffers are reused when they hold the slot's sizes already
  // (a reader that copies into the same sample again takes no fresh pages): true when the
  // sample now holds the oldest queued slot's copy, and *writer_idx (when given) its writer
  // index; false when nothing was queued or the sample was dropped (its contents are then left
  // unspecified).
  bool ReadDataInto(DataSample* sample, int64_t* writer_idx = nullptr);
  // The same through out-parameters: *sample is the copy (owned by the caller) or null; with
  // the queue empty the other out-parameters stay untouched.
  void get_data_packet(std::string* stream_identifier, uint32_t* checksum, int32_t* sample_length, int64_t* writer_idx,
                       uint64_t* timestamp, DataSample** sample);

  // True while a reader thread runs.
  bool get_reading_active() const;
  // Samples dropped since construction because a slot was damaged, overwritten while it was
  // copied, or failed its checksum.
  int64_t get_number_of_corrupted_samples() const;

 private:
  struct QueuedSlot {
    DataPacketShared* slot;
    int64_t sequence;   // the sample's number in the writer's count
    int64_t capacity;   // of the ring when queued
    int64_t data_size;  // data buffer length of the ring's slots
  };
  // A slot's header fields as copied out.
  struct SlotFields {
    std::string stream;
    uint32_t checksum = 0;
    int32_t sample_length = 0;
    int64_t writer_index = 0;
    uint64_t timestamp = 0;
  };
  enum class CopyResult { COPIED, DAMAGED, REWRITTEN, ALREADY_READ };

  void SetDefaults();
  void Init(std::string shm_id, std::string data_stream_identifier, VyxLogger* logger, uint64_t time_window,
            int reading_interval);
  // Checks the segment's file, maps it and locates ring and counter by its layout record; the
  // caller holds the ring lock.
  int CreateNewShm();
  // Drops the queue, the ring and counter addresses and the mapping; ring lock held.
  void ReleaseMapping();
  bool WriteSlot(int32_t wi, int32_t topic_id, int32_t sample_id, const uint8_t* datavec, int32_t datavec_size,
                 const uint8_t* metadatavec, int32_t metadatavec_size, uint64_t timestamp, int64_t* sample_index);
  void PrintData();
  void ReadingLoop(std::future<void> stop);
  // Clears reading_active (reading_mutex held); the thread touches nothing after its locks.
  void EndReading();
  // One reader tick under the ring lock; true when a slot was queued.
  bool QueueNextSlot();
  // Moves the reader position to samples still in the ring, as the counter `written` shows.
  void FollowWriter(long written);
  void LogOvertaken(long written);
  void EmitDataAvailable();
  // Ends the reader thread when the publisher left and nothing announced is left to queue.
  bool EndAfterPublisherLeft();
  // Counts the samples before `written` as announced where they are not yet (ring lock held).
  void AnnounceUpTo(long written);
  // Counts `missing` samples more as announced, by the reader itself (ring lock held).
  void AnnounceMissed(int64_t missing);
  // Once the grace after its first arrival has passed, counts the samples that every arrival
  // in it left unannounced, and looks at what the latest left for another grace (ring lock held).
  void CloseAnnouncementWindow(std::chrono::steady_clock::time_point now);
  // Forgets the counts of the reader's own and an open window (ring lock held).
  void ForgetAnnouncements();
  // Emits the signal for the queued slots that have not had it, while a slot is connected.
  void SignalQueued();
  // Copies the oldest queued slot into `into` and takes it off the queue; the record's sample
  // stays null, *copied tells whether `into` holds an accepted copy.
  DataPacketRead TakeOldestSlot(DataSample* into, bool* copied);
  CopyResult CopySlot(const QueuedSlot& entry, SlotFields* fields, DataSample* into);
  bool TooOld(uint64_t timestamp) const;
  void DropCorrupted(int severity, const std::string& text, const SlotFields& fields);
  bool DebugEnabled() const;
  void Log(int severity, const std::string& text) const;

  signal_t data_available_signal;
  boost::interprocess::managed_shared_memory* managed_shm;
  std::string shm_id;
  std::string data_stream_identifier;
  uint64_t time_window;
  int32_t reading_interval;
  cb* circ_buffer;
  WriterCounter* writer_index;
  int32_t local_index;
  int64_t reader_index;  // number in the writer's count of the next sample to queue (slot: mod capacity)
  int32_t number_of_unread_elements;
  int32_t circ_buf_capacity;
  int64_t slot_data_size;  // data buffer length of the ring's slots
  std::mutex circ_buffer_mutex;
  std::mutex packets_mutex;
  std::mutex reading_mutex;  // guards the start and end of the reader thread
  std::condition_variable reading_ended;
  std::condition_variable reader_wakeup;  // an announcement or a stop request (ring lock)
  uint64_t announcements;                 // NewData calls so far (ring lock)
  // The announcements that arrived within the grace after the first of them: the fewest
  // written samples that any of them left unannounced, and the counter at the latest (ring lock).
  struct AnnouncementWindow {
    bool open = false;
    std::chrono::steady_clock::time_point end;
    int64_t least_unannounced = 0;
    long latest_written = 0;
  };
  AnnouncementWindow announcement_window;
  int64_t own_announcements;  // samples the reader counted as announced itself (ring lock)
  int64_t unsignalled;        // queued slots whose signal no connected slot has had (ring lock)
  uint64_t takes;             // slots taken by get_data_packet when drained mode is on (ring lock)
  std::atomic<bool> take_when_drained;
  int64_t last_copied_sequence;  // of the last sample handed out, -1 for none (queue lock)
  std::atomic<bool> is_initialized;
  std::promise<void> exit_signal;  // the running reader thread holds its future
  std::atomic<bool> reading_active;
  std::atomic<bool> pub_unreg;
  std::atomic<bool> compute_checksum;
  int32_t max_data_sample_size;
  int additional_space;
  bool closed_write_logged;
  std::atomic<int64_t> number_of_corrupted_samples;
  std::deque<QueuedSlot> packets;
  VyxLogger* logger;
};

}  // namespace vyx

#endif
