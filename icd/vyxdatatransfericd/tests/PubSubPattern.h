#ifndef VYX_ICD_TEST_PUB_SUB_PATTERN_H
#define VYX_ICD_TEST_PUB_SUB_PATTERN_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "vyx/icd/datatransfer/DataPacket.h"

namespace vyx {
namespace test {

// Bytes of the data blob of packet number `sequence`: recognisable at every position.
inline std::string packetData(std::int32_t sequence, std::size_t bytes) {
  std::string data(bytes, '\0');
  for (std::size_t i = 0; i < bytes; ++i) {
    data[i] = static_cast<char>((i * 31 + static_cast<std::size_t>(sequence)) & 0xff);
  }
  return data;
}

inline std::string packetMetaData(std::int32_t sequence) { return "meta-" + std::to_string(sequence); }

// Fills a packet the way a forwarding broker does, with values derived from `sequence`.
inline void fillPacket(tavo::vyx::datatransfer::DataPacket& packet, std::int32_t sequence, std::size_t bytes) {
  packet.setNotification_type(tavo::vyx::datatransfer::NEW_DATA);
  packet.setSample_length(static_cast<std::int32_t>(bytes));
  packet.setWriter_index(sequence);
  packet.setTimestamp(1700000000000ull + static_cast<std::uint64_t>(sequence));
  auto sample = packet.getSample();
  sample->setTopic_id(1);
  sample->setSample_id(sequence);
  const std::string meta = packetMetaData(sequence);
  sample->setMeta_data_length(static_cast<std::int32_t>(meta.size()));
  sample->getMeta_data()->setBlob(meta);
  sample->setData_length(static_cast<std::int32_t>(bytes));
  sample->getData()->setBlob(packetData(sequence, bytes));
}

}  // namespace test
}  // namespace vyx

#endif
