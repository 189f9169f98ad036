#ifndef VYX_CRC32_H
#define VYX_CRC32_H

#include <cstddef>
#include <cstdint>

// Reflected CRC-32, polynomial 0xEDB88320. The register starts at 0 and the result is the
// register inverted, which equals zlib's crc32(0xFFFFFFFF, data, length): "abc" gives
// 0x359A672F, an empty range and four zero bytes give 0xFFFFFFFF.
// Ranges of 256 bytes or more are folded with carry-less multiplication where the processor has
// it (x86-64 with PCLMULQDQ); otherwise, and for the rest, slicing-by-16 (table Crc32Lookup of
// 16 x 256 entries) over blocks of 64 bytes, then bytewise.
uint32_t crc32_16bytes_prefetch(const void* data, size_t length);

#endif
