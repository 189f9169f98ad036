#include "vyx/VyxSegmentFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/interprocess/managed_shared_memory.hpp>

#include <cstdint>

namespace vyx {

namespace {

namespace bip = boost::interprocess;

// The segment library's layout: a 32-bit initialisation mark at the start, the segment manager
// after the library's header.
const uint32_t INITIALISED_MARK = 2;  // the library's "initialized segment" state
const off_t HEADER_BYTES = 64;        // the mark, rounded up to the library's alignment, at most
const off_t MINIMUM_BYTES = HEADER_BYTES + static_cast<off_t>(sizeof(bip::managed_shared_memory::segment_manager));

// The descriptor, closed on destruction.
struct Descriptor {
  explicit Descriptor(int descriptor) : fd(descriptor) {}
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  const int fd;
};

}  // namespace

SegmentFileState InspectSegmentFile(const std::string& shm_id) {
  const std::string name = shm_id.empty() || shm_id[0] != '/' ? "/" + shm_id : shm_id;
  const Descriptor file(::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  // Not there, or not readable: the library's own open reports it (without waiting).
  if (file.fd < 0) return SegmentFileState::MISSING;
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < MINIMUM_BYTES)
    return SegmentFileState::INCOMPLETE;
  uint32_t mark = 0;
  if (::pread(file.fd, &mark, sizeof(mark), 0) != static_cast<ssize_t>(sizeof(mark)))
    return SegmentFileState::INCOMPLETE;
  return mark == INITIALISED_MARK ? SegmentFileState::COMPLETE : SegmentFileState::INCOMPLETE;
}

}  // namespace vyx
