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

template <class T>
bool ReadAt(int fd, off_t offset, T* value) {
  return ::pread(fd, value, sizeof(*value), offset) == static_cast<ssize_t>(sizeof(*value));
}

SegmentFileCheck Damaged(std::string problem) {
  SegmentFileCheck check;
  check.state = SegmentFileState::DAMAGED;
  check.problem = std::move(problem);
  return check;
}

}  // namespace

SegmentFileCheck InspectSegmentFile(const std::string& shm_id) {
  const std::string name = shm_id.empty() || shm_id[0] != '/' ? "/" + shm_id : shm_id;
  const Descriptor file(::shm_open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  // Not there, or not readable: the library's own open reports it (without waiting).
  if (file.fd < 0) return SegmentFileCheck();
  struct stat info {};
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return Damaged("not a regular file");
  if (info.st_size < MINIMUM_BYTES)
    return Damaged("too small for a segment (" + std::to_string(info.st_size) + " bytes)");
  uint32_t mark = 0;
  if (!ReadAt(file.fd, 0, &mark) || mark != INITIALISED_MARK) return Damaged("not initialised by the segment library");
  SegmentFileCheck check;
  if (!ReadAt(file.fd, SEGMENT_STAMP_OFFSET, &check.stamp)) return Damaged("stamp unreadable");
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  // The record is read only where it fits the file; the check then says what is wrong.
  if (check.stamp.layout_offset <= size && sizeof(SegmentLayout) <= size - check.stamp.layout_offset &&
      !ReadAt(file.fd, static_cast<off_t>(check.stamp.layout_offset), &check.layout)) {
    return Damaged("layout record unreadable");
  }
  check.problem = CheckSegmentLayout(check.stamp, check.layout, size);
  check.state = check.problem.empty() ? SegmentFileState::SOUND : SegmentFileState::DAMAGED;
  return check;
}

}  // namespace vyx
