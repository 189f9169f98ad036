#ifndef VYX_STREAMED_STORES_H
#define VYX_STREAMED_STORES_H

// Streaming (non-temporal) stores for large outputs that are not read back from the caches: the
// lines written are not fetched first, as plain stores fetch them. VYX_STREAMED_STORES is set
// where the build has them; they are out of the sanitizers' sight, so sanitized builds store
// plainly.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vyx/SanitizedBuild.h"

#if defined(__SSE2__) && !defined(VYX_SANITIZED_BUILD)
#define VYX_STREAMED_STORES 1
#include <emmintrin.h>
#endif

namespace vyx {

// memcpy(to, from, bytes), the 16-byte-aligned part of the target with streaming stores where
// the build has them. All stores are complete (and visible to other threads) on return.
inline void CopyStreamed(void* to, const void* from, std::size_t bytes) {
#if VYX_STREAMED_STORES
  std::uint8_t* target = static_cast<std::uint8_t*>(to);
  const std::uint8_t* source = static_cast<const std::uint8_t*>(from);
  const std::size_t head = std::min<std::size_t>(bytes, (16 - reinterpret_cast<std::uintptr_t>(target) % 16) % 16);
  std::memcpy(target, source, head);
  std::size_t offset = head;
  for (; offset + 64 <= bytes; offset += 64) {
    const __m128i* in = reinterpret_cast<const __m128i*>(source + offset);
    __m128i* out = reinterpret_cast<__m128i*>(target + offset);
    const __m128i a = _mm_loadu_si128(in);
    const __m128i b = _mm_loadu_si128(in + 1);
    const __m128i c = _mm_loadu_si128(in + 2);
    const __m128i d = _mm_loadu_si128(in + 3);
    _mm_stream_si128(out, a);
    _mm_stream_si128(out + 1, b);
    _mm_stream_si128(out + 2, c);
    _mm_stream_si128(out + 3, d);
  }
  std::memcpy(target + offset, source + offset, bytes - offset);
  _mm_sfence();
#else
  std::memcpy(to, from, bytes);
#endif
}

}  // namespace vyx

#endif
