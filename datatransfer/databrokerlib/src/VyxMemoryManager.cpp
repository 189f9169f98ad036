// Segment records: lookup, reuse of existing segments, deletion and free space.
#include "vyx/VyxMemoryManager.h"

#include <sys/statvfs.h>

#include <boost/interprocess/shared_memory_object.hpp>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "vyx/TaskThread.h"
#include "vyx/VyxConstants.h"
#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryAccessor.h"
#include "vyx/VyxSegment.h"
#include "vyx/VyxSegmentFile.h"

namespace bip = boost::interprocess;

namespace vyx {

namespace {

// True when every slot of the ring lies in the mapping with a metadata buffer of
// META_DATA_LENGTH and a data buffer of `max_data_sample_size` bytes.
bool SlotsMatch(bip::managed_shared_memory& shm, SampleRing& ring, int32_t max_data_sample_size) {
  for (size_t i = 0; i < ring.capacity(); ++i) {
    segment::SlotBuffers buffers{};
    // The buffers are located first because their sizes mean something only after that succeeded.
    // The sizes must match exactly; a larger buffer is rejected too.
    if (!segment::LocateSlotBuffers(shm, ring[i], &buffers) ||
        buffers.meta_data_size != static_cast<size_t>(META_DATA_LENGTH) ||
        buffers.data_size != static_cast<size_t>(max_data_sample_size))
      return false;
  }
  return true;
}

// Removes only the name: processes that have the segment mapped keep using it until they unmap it.
// A missing name and an exception both yield false.
bool Unlink(const std::string& name) {
  try {
    return bip::shared_memory_object::remove(name.c_str());
  } catch (...) {
    return false;
  }
}

}  // namespace

VyxMemoryManager::VyxMemoryManager(VyxLogger* logger_arg, std::string broker_port) {
  Init(logger_arg, std::move(broker_port));
}

VyxMemoryManager::~VyxMemoryManager() {
  // The background tasks work on accessors, so the thread is stopped before the records are torn
  // down.
  if (populating) populating->Stop();
  for (auto& record : shm_map) {
    // The accessor reference goes before the mapping. Nothing is unlinked here, so the segments
    // stay on the system and a later manager with the same port can adopt them.
    record.second.memory_accessor.reset();
    delete record.second.managed_shm;
  }
}

void VyxMemoryManager::Init(VyxLogger* logger_arg, std::string broker_port) {
  logger = logger_arg;
  port = std::move(broker_port);
}

// Call this before creating segments: AttachAccessor posts work only if the thread exists, and
// segments attached earlier are not populated afterwards. Repeated calls keep the first thread.
void VyxMemoryManager::PopulateInBackground() {
  std::lock_guard<std::mutex> lock(shm_mutex);
  if (!populating) populating = std::make_unique<TaskThread>();
}

// Port "7000" and stream "abc" give "vyx-7000_abc". The port keeps the segments of several brokers
// on one machine apart, and LeftoverStreams relies on this form.
std::string VyxMemoryManager::get_shm_id(std::string data_stream_identifier) const {
  return "vyx-" + port + "_" + data_stream_identifier;
}

bool VyxMemoryManager::CheckIfShmExists(std::string data_stream_identifier) {
  std::lock_guard<std::mutex> lock(shm_mutex);
  return shm_map.count(data_stream_identifier) > 0;
}

int32_t VyxMemoryManager::get_max_data_sample_size(std::string data_stream_identifier) {
  std::lock_guard<std::mutex> lock(shm_mutex);
  const auto it = shm_map.find(data_stream_identifier);
  // -1 stands for an unknown stream; it cannot be mistaken for a size, since CreateSharedMemory
  // refuses sizes below 1.
  return it != shm_map.end() ? it->second.max_data_sample_size : -1;
}

int32_t VyxMemoryManager::get_number_of_samples(std::string data_stream_identifier) {
  std::lock_guard<std::mutex> lock(shm_mutex);
  const auto it = shm_map.find(data_stream_identifier);
  return it != shm_map.end() ? it->second.number_of_samples : -1;
}

std::shared_ptr<VyxMemoryAccessor> VyxMemoryManager::get_memory_accessor(std::string data_stream_identifier) {
  std::lock_guard<std::mutex> lock(shm_mutex);
  const auto it = shm_map.find(data_stream_identifier);
  return it != shm_map.end() ? it->second.memory_accessor : nullptr;
}

// Returns 1 when a matching segment is already recorded or was adopted, -1 for refused sizes and
// MEMORY_ERROR when space is short; otherwise the result of CreateNewSharedMemory. found_replaced
// may be null and becomes true only if an unusable leftover was really removed.
int VyxMemoryManager::CreateSharedMemory(std::string data_stream_identifier, int32_t max_data_sample_size,
                                         int32_t number_of_samples, bool* found_replaced) {
  const std::string& stream = data_stream_identifier;
  const std::string name = get_shm_id(stream);
  if (found_replaced != nullptr) *found_replaced = false;
  if (max_data_sample_size < 1 || number_of_samples < 1) {
    Log(VyxLogger::VYX_WARN, "VyxMemoryManager: max_data_sample_size < 1 || number_of_samples < 1");
    return -1;
  }
  const int64_t size = SegmentSize(number_of_samples, max_data_sample_size);
  if (size > MAX_SEGMENT_SIZE) {
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Unable to create shared memory! " + std::to_string(size) +
                                  " bytes for " + std::to_string(number_of_samples) + " data samples of maximum size " +
                                  std::to_string(max_data_sample_size) + " exceed the limit of " +
                                  std::to_string(MAX_SEGMENT_SIZE) + " bytes.");
    return -1;
  }

