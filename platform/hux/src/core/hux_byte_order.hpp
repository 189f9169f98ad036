// Big-endian FITS values to host values in bulk, sixteen bytes at a time where SSE2 is there.
#ifndef HUX_BYTE_ORDER_HPP
#define HUX_BYTE_ORDER_HPP

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hux::core {

// Reverses the bytes of n 4-byte values in place; gives true when one of them, read as a float,
// is NaN (when checkNan).
inline bool swap4InPlace(unsigned char* data, long long n, bool checkNan) {
  long long i = 0;
  bool nan = false;
#if defined(__SSE2__)
  __m128i unordered = _mm_setzero_si128();
  for (; i + 4 <= n; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(data + i * 4);
    __m128i v = _mm_loadu_si128(at);
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
    _mm_storeu_si128(at, v);
    if (checkNan) {
      const __m128 values = _mm_castsi128_ps(v);
      unordered = _mm_or_si128(unordered, _mm_castps_si128(_mm_cmpunord_ps(values, values)));
    }
  }
  nan = _mm_movemask_epi8(unordered) != 0;
#endif
  for (; i < n; ++i) {
    uint32_t bits;
    std::memcpy(&bits, data + i * 4, 4);
    bits = __builtin_bswap32(bits);
    std::memcpy(data + i * 4, &bits, 4);
    float value;
    std::memcpy(&value, &bits, 4);
    nan |= checkNan && value != value;
  }
  return nan;
}

// The same for 8-byte values (NaN read as doubles).
inline bool swap8InPlace(unsigned char* data, long long n, bool checkNan) {
  long long i = 0;
  bool nan = false;
#if defined(__SSE2__)
  __m128i unordered = _mm_setzero_si128();
  for (; i + 2 <= n; i += 2) {
    auto* at = reinterpret_cast<__m128i*>(data + i * 8);
    __m128i v = _mm_loadu_si128(at);
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(0, 1, 2, 3)), _MM_SHUFFLE(0, 1, 2, 3));
    _mm_storeu_si128(at, v);
    if (checkNan) {
      const __m128d values = _mm_castsi128_pd(v);
      unordered = _mm_or_si128(unordered, _mm_castpd_si128(_mm_cmpunord_pd(values, values)));
    }
  }
  nan = _mm_movemask_epi8(unordered) != 0;
#endif
  for (; i < n; ++i) {
    uint64_t bits;
    std::memcpy(&bits, data + i * 8, 8);
    bits = __builtin_bswap64(bits);
    std::memcpy(data + i * 8, &bits, 8);
    double value;
    std::memcpy(&value, &bits, 8);
    nan |= checkNan && value != value;
  }
  return nan;
}

// n big-endian 16-bit signed values to ints, each plus offset.
inline void widen2(const unsigned char* in, int* out, long long n, int offset) {
  long long i = 0;
#if defined(__SSE2__)
  const __m128i add = _mm_set1_epi32(offset);
  for (; i + 8 <= n; i += 8) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 2));
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    // Each value into the upper half of a 32-bit lane, then shifted down with its sign.
    const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
    const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(low, add));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_add_epi32(high, add));
  }
#endif
  for (; i < n; ++i) {
    const auto value = static_cast<int16_t>(static_cast<uint16_t>((in[i * 2] << 8) | in[i * 2 + 1]));
    out[i] = value + offset;
  }
}

}  // namespace hux::core

#endif
