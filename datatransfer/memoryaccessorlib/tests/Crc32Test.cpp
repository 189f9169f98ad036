#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "vyx/Crc32.h"

namespace {

// Bytewise reference of the same CRC: register from 0, reflected polynomial, inverted.
uint32_t BytewiseCrc(const uint8_t* data, size_t length) {
  uint32_t crc = 0;
  for (size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) != 0 ? 0xEDB88320u : 0u);
  }
  return ~crc;
}

TEST(Crc32, CheckValues) {
  EXPECT_EQ(crc32_16bytes_prefetch("abc", 3), 0x359A672Fu);
  EXPECT_EQ(crc32_16bytes_prefetch("", 0), 0xFFFFFFFFu);
  EXPECT_EQ(crc32_16bytes_prefetch(nullptr, 0), 0xFFFFFFFFu);
  const uint8_t zeros[4] = {0, 0, 0, 0};
  EXPECT_EQ(crc32_16bytes_prefetch(zeros, sizeof(zeros)), 0xFFFFFFFFu);
}

// Every length around the 16- and 64-byte block edges, at every alignment within a word,
// against the bytewise reference and zlib started at 0xFFFFFFFF.
TEST(Crc32, SlicingMatchesBytewiseOverLengthsAndOffsets) {
  std::mt19937 random(12345);
  std::vector<uint8_t> buffer(4096 + 64);
  for (auto& byte : buffer) byte = static_cast<uint8_t>(random());
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t length = 0; length <= 600; ++length) {
      const uint8_t* p = buffer.data() + offset;
      const uint32_t expected = BytewiseCrc(p, length);
      ASSERT_EQ(crc32_16bytes_prefetch(p, length), expected) << "offset " << offset << " length " << length;
      ASSERT_EQ(crc32(0xFFFFFFFFul, p, static_cast<uInt>(length)), expected);
    }
  }
  for (size_t length : {1023u, 1024u, 1025u, 4095u, 4096u})
    EXPECT_EQ(crc32_16bytes_prefetch(buffer.data() + 3, length), BytewiseCrc(buffer.data() + 3, length));
}

}  // namespace
