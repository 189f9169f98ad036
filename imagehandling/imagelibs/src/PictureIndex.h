#ifndef VYX_IMAGELIBS_PICTURE_INDEX_H
#define VYX_IMAGELIBS_PICTURE_INDEX_H

// Colour indices of pixel values for the picture renderers, per pixel type: the index of one
// pixel, and (with SSE2) of four neighbouring pixels at once, which gives the same indices bit for
// bit: the same operations in the same order and precision, only side by side.

#include <cstdint>
#include <type_traits>

#include "vyx/StreamedStores.h"

// The four-pixel forms serve the picture passes, which store with streamed stores (so not in
// sanitized builds either).
#if VYX_STREAMED_STORES
#define VYX_PICTURE_SSE2 1
#endif

namespace vyx {
namespace detail {

// Held within 0..limit; not a number gives 0.
template <typename R>
R Limited(R value, R limit) {
  value = value > R(0) ? value : R(0);
  return value < limit ? value : limit;
}

// Rounded to the nearest integer, halves away from zero, for 0 <= value <= 65535. value - whole
// is exact here, where value + 0.5 may round up (0.49999999999999994 + 0.5 gives 1.0).
inline std::uint32_t RoundedIndex(double value) {
  const std::uint32_t whole = static_cast<std::uint32_t>(value);
  return whole + (value - static_cast<double>(whole) >= 0.5 ? 1u : 0u);
}

const double MAX_TABLE_INDEX = 65535.0;
const double MAX_RAMP_INDEX = 255.0;

#if VYX_PICTURE_SSE2
inline __m128d LimitedPd(__m128d value, __m128d limit) {
  return _mm_min_pd(_mm_max_pd(value, _mm_setzero_pd()), limit);  // max gives its second operand for NaN
}

inline __m128 LimitedPs(__m128 value, __m128 limit) { return _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), limit); }

// Four indices from two pairs of doubles, truncated.
inline __m128i TruncatedPairs(__m128d low, __m128d high) {
  return _mm_unpacklo_epi64(_mm_cvttpd_epi32(low), _mm_cvttpd_epi32(high));
}

// Two indices of 0 <= value <= 65535 rounded as RoundedIndex, in the two low lanes.
inline __m128i RoundedPair(__m128d value) {
  const __m128i whole = _mm_cvttpd_epi32(value);
  const __m128d up = _mm_cmpge_pd(_mm_sub_pd(value, _mm_cvtepi32_pd(whole)), _mm_set1_pd(0.5));
  return _mm_sub_epi32(whole, _mm_shuffle_epi32(_mm_castpd_si128(up), _MM_SHUFFLE(3, 3, 2, 0)));
}

// The four int pixels as doubles, two by two.
inline void WidenInts(const std::int32_t* pixels, __m128d* low, __m128d* high) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  *low = _mm_cvtepi32_pd(v);
  *high = _mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(3, 2, 3, 2)));
}

inline void WidenFloats(const float* pixels, __m128d* low, __m128d* high) {
  const __m128 v = _mm_loadu_ps(pixels);
  *low = _mm_cvtps_pd(v);
  *high = _mm_cvtps_pd(_mm_movehl_ps(v, v));
}

inline __m128 NarrowPairs(__m128d low, __m128d high) { return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high)); }
#endif

// Scaling-table index: (v + offset) x factor in double precision, truncated for int pixels,
// rounded for double pixels, and for float pixels narrowed to single precision before it is
// rounded; 0..65535, not a number gives 0.
template <typename T>
struct TableIndexOf;

template <>
struct TableIndexOf<std::int32_t> {
  double offset;
  double factor;
  std::uint32_t operator()(std::int32_t value) const {
    return static_cast<std::uint32_t>(Limited((static_cast<double>(value) + offset) * factor, MAX_TABLE_INDEX));
  }
#if VYX_PICTURE_SSE2
  __m128i four(const std::int32_t* pixels) const {
    __m128d low, high;
    WidenInts(pixels, &low, &high);
    const __m128d add = _mm_set1_pd(offset), times = _mm_set1_pd(factor), limit = _mm_set1_pd(MAX_TABLE_INDEX);
    return TruncatedPairs(LimitedPd(_mm_mul_pd(_mm_add_pd(low, add), times), limit),
                          LimitedPd(_mm_mul_pd(_mm_add_pd(high, add), times), limit));
  }
#endif
};

