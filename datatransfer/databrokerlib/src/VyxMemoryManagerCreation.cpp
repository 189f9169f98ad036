// Building a new stream segment. Every step runs under shm_mutex, held by CreateSharedMemory.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <boost/interprocess/permissions.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <cerrno>
#include <cstring>

#include "vyx/VyxErrorCodes.h"
#include "vyx/VyxLogger.h"
#include "vyx/VyxMemoryManager.h"
#include "vyx/VyxSegment.h"
#include "vyx/VyxSegmentLayout.h"

namespace bip = boost::interprocess;

namespace vyx {

// Builds a stream's segment in a fixed order: a segment of the same name is removed, a new one is
// created and recorded in shm_map, its pages are reserved, ring, writer counter and layout stamp
// are put in, and the accessor is attached. The helpers after the reservation reach the segment
// through shm_map, so the record must be filled before they run. Each helper returns 1 on success;
// on failure it logs, calls DiscardSharedMemory and returns another value, which ends the chain.
int VyxMemoryManager::CreateNewSharedMemory(const std::string& stream, int32_t max_data_sample_size,
                                            int32_t number_of_samples, const std::string& name) {
  // create_only below throws when the name exists, so a leftover has to go first. Processes that
  // still map the old segment keep their mapping; only the name is freed.
  try {
    bip::shared_memory_object::remove(name.c_str());
  } catch (const bip::interprocess_exception&) {
  }
  // Kept in 64 bits: 600 samples of 4 MiB alone come to 2,516,582,400 bytes, more than an int32_t
  // holds.
  const int64_t size = SegmentSize(number_of_samples, max_data_sample_size);
  bip::managed_shared_memory* shm = nullptr;
  try {
    // The null address lets the system choose where to map, so processes may see the segment at
    // different addresses. Mode 0666 lets processes of other users open it for writing.
    shm = new bip::managed_shared_memory(bip::create_only, name.c_str(), static_cast<size_t>(size), nullptr,
                                         bip::permissions(0666));
  } catch (const bip::interprocess_exception& e) {
    LogException(e);
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Error creating managed shared memory!");
    return -1;
  }
  // From here on a failure must go through DiscardSharedMemory; the failed creation above returns
  // before this record is touched.
  Shm& record = shm_map[stream];
  record.managed_shm = shm;
  record.max_data_sample_size = max_data_sample_size;
  record.number_of_samples = number_of_samples;

  SampleRing* ring = nullptr;
  WriterCounter* counter = nullptr;
  int result = ReserveSharedMemory(stream, name, size);
  if (result == 1) result = CreateCircularBuffer(stream, max_data_sample_size, number_of_samples, &ring);
  if (result == 1) result = CreateWriterIndex(stream, &counter);
  // ring and counter are dereferenced only after both earlier steps returned 1, so neither is null
  // here.
  if (result == 1) result = StampLayout(stream, *ring, *counter, max_data_sample_size);
  // The failing step has already discarded the segment; only its code is passed on.
  if (result != 1) return result;
  if (!AttachAccessor(stream, name)) {
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Error opening the new shared memory!");
    DiscardSharedMemory(stream, name);
    return -1;
  }
  Log(VyxLogger::VYX_INFO, "VyxMemoryManager: Shared memory created");
  return 1;
}

// The segment's file is sparse after its creation; without its pages a full /dev/shm would
// end the first process that touches a missing page with SIGBUS. Reserved here, a full
// /dev/shm is a failed creation instead.
int VyxMemoryManager::ReserveSharedMemory(const std::string& stream, const std::string& name, int64_t size) {
  int error = 0;
  const int fd = ::shm_open(("/" + name).c_str(), O_RDWR | O_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
  } else {
    // posix_fallocate returns its error number instead of setting errno, so the loop tests the
    // result and starts again after a signal.
    do {
      error = ::posix_fallocate(fd, 0, static_cast<off_t>(size));
    } while (error == EINTR);
    ::close(fd);
  }
  if (error == 0) return 1;
  const bool no_space = error == ENOSPC || error == ENOMEM;
  Log(VyxLogger::VYX_ERROR, no_space ? std::string("VyxMemoryManager: Unable to create shared "
                                                   "memory! Not enough memory available.")
                                     : std::string("VyxMemoryManager: Unable to reserve shared "
                                                   "memory: ") +
                                           std::strerror(error));
  DiscardSharedMemory(stream, name);
  // MEMORY_ERROR lets the caller tell a lack of space from other failures, which give -1.
  return no_space ? MEMORY_ERROR : -1;
}

// Works in two stages, constructing the ring and then filling it, each with its own error text.
// The caller's pointer is set only after both succeeded.
int VyxMemoryManager::CreateCircularBuffer(const std::string& stream, int32_t max_data_sample_size,
                                           int32_t number_of_samples, SampleRing** built) {
  bip::managed_shared_memory& shm = *shm_map[stream].managed_shm;
  const std::string name = get_shm_id(stream);
  SampleRing* ring = nullptr;
  try {
    ring = segment::ConstructRing(shm, number_of_samples);
  } catch (const bip::interprocess_exception& e) {
    LogException(e);
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Error creating circular buffer!");
    DiscardSharedMemory(stream, name);
    return -1;
  }
  // bip::bad_alloc derives from interprocess_exception, so its handler must stand first or the
  // message about missing memory would not be reached.
  try {
    segment::FillRing(shm, *ring, stream, max_data_sample_size);
  } catch (const bip::bad_alloc& e) {
    LogException(e);
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Allocation failed: not enough memory available!");
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Error initializing circular buffer!");
    DiscardSharedMemory(stream, name);
    return -1;
  } catch (const bip::interprocess_exception& e) {
    LogException(e);
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Error initializing circular buffer!");
    DiscardSharedMemory(stream, name);
    return -1;
  }
  *built = ring;
  return 1;
}

// Needs the stream's managed_shm in shm_map. When construction throws, the caller's pointer keeps
// its old value and the whole segment goes, ring included.
int VyxMemoryManager::CreateWriterIndex(const std::string& stream, WriterCounter** counter) {
  try {
    *counter = segment::ConstructWriterIndex(*shm_map[stream].managed_shm);
  } catch (const bip::interprocess_exception& e) {
    LogException(e);
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Error creating writer index!");
    DiscardSharedMemory(stream, get_shm_id(stream));
    return -1;
  }
  return 1;
}

// The last step: readers open a segment only once its stamp is there.
int VyxMemoryManager::StampLayout(const std::string& stream, SampleRing& ring, WriterCounter& counter,
                                  int32_t max_data_sample_size) {
  try {
    segment::StampLayout(*shm_map[stream].managed_shm, ring, counter, max_data_sample_size);
  } catch (const bip::interprocess_exception& e) {
    LogException(e);
    Log(VyxLogger::VYX_ERROR, "VyxMemoryManager: Error writing the segment's layout!");
    DiscardSharedMemory(stream, get_shm_id(stream));
    return -1;
  }
  return 1;
}

}  // namespace vyx
