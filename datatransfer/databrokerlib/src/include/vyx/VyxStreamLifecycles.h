#ifndef VYX_STREAM_LIFECYCLES_H
#define VYX_STREAM_LIFECYCLES_H

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vyx {

// Serialises what changes the life of one stream: its segment's creation and deletion, its
// publisher's registration and unregistration, its consumer's creation and removal. The lock
// of a stream is taken before any lock of the broker service.
class VyxStreamLifecycle {
 public:
  std::mutex& mutex() { return lifecycle_mutex; }
  // The number of publisher changes so far (registrations and unregistrations, local or
  // reported by a remote broker). A segment-freeing thread acts only while it is unchanged.
  uint64_t generation() const { return generation_count.load(); }
  // Counts one publisher change, under mutex(); returns the new generation.
  uint64_t Advance() { return ++generation_count; }

 private:
  std::mutex lifecycle_mutex;
  std::atomic<uint64_t> generation_count{0};
};

class VyxStreamLifecycles {
 public:
  // The stream's record, made on first use; records nobody holds any more are dropped.
  std::shared_ptr<VyxStreamLifecycle> Get(const std::string& data_stream_identifier);

 private:
  std::mutex map_mutex;
  std::map<std::string, std::shared_ptr<VyxStreamLifecycle>> lifecycles;
};

}  // namespace vyx

#endif
