// Big-endian FITS values to host values in bulk, sixteen bytes at a time where SSE2 is there.
#ifndef HUX_BYTE_ORDER_HPP
#define HUX_BYTE_ORDER_HPP

#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hux::core {

// Reverses the bytes of n values of Bytes (4 or 8) bytes in place; gives true when one of them,
// read as a float of that width, is NaN (when checkNan).
template <int Bytes>
bool swapInPlace(unsigned char* data, long long n, bool checkNan) {
  static_assert(Bytes == 4 || Bytes == 8, "4- or 8-byte values");
  using Bits = std::conditional_t<Bytes == 4, uint32_t, uint64_t>;
  using Real = std::conditional_t<Bytes == 4, float, double>;
  long long i = 0;
  bool nan = false;
#if defined(__SSE2__)
  // Bytes swapped within each 16-bit word, then the words of each value reversed.
  constexpr int kWords = Bytes == 4 ? _MM_SHUFFLE(2, 3, 0, 1) : _MM_SHUFFLE(0, 1, 2, 3);
  __m128i unordered = _mm_setzero_si128();
  for (; i + 16 / Bytes <= n; i += 16 / Bytes) {
    auto* at = reinterpret_cast<__m128i*>(data + i * Bytes);
    __m128i v = _mm_loadu_si128(at);
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, kWords), kWords);
    _mm_storeu_si128(at, v);
    if (checkNan) {
      if constexpr (Bytes == 4) {
        unordered =
            _mm_or_si128(unordered, _mm_castps_si128(_mm_cmpunord_ps(_mm_castsi128_ps(v), _mm_castsi128_ps(v))));
      } else {
        unordered =
            _mm_or_si128(unordered, _mm_castpd_si128(_mm_cmpunord_pd(_mm_castsi128_pd(v), _mm_castsi128_pd(v))));
      }
    }
  }
  nan = _mm_movemask_epi8(unordered) != 0;
#endif
  for (; i < n; ++i) {
    Bits bits;
    std::memcpy(&bits, data + i * Bytes, Bytes);
    if constexpr (Bytes == 4) {
      bits = __builtin_bswap32(bits);
    } else {
      bits = __builtin_bswap64(bits);
    }
    std::memcpy(data + i * Bytes, &bits, Bytes);
    Real value;
    std::memcpy(&value, &bits, Bytes);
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