  // One lock over lookup, free-space check and creation, so that two creations cannot both
  // count on the same free space.
  std::lock_guard<std::mutex> lock(shm_mutex);
  const auto existing = shm_map.find(stream);
  if (existing != shm_map.end()) {
    // Asking again with the same sizes succeeds without changes. A recorded segment is never
    // resized, unlike a leftover without a record, which is discarded and rebuilt.
    if (existing->second.max_data_sample_size == max_data_sample_size &&
        existing->second.number_of_samples == number_of_samples)
      return 1;
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Shared memory of " + stream + " exists already with other sizes!");
    return -1;
  }
  bool replaced = false;
  // Adoption comes before the space check because reuse needs no new room, and removing an
  // unusable leftover can free room that the check then sees.
  if (AdoptExistingSharedMemory(stream, name, max_data_sample_size, number_of_samples, &replaced)) return 1;
  if (found_replaced != nullptr) *found_replaced = replaced;

  Log(VyxLogger::VYX_INFO, "VyxMemoryManager: Try to create shared memory for " + std::to_string(number_of_samples) +
                               " data samples of maximum size " + std::to_string(max_data_sample_size));
  if (!CheckSpaceAvailability(max_data_sample_size, number_of_samples)) {
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Unable to create shared memory! Not enough memory available.");
    return MEMORY_ERROR;
  }
  return CreateNewSharedMemory(stream, max_data_sample_size, number_of_samples, name);
}

