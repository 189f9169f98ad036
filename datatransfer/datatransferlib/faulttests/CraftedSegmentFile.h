#ifndef VYX_FAULTTESTS_CRAFTED_SEGMENT_FILE_H
#define VYX_FAULTTESTS_CRAFTED_SEGMENT_FILE_H

// Files under a stream's segment name as a crashed creator, a damaged leftover or another local
// user may leave them, made and changed byte by byte, not through the segment library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/interprocess/shared_memory_object.hpp>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "vyx/VyxSegmentLayout.h"

namespace vyx {
namespace test {

// The segment library's initialisation mark at offset 0 that says "initialised".
const uint32_t INITIALISED_MARK = 2;

// Replaces the file of `shm_id` by one of `size` bytes: the mark (when the file holds it), then
// zeros or random bytes.
inline void WriteSegmentFile(const std::string& shm_id, size_t size, uint32_t mark, bool random_body) {
  boost::interprocess::shared_memory_object::remove(shm_id.c_str());
  const int fd = ::shm_open(("/" + shm_id).c_str(), O_CREAT | O_EXCL | O_RDWR, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  if (random_body) {
    std::mt19937 random(11);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    ASSERT_EQ(::pwrite(fd, bytes.data(), size, 0), static_cast<ssize_t>(size));
  }
  if (size >= sizeof(mark)) {
    ASSERT_EQ(::pwrite(fd, &mark, sizeof(mark), 0), static_cast<ssize_t>(sizeof(mark)));
  }
  ::close(fd);
}

// The file of an existing segment, mapped read-write for changes; resized first when asked.
class RawSegmentFile {
 public:
  explicit RawSegmentFile(const std::string& shm_id, off_t resize_to = -1) {
    fd_ = ::shm_open(("/" + shm_id).c_str(), O_RDWR, 0);
    struct stat info {};
    if (fd_ < 0 || (resize_to >= 0 && ::ftruncate(fd_, resize_to) != 0) || ::fstat(fd_, &info) != 0) return;
    size_ = static_cast<size_t>(info.st_size);
    void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped != MAP_FAILED) bytes_ = static_cast<uint8_t*>(mapped);
  }
  ~RawSegmentFile() {
    if (bytes_ != nullptr) ::munmap(bytes_, size_);
    if (fd_ >= 0) ::close(fd_);
  }
  RawSegmentFile(const RawSegmentFile&) = delete;
  RawSegmentFile& operator=(const RawSegmentFile&) = delete;

  bool mapped() const { return bytes_ != nullptr; }
  size_t size() const { return size_; }
  uint8_t* at(uint64_t offset) { return bytes_ + offset; }
  SegmentStamp& stamp() { return *reinterpret_cast<SegmentStamp*>(at(SEGMENT_STAMP_OFFSET)); }
  SegmentLayout& layout() { return *reinterpret_cast<SegmentLayout*>(at(stamp().layout_offset)); }
  // The record's checksum over its changed fields, so that only its contents are wrong.
  void Restamp() { layout().checksum = SegmentLayoutChecksum(stamp(), layout()); }
  void Randomize(uint64_t offset, size_t bytes) {
    std::mt19937 random(13);
    for (size_t i = 0; i < bytes; ++i) at(offset)[i] = static_cast<uint8_t>(random());
  }

 private:
  int fd_ = -1;
  size_t size_ = 0;
  uint8_t* bytes_ = nullptr;
};

}  // namespace test
}  // namespace vyx

#endif
