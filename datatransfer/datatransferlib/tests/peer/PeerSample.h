#ifndef VYX_TRANSFER_TEST_PEER_SAMPLE_H
#define VYX_TRANSFER_TEST_PEER_SAMPLE_H

#include <time.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "vyx/VyxConstants.h"
#include "vyx/VyxMemoryAccessorTypes.h"

namespace vyx {
namespace test {

// Topic id of the test samples (a 1-D array).
const int32_t PEER_TOPIC_ID = 2;

// A test sample whose bytes, length and metadata follow from its id, so that a reader can
// check it without knowing what was sent.
struct PeerSampleBytes {
  std::vector<unsigned char> data;
  std::vector<unsigned char> meta_data;
};

inline size_t PeerDataLength(int32_t id, int max_size) {
  const int shorter = max_size > 5 ? static_cast<int>(static_cast<uint32_t>(id) % 5) : 0;
  return static_cast<size_t>(max_size - shorter);
}

inline unsigned char PeerByte(int32_t id, size_t index) {
  return static_cast<unsigned char>(static_cast<uint32_t>(id) * 131u + index * 7u + 3u);
}

inline PeerSampleBytes PeerSample(int32_t id, int max_size) {
  PeerSampleBytes sample;
  sample.data.resize(PeerDataLength(id, max_size));
  for (size_t i = 0; i < sample.data.size(); ++i) sample.data[i] = PeerByte(id, i);
  const std::string meta = "meta:" + std::to_string(id);
  sample.meta_data.assign(meta.begin(), meta.end());
  return sample;
}

// CLOCK_MONOTONIC in ns (one clock for all processes of the host).
inline uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

// Puts the present time into the first 8 bytes of a sample (for latency measurements).
inline void StampMonotonicNs(std::vector<unsigned char>& data) {
  const uint64_t now = MonotonicNs();
  if (data.size() >= sizeof(now)) std::memcpy(data.data(), &now, sizeof(now));
}

inline uint64_t StampOf(const std::vector<uint8_t>& data) {
  uint64_t stamp = 0;
  if (data.size() >= sizeof(stamp)) std::memcpy(&stamp, data.data(), sizeof(stamp));
  return stamp;
}

// Whether a sample read back carries exactly what PeerSample(id, max_size) wrote.
inline bool PeerSampleIntact(const DataSample& sample, int max_size) {
  const PeerSampleBytes expected = PeerSample(sample.sample_id, max_size);
  if (sample.topic_id != PEER_TOPIC_ID) return false;
  if (sample.data.size() != static_cast<size_t>(max_size)) return false;
  if (sample.meta_data.size() != static_cast<size_t>(META_DATA_LENGTH)) return false;
  if (sample.meta_data_length != static_cast<int32_t>(expected.meta_data.size())) return false;
  for (size_t i = 0; i < expected.meta_data.size(); ++i) {
    if (sample.meta_data[i] != expected.meta_data[i]) return false;
  }
  for (size_t i = 0; i < expected.data.size(); ++i) {
    if (sample.data[i] != expected.data[i]) return false;
  }
  return true;
}

}  // namespace test
}  // namespace vyx

#endif