// Checks the file first, then opens it, locates ring and counter, tests the slots and compares the
// sizes. True means the record is complete; false tells the caller to create a segment, with
// *replaced saying whether an old one was removed. The caller must hold shm_mutex.
bool VyxMemoryManager::AdoptExistingSharedMemory(const std::string& stream, const std::string& name,
                                                 int32_t max_data_sample_size, int32_t number_of_samples,
                                                 bool* replaced) {
  // Nothing inside a found segment is followed before its file was checked.
  const SegmentFileCheck file = InspectSegmentFile(name);
  if (file.state == SegmentFileState::MISSING) {
    Log(VyxLogger::VYX_DEBUG, "VyxMemoryManager: Shared memory does not exist.");
    return false;
  }
  if (file.state == SegmentFileState::DAMAGED) {
    // A creator that crashed half-way, a damaged leftover, or a file someone else put there.
    *replaced = DiscardFound(name, "is damaged (" + file.problem + ")");
    return false;
  }
  // Owns the mapping until the record takes it over, so each early return unmaps the segment.
  std::unique_ptr<bip::managed_shared_memory> shm;
  try {
    shm.reset(new bip::managed_shared_memory(bip::open_only, name.c_str()));
  } catch (const bip::interprocess_exception& e) {
    // The file can vanish between the check above and this open, which then counts as not
    // existing.
    if (e.get_error_code() == NO_SUCH_SHM) Log(VyxLogger::VYX_DEBUG, "VyxMemoryManager: Shared memory does not exist.");
    return false;
  }
  SampleRing* ring = nullptr;
  WriterCounter* counter = nullptr;
  std::string problem = segment::LocateRingAndCounter(*shm, file.stamp, file.layout, &ring, &counter);
  // The slots are examined only if the ring was located, as the pointer may still be null
  // otherwise.
  if (problem.empty() && !SlotsMatch(*shm, *ring, file.layout.max_data_sample_size)) problem = "slot buffers damaged";
  if (!problem.empty()) {
    // Unmapped before the name is removed, so this process does not keep the old memory occupied
    // while a new segment is built.
    shm.reset();
    *replaced = DiscardFound(name, "is damaged (" + problem + ")");
    return false;
  }
  // A sound leftover of 10 samples is not reused when 20 are requested: ring and buffers are laid
  // out for fixed sizes, and both numbers must agree.
  if (file.layout.max_data_sample_size != max_data_sample_size || file.layout.number_of_samples != number_of_samples) {
    // Left over with other sizes: built anew.
    shm.reset();
    *replaced = DiscardFound(name, "does not match the requested sizes");
    return false;
  }
  Shm& record = shm_map[stream];
  record.managed_shm = shm.release();
  record.max_data_sample_size = max_data_sample_size;
  record.number_of_samples = number_of_samples;
  // The record has to be filled first, because AttachAccessor reads the sample size from it. On
  // failure the half-finished record is removed again together with its mapping.
  if (AttachAccessor(stream, name)) return true;
  ReleaseRecord(stream);
  return false;
}

bool VyxMemoryManager::DiscardFound(const std::string& name, const std::string& why) {
  Log(VyxLogger::VYX_WARN, "VyxMemoryManager: Existing shared memory " + name + " " + why + " and is created anew");
  // The result ends up in found_replaced, so it is true only if the old segment's name was in fact
  // removed.
  return Unlink(name);
}

bool VyxMemoryManager::AttachAccessor(const std::string& stream, const std::string& name) {
  // Indexing would insert an empty record for an unknown stream, so callers must have filled the
  // record beforehand.
  Shm& record = shm_map[stream];
  auto accessor = std::make_shared<VyxMemoryAccessor>(name, stream, logger, 0, 10);
  // Leaves the record without an accessor; releasing that record is up to the caller.
  if (!accessor->get_is_initialized()) return false;
  accessor->SetSizeConstraints(record.max_data_sample_size, ADDITIONAL_SPACE);
  // The forwarding copies each sample out as soon as it was queued: no reading interval.
  accessor->set_take_when_drained(true);
  if (populating) {
    // The task holds only a weak pointer, so a queued job does not keep the accessor of a deleted
    // segment alive. If the accessor is gone by then, the job does nothing.
    populating->Post([weak = std::weak_ptr<VyxMemoryAccessor>(accessor)] {
      if (const auto held = weak.lock()) held->PopulatePages();
    });
  }
  record.memory_accessor = std::move(accessor);
  return true;
}

bool VyxMemoryManager::DeleteSharedMemory(std::string data_stream_identifier) {
  std::lock_guard<std::mutex> lock(shm_mutex);
  // If the name cannot be removed, the record stays and the stream remains usable through it.
  if (!Unlink(get_shm_id(data_stream_identifier))) return false;
  ReleaseRecord(data_stream_identifier);
  Log(VyxLogger::VYX_INFO, "VyxMemoryManager: Shared memory deleted");
  return true;
}

// Differs from DeleteSharedMemory in two ways: the record is released even if unlinking fails, and
// shm_mutex is not taken here, so the caller must hold it.
void VyxMemoryManager::DiscardSharedMemory(const std::string& stream, const std::string& name) {
  Unlink(name);
  ReleaseRecord(stream);
  Log(VyxLogger::VYX_INFO, "VyxMemoryManager: Shared memory deleted");
}

