#ifndef VYX_ICD_DATATRANSFER_KEY_HASH_H
#define VYX_ICD_DATATRANSFER_KEY_HASH_H

#include <boost/functional/hash.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavo {
namespace vyx {
namespace datatransfer {

// Key hashes of the value types, the same in every binding: the key combined into seed 0.
inline std::size_t streamKeyHash(const std::string& data_stream_identifier) {
  std::size_t seed = 0;
  boost::hash_combine(seed, data_stream_identifier);
  return seed;
}

inline std::size_t sampleKeyHash(std::int32_t sample_id) {
  std::size_t seed = 0;
  boost::hash_combine(seed, sample_id);
  return seed;
}

}  // namespace datatransfer
}  // namespace vyx
}  // namespace tavo

#endif
