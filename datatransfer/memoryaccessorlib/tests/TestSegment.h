/*
 * Gives tests a real shared memory segment that accessors open by name through their own mappings,
 * while the test inspects or damages slots through this one. Construction runs in a fixed order:
 * memory, filled ring, counter, then the layout stamp, which needs both ring and counter. The ring
 * and counter pointers lead into the mapping held here and end with it.
 */
#ifndef VYX_MEMORYACCESSOR_TEST_SEGMENT_H
#define VYX_MEMORYACCESSOR_TEST_SEGMENT_H

#include <boost/interprocess/managed_shared_memory.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "vyx/VyxSegment.h"
#include "vyx/VyxSegmentLayout.h"
#include "vyx/testsupport/UniqueName.h"
#include "vyx/testsupport/WaitUntil.h"

namespace vyx {
namespace test {

// A stream segment of a unique name, built as the segment manager builds it (optionally
// without ring or counter, and then without its layout stamp), and unlinked on destruction.
class TestSegment {
 public:
  // A RING_ONLY segment can be completed later with AddCounter; a COUNTER_ONLY one has no ring, so
  // ring() and slot() must not be called on it.
  enum Parts { RING_AND_COUNTER, RING_ONLY, COUNTER_ONLY };

  TestSegment(int32_t number_of_samples, int32_t max_data_sample_size, Parts parts = RING_AND_COUNTER,
              const std::string& name = UniqueName("vyxt"))
      : name_(name), stream_("stream-" + name), max_data_sample_size_(max_data_sample_size) {
    namespace bip = boost::interprocess;
    // create_only throws when the name exists, so a leftover segment of that name is removed
    // first.
    bip::shared_memory_object::remove(name_.c_str());
    shm_.reset(new bip::managed_shared_memory(
        bip::create_only, name_.c_str(), static_cast<size_t>(SegmentSize(number_of_samples, max_data_sample_size))));
    if (parts != COUNTER_ONLY) {
      ring_ = segment::ConstructRing(*shm_, number_of_samples);
      segment::FillRing(*shm_, *ring_, stream_, max_data_sample_size);
    }
    if (parts != RING_ONLY) AddCounter();
  }
  ~TestSegment() {
    shm_.reset();
    // Removes only the name: accessors that still map the segment keep their mapping.
    boost::interprocess::shared_memory_object::remove(name_.c_str());
  }
  TestSegment(const TestSegment&) = delete;
  TestSegment& operator=(const TestSegment&) = delete;

  const std::string& name() const { return name_; }
  const std::string& stream() const { return stream_; }
  boost::interprocess::managed_shared_memory& shm() { return *shm_; }
  SampleRing& ring() { return *ring_; }
  // The ring is full from the start and its slots do not move, so sample n lies at n mod capacity:
  // in a ring of 4, samples 2 and 6 share slot 2.
  DataPacketShared& slot(size_t index) { return (*ring_)[index]; }
  WriterCounter& counter() { return *counter_; }
  // Completes a segment built with its ring only.
  void AddCounter() {
    // Call at most once per segment: constructing a second object under the same name throws.
    counter_ = segment::ConstructWriterIndex(*shm_);
    if (ring_ != nullptr) segment::StampLayout(*shm_, *ring_, *counter_, max_data_sample_size_);
  }

 private:
  std::string name_;
  std::string stream_;
  int32_t max_data_sample_size_;
  std::unique_ptr<boost::interprocess::managed_shared_memory> shm_;
  SampleRing* ring_ = nullptr;
  WriterCounter* counter_ = nullptr;
};

}  // namespace test
}  // namespace vyx

#endif