// Takes no lock itself and accepts an unknown stream. Only the manager's accessor reference is
// dropped; others who fetched the accessor may still hold theirs.
void VyxMemoryManager::ReleaseRecord(const std::string& stream) {
  const auto it = shm_map.find(stream);
  if (it == shm_map.end()) return;
  it->second.memory_accessor.reset();
  delete it->second.managed_shm;
  shm_map.erase(it);
}

std::vector<std::string> VyxMemoryManager::LeftoverStreams() {
  const std::string prefix = get_shm_id("");
  std::vector<std::string> leftovers;
  std::error_code error;
  std::lock_guard<std::mutex> lock(shm_mutex);
  // The error_code overloads keep the scan from throwing. An unreadable directory or a failing
  // step ends the loop, and the names gathered so far are returned.
  for (std::filesystem::directory_iterator it(SHM_PATH, error), end; !error && it != end; it.increment(error)) {
    const std::string file = it->path().filename().string();
    // With prefix "vyx-7000_", the file "vyx-7000_abc" yields the stream "abc". Names of other
    // ports are skipped, as is a name consisting of the prefix alone, so no empty stream is
    // reported.
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string stream = file.substr(prefix.size());
    // Streams with a record are in use by this manager and therefore not leftovers.
    if (shm_map.count(stream) == 0) leftovers.push_back(stream);
  }
  return leftovers;
}

uint64_t VyxMemoryManager::GetAvailableSpace() {
  struct statvfs info {};
  if (::statvfs(SHM_PATH.c_str(), &info) != 0) {
    Log(VyxLogger::VYX_WARN, "VyxMemoryManager: Unable to read available space on " + SHM_PATH);
    // Reporting no space makes CheckSpaceAvailability refuse new segments when the file system
    // cannot be queried.
    return 0;
  }
  // As df reports it: blocks available to unprivileged users, in whole KiB.
  const uint64_t bytes = static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
  // Integer division drops the incomplete last KiB: 5000 bytes become 4096.
  return bytes / BYTES_PER_KBYTE * BYTES_PER_KBYTE;
}

int32_t VyxMemoryManager::GetMaxPossibleBufferSize(int32_t max_data_sample_size) {
  // Widened before adding, since a sample size close to INT32_MAX plus the extra space would
  // overflow 32 bits.
  const int64_t divisor = static_cast<int64_t>(max_data_sample_size) + ADDITIONAL_SPACE;
  if (divisor <= 0) return 0;
  // One sample's worth of room is the reserve that every segment adds (SegmentSize); a segment
  // holds at most MAX_SEGMENT_SIZE bytes, however much is free.
  const uint64_t room = std::min<uint64_t>(GetAvailableSpace(), MAX_SEGMENT_SIZE);
  const uint64_t samples = room / static_cast<uint64_t>(divisor);
  // Needed because samples is unsigned: 0 - 1 would wrap to a huge number and be returned as
  // INT32_MAX.
  if (samples == 0) return 0;
  // If the room fits 11 samples, 10 are reported and one is the reserve. The cap keeps the value
  // within int32_t when samples are tiny and room is large.
  return static_cast<int32_t>(std::min<uint64_t>(samples - 1, INT32_MAX));
}

bool VyxMemoryManager::CheckSpaceAvailability(int32_t max_data_sample_size, int32_t buffer_size) {
  // With room for 11 samples a buffer of 10 passes and one of 11 is refused, because of the
  // reserve.
  return GetMaxPossibleBufferSize(max_data_sample_size) >= buffer_size;
}

void VyxMemoryManager::LogException(const bip::interprocess_exception& e) {
  Log(VyxLogger::VYX_ERROR,
      "VyxMemoryManager: An exception occurred. Exception Nr. " + std::to_string(e.get_error_code()) + ": " + e.what());
}

void VyxMemoryManager::Log(int severity, const std::string& text) { VyxLogger::writeToLogger(logger, severity, text); }

}  // namespace vyx
