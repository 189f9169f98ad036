#ifndef VYX_MEMORY_MANAGER_H
#define VYX_MEMORY_MANAGER_H

#include <boost/interprocess/exceptions.hpp>
#include <boost/interprocess/managed_shared_memory.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {

class TaskThread;
class VyxLogger;
class VyxMemoryAccessor;

// The broker's record of one stream segment.
struct Shm {
  boost::interprocess::managed_shared_memory* managed_shm = nullptr;  // owned
  int32_t max_data_sample_size = -1;
  int32_t number_of_samples = -1;
  // The broker's accessor of the segment (age window off, reading interval 10 ms). Shared, so
  // that a holder keeps it (and its mapping) alive after the segment was deleted.
  std::shared_ptr<VyxMemoryAccessor> memory_accessor;
};

// The broker's keeper of the stream segments "vyx-<port>_<stream>" under /dev/shm: creates,
// sizes, reuses and deletes them, one record per stream. All operations are thread-safe.
class VyxMemoryManager {
 public:
  VyxMemoryManager(VyxLogger* logger, std::string broker_port);
  // Releases this process's mappings and accessors; unlinks no segment.
  virtual ~VyxMemoryManager();

  VyxMemoryManager(const VyxMemoryManager&) = delete;
  VyxMemoryManager& operator=(const VyxMemoryManager&) = delete;

  // From now on the pages of each accessor made are populated on a thread of the manager, so
  // that the call that made the segment replies without that wait. Off by default (no thread).
  void PopulateInBackground();

  std::string get_shm_id(std::string data_stream_identifier) const;
  bool CheckIfShmExists(std::string data_stream_identifier);
  // 1: segment created, or a sound existing one of exactly these sizes adopted; -1: sizes below
  // 1, segment larger than MAX_SEGMENT_SIZE, or creation failed; -2 (MEMORY_ERROR): /dev/shm
  // lacks the space. A segment found under the name that is damaged or of other sizes is
  // deleted first; *found_replaced (when given) tells whether that happened.
  int CreateSharedMemory(std::string data_stream_identifier, int32_t max_data_sample_size, int32_t number_of_samples,
                         bool* found_replaced = nullptr);
  // True when the segment was unlinked and the record erased.
  bool DeleteSharedMemory(std::string data_stream_identifier);
  int32_t get_max_data_sample_size(std::string data_stream_identifier);
  int32_t get_number_of_samples(std::string data_stream_identifier);
  std::shared_ptr<VyxMemoryAccessor> get_memory_accessor(std::string data_stream_identifier);
  // Streams whose segment of this manager's name prefix is in /dev/shm without a record (left
  // by an earlier broker on the same port).
  std::vector<std::string> LeftoverStreams();
  // Number of samples of that size that a new segment in the free space of /dev/shm can hold
  // (a segment holds at most MAX_SEGMENT_SIZE bytes).
  int32_t GetMaxPossibleBufferSize(int32_t max_data_sample_size);

 protected:
  // Free bytes of /dev/shm, 0 when unknown.
  virtual uint64_t GetAvailableSpace();
  bool CheckSpaceAvailability(int32_t max_data_sample_size, int32_t buffer_size);

 private:
  void Init(VyxLogger* logger, std::string broker_port);
  // The remaining steps hold shm_mutex.
  bool AdoptExistingSharedMemory(const std::string& stream, const std::string& name, int32_t max_data_sample_size,
                                 int32_t number_of_samples, bool* replaced);
  // Logs why a found segment is built anew and unlinks it; true when it was unlinked.
  bool DiscardFound(const std::string& name, const std::string& why);
  int CreateNewSharedMemory(const std::string& stream, int32_t max_data_sample_size, int32_t number_of_samples,
                            const std::string& name);
  int ReserveSharedMemory(const std::string& stream, const std::string& name, int64_t size);
  int CreateCircularBuffer(const std::string& stream, int32_t max_data_sample_size, int32_t number_of_samples,
                           SampleRing** ring);
  int CreateWriterIndex(const std::string& stream, WriterCounter** counter);
  int StampLayout(const std::string& stream, SampleRing& ring, WriterCounter& counter, int32_t max_data_sample_size);
  bool AttachAccessor(const std::string& stream, const std::string& name);
  void DiscardSharedMemory(const std::string& stream, const std::string& name);
  void ReleaseRecord(const std::string& stream);
  void LogException(const boost::interprocess::interprocess_exception& e);
  void Log(int severity, const std::string& text);

  std::map<std::string, Shm> shm_map;
  std::mutex shm_mutex;
  std::unique_ptr<TaskThread> populating;  // set by PopulateInBackground
  std::string port;
  VyxLogger* logger = nullptr;
  const std::string SHM_PATH = "/dev/shm";
  static const int BYTES_PER_KBYTE = 1024;
  static const int NO_SUCH_SHM = 7;  // boost::interprocess::not_found_error
};

}  // namespace vyx

#endif