template <>
struct TableIndexOf<float> {
  double offset;
  double factor;
  std::uint32_t operator()(float value) const {
    const float scaled = static_cast<float>((static_cast<double>(value) + offset) * factor);
    return RoundedIndex(Limited(scaled, float(MAX_TABLE_INDEX)));
  }
#if VYX_PICTURE_SSE2
  __m128i four(const float* pixels) const {
    __m128d low, high;
    WidenFloats(pixels, &low, &high);
    const __m128d add = _mm_set1_pd(offset), times = _mm_set1_pd(factor);
    const __m128 scaled =
        LimitedPs(NarrowPairs(_mm_mul_pd(_mm_add_pd(low, add), times), _mm_mul_pd(_mm_add_pd(high, add), times)),
                  _mm_set1_ps(float(MAX_TABLE_INDEX)));
    // Rounded as RoundedIndex: scaled - whole is exact in single precision too.
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 up = _mm_cmpge_ps(_mm_sub_ps(scaled, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f));
    return _mm_sub_epi32(whole, _mm_castps_si128(up));
  }
#endif
};

template <>
struct TableIndexOf<double> {
  double offset;
  double factor;
  std::uint32_t operator()(double value) const {
    return RoundedIndex(Limited((offset + value) * factor, MAX_TABLE_INDEX));
  }
#if VYX_PICTURE_SSE2
  __m128i four(const double* pixels) const {
    const __m128d add = _mm_set1_pd(offset), times = _mm_set1_pd(factor), limit = _mm_set1_pd(MAX_TABLE_INDEX);
    const __m128d low = LimitedPd(_mm_mul_pd(_mm_add_pd(add, _mm_loadu_pd(pixels)), times), limit);
    const __m128d high = LimitedPd(_mm_mul_pd(_mm_add_pd(add, _mm_loadu_pd(pixels + 2)), times), limit);
    return _mm_unpacklo_epi64(RoundedPair(low), RoundedPair(high));
  }
#endif
};

// Ramp index: ((v - min) / range) x 255 in double precision, truncated (the product narrowed to
// single precision first for float pixels); 0..255, not a number gives 0. range > 0.
template <typename T>
struct RampIndexOf {
  double min;
  double range;
  std::uint32_t operator()(T value) const {
    double index = (static_cast<double>(value) - min) / range * MAX_RAMP_INDEX;
    if (std::is_same<T, float>::value) index = static_cast<float>(index);
    return static_cast<std::uint32_t>(Limited(index, MAX_RAMP_INDEX));
  }
#if VYX_PICTURE_SSE2
  __m128d scaled(__m128d value) const {
    return _mm_mul_pd(_mm_div_pd(_mm_sub_pd(value, _mm_set1_pd(min)), _mm_set1_pd(range)), _mm_set1_pd(MAX_RAMP_INDEX));
  }
  __m128i four(const T* pixels) const;
#endif
};

#if VYX_PICTURE_SSE2
template <>
inline __m128i RampIndexOf<std::int32_t>::four(const std::int32_t* pixels) const {
  __m128d low, high;
  WidenInts(pixels, &low, &high);
  const __m128d limit = _mm_set1_pd(MAX_RAMP_INDEX);
  return TruncatedPairs(LimitedPd(scaled(low), limit), LimitedPd(scaled(high), limit));
}

template <>
inline __m128i RampIndexOf<float>::four(const float* pixels) const {
  __m128d low, high;
  WidenFloats(pixels, &low, &high);
  return _mm_cvttps_epi32(LimitedPs(NarrowPairs(scaled(low), scaled(high)), _mm_set1_ps(float(MAX_RAMP_INDEX))));
}

template <>
inline __m128i RampIndexOf<double>::four(const double* pixels) const {
  const __m128d limit = _mm_set1_pd(MAX_RAMP_INDEX);
  return TruncatedPairs(LimitedPd(scaled(_mm_loadu_pd(pixels)), limit),
                        LimitedPd(scaled(_mm_loadu_pd(pixels + 2)), limit));
}
#endif

}  // namespace detail
}  // namespace vyx

#endif
