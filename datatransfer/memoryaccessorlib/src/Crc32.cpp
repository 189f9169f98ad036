#include "vyx/Crc32.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the block loop reads little-endian words");

namespace {

const uint32_t POLYNOMIAL = 0xEDB88320u;
const size_t TABLES = 16;
const size_t BLOCK_BYTES = 64;      // four groups of 16 bytes per loop pass
const size_t PREFETCH_AHEAD = 256;  // prefetching past the end is harmless

struct LookupTables {
  uint32_t table[TABLES][256];
};

constexpr LookupTables MakeTables() {
  LookupTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t crc = i;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1u) != 0 ? POLYNOMIAL : 0u);
    t.table[0][i] = crc;
  }
  for (size_t k = 1; k < TABLES; ++k)
    for (uint32_t i = 0; i < 256; ++i) t.table[k][i] = (t.table[k - 1][i] >> 8) ^ t.table[0][t.table[k - 1][i] & 0xFFu];
  return t;
}

alignas(64) constexpr LookupTables Crc32Lookup = MakeTables();

inline uint32_t LoadWord(const uint8_t* p) {
  uint32_t word;
  std::memcpy(&word, p, sizeof(word));
  return word;
}

// Feeds 16 bytes, read as four little-endian words, into the register through the sixteen
// tables: byte j of the group goes through table 15 - j. The twelve lookups that do not
// depend on the register are combined first, off the register's dependency chain.
__attribute__((always_inline)) inline uint32_t Slice16(uint32_t crc, const uint8_t* p) {
  const auto& T = Crc32Lookup.table;
  const uint32_t two = LoadWord(p + 4);
  const uint32_t three = LoadWord(p + 8);
  const uint32_t four = LoadWord(p + 12);
  const uint32_t rest = T[0][four >> 24] ^ T[1][(four >> 16) & 0xFF] ^ T[2][(four >> 8) & 0xFF] ^ T[3][four & 0xFF] ^
                        T[4][three >> 24] ^ T[5][(three >> 16) & 0xFF] ^ T[6][(three >> 8) & 0xFF] ^
                        T[7][three & 0xFF] ^ T[8][two >> 24] ^ T[9][(two >> 16) & 0xFF] ^ T[10][(two >> 8) & 0xFF] ^
                        T[11][two & 0xFF];
  const uint32_t one = LoadWord(p) ^ crc;
  return rest ^ ((T[12][one >> 24] ^ T[13][(one >> 16) & 0xFF]) ^ (T[14][(one >> 8) & 0xFF] ^ T[15][one & 0xFF]));
}

}  // namespace

uint32_t crc32_16bytes_prefetch(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t crc = 0;
  for (; length >= BLOCK_BYTES; length -= BLOCK_BYTES, p += BLOCK_BYTES) {
    __builtin_prefetch(p + PREFETCH_AHEAD);
    crc = Slice16(crc, p);
    crc = Slice16(crc, p + 16);
    crc = Slice16(crc, p + 32);
    crc = Slice16(crc, p + 48);
  }
  const auto& T0 = Crc32Lookup.table[0];
  for (; length > 0; --length, ++p) crc = (crc >> 8) ^ T0[(crc ^ *p) & 0xFFu];
  return ~crc;
}
