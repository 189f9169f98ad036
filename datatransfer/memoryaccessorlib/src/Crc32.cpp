#include "vyx/Crc32.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__)
// Carry-less multiplication folding: the register is carried along 128-bit lanes of the data
// and reduced to 32 bits at the end (Barrett reduction). The constants are x^n mod P for the lane
// distances, bit-reflected: R1/R2 fold by 512 bits, R3/R4 by 128, R5 by 64; POLY_PRIME is P and
// MU its Barrett constant.
const uint64_t R1 = 0x154442bd4, R2 = 0x1c6e41596, R3 = 0x1751997d0, R4 = 0x0ccaa009e, R5 = 0x163cd6124;
const uint64_t POLY_PRIME = 0x1db710641, MU = 0x1f7011641;
const size_t FOLDED_MIN_BYTES = 256;

__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i next, __m128i constants) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// The register after the bytes [p, p + length) (length a multiple of 16, at least 64).
__attribute__((target("pclmul,sse2"))) uint32_t FoldedRegister(uint32_t crc, const uint8_t* p, size_t length) {
  const __m128i by512 = _mm_set_epi64x(R2, R1);
  const __m128i by128 = _mm_set_epi64x(R4, R3);
  __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
  for (p += 64, length -= 64; length >= 64; p += 64, length -= 64) {
    __builtin_prefetch(p + PREFETCH_AHEAD);
    x1 = Fold(x1, Load(p), by512);
    x2 = Fold(x2, Load(p + 16), by512);
    x3 = Fold(x3, Load(p + 32), by512);
    x4 = Fold(x4, Load(p + 48), by512);
  }
  x1 = Fold(Fold(Fold(x1, x2, by128), x3, by128), x4, by128);
  for (; length >= 16; p += 16, length -= 16) x1 = Fold(x1, Load(p), by128);
  // 128 to 64 bits (32 zero bits appended), then to 32 bits.
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(by128, x1, 0x01));
  x1 =
      _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, low32), _mm_set_epi64x(0, R5), 0x00));
  const __m128i barrett = _mm_set_epi64x(MU, POLY_PRIME);
  __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10), low32);
  t = _mm_clmulepi64_si128(t, barrett, 0x00);
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(_mm_xor_si128(x1, t), 4)));
}

bool FoldingAvailable() {
  static const bool available = __builtin_cpu_supports("pclmul");
  return available;
}
#endif

}  // namespace

uint32_t crc32_16bytes_prefetch(const void* data, size_t length) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t crc = 0;
#if defined(__x86_64__)
  if (length >= FOLDED_MIN_BYTES && FoldingAvailable()) {
    const size_t folded = length / 16 * 16;
    crc = FoldedRegister(crc, p, folded);
    p += folded;
    length -= folded;
  }
#endif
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
