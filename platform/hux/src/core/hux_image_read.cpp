// Pixels of an uncompressed image HDU read straight from the file.
#include "hux_image_read.hpp"

#include "hux_byte_order.hpp"
#include "hux_hdu_scan.hpp"
#include "hux_image_impl.hpp"
#include "hux_parallel.hpp"

#include <hux/hux_mask.h>
#include <hux/hux_property.h>

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace hux::core {

namespace {

// Values read and converted per step: small enough to stay in the cache between the two.
constexpr long long kChunkValues = 1LL << 15;

// A real keyword, or fallback when the header lacks it; false when it is there but no number.
bool headerReal(const hux_propertylist* header, const char* name, double fallback, double* value) {
  // An absent keyword is no error: the caller's fallback stands in, 0 for BZERO and 1 for BSCALE,
  // which together mean unscaled data.
  if (hux_propertylist_has(header, name) == 0) {
    *value = fallback;
    return true;
  }
  const hux_type type = hux_propertylist_get_type(header, name);
  // The type is checked before the value is fetched, so a string or logical value is refused here.
  // Integers are accepted because BZERO is often written without a decimal point.
  if (type != HUX_TYPE_INT && type != HUX_TYPE_LONG_LONG && type != HUX_TYPE_FLOAT && type != HUX_TYPE_DOUBLE) {
    return false;
  }
  *value = hux_propertylist_get_double(header, name);
  // A NaN or infinite value counts as unusable too, so the range checks and scaling that follow
  // work on finite numbers.
  return std::isfinite(*value);
}

// Builds one value from its big-endian bytes on a little-endian host. The bytes 01 02 load as
// 0x0201 and swap to 0x0102, which is 258.
template <typename S>
S loadBigEndian(const unsigned char* bytes) {
  if constexpr (sizeof(S) == 1) {
    return static_cast<S>(bytes[0]);
  } else {
    using Bits = std::conditional_t<sizeof(S) == 2, uint16_t, std::conditional_t<sizeof(S) == 4, uint32_t, uint64_t>>;
    Bits bits;
    // memcpy makes no demand on the alignment of bytes, and the swap is done on an unsigned
    // integer so that a half-converted pattern is never handled as a float.
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (sizeof(S) == 2) {
      bits = __builtin_bswap16(bits);
    } else if constexpr (sizeof(S) == 4) {
      bits = __builtin_bswap32(bits);
    } else {
      bits = __builtin_bswap64(bits);
    }
    S value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
}

// True when T holds every value of S exactly.
template <typename S, typename T>
constexpr bool holdsExactly() {
  if constexpr (std::is_same_v<T, int>) {
    return std::is_integral_v<S> && sizeof(S) <= 4;
  } else if constexpr (std::is_same_v<T, float>) {
    // A float has 24 significant bits, so it holds 8- and 16-bit integers but not all 32-bit ones:
    // 16777217 would become 16777216.
    return sizeof(S) <= 2 || std::is_same_v<S, float>;
  } else {
    return sizeof(S) <= 4 || std::is_same_v<S, double>;
  }
}

// The pixel stored where the file has no value. An int has no NaN, so its zero looks like a
// measured zero and only the mask tells the two apart.
template <typename T>
T undefinedValue() {
  if constexpr (std::is_integral_v<T>) {
    return T{};
  } else {
    return std::numeric_limits<T>::quiet_NaN();
  }
}

// Integers that hold every stored * BSCALE + BZERO of 64-bit values and integer BZERO and BSCALE
// within the limits below.
using Wide = __int128;
// These limits keep the 128-bit arithmetic from overflowing: a stored value of at most 2^63 in
// size times 2^63 gives 2^126, and adding 2^64 still stays below 2^127.
constexpr double kLargestIntegerZero = 18446744073709551616.0;  // 2^64
constexpr double kLargestIntegerScale = 9223372036854775808.0;  // 2^63

// How stored values become pixels. readImagePlane fills it once per plane, and the threads that
// decode the plane then share it read-only.
struct Scaling {
  bool scaled = false;
  double bzero = 0.0;
  double bscale = 1.0;
  bool hasBlank = false;
  long long blank = 0;
  bool shortOffset = false;  // 16-bit values plus an integer offset (BZERO) stay within int
  int offset = 0;
  // Integer BZERO and BSCALE: 64-bit values are scaled in integers, each physical value rounded
  // once, to the pixel type (a double cannot hold every stored value near 2^63).
  bool integerScaling = false;
  Wide integerZero = 0;
  Wide integerScale = 1;
};

// An exact integer as a pixel: rounded to nearest for a real pixel, saturated for an int one.
template <typename T>
T pixelOfInteger(Wide value) {
  if constexpr (std::is_integral_v<T>) {
    // The limits are compared in 128 bits, before the narrowing cast, so a value outside the int
    // range is clamped instead of wrapping.
    return value < std::numeric_limits<T>::min()   ? std::numeric_limits<T>::min()
           : value > std::numeric_limits<T>::max() ? std::numeric_limits<T>::max()
                                                   : static_cast<T>(value);
  } else {
    // The cast back and forth shows whether the value fits 64 bits. 2^63 does not: it narrows to
    // -2^63, the comparison fails and the full 128-bit value is converted.
    const int64_t narrow = static_cast<int64_t>(value);
    return narrow == value ? static_cast<T>(narrow) : static_cast<T>(value);  // the common case converts fast
  }
}

// BLANK is compared with the stored value, before any scaling. With BLANK -32768 and BZERO 32768,
// a stored -32768 is undefined even though it would scale to 0.
template <typename S>
bool isUndefined(S stored, const Scaling& scaling) {
  if constexpr (std::is_integral_v<S>) {
    return scaling.hasBlank && static_cast<long long>(stored) == scaling.blank;
  } else {
    // Only NaN differs from itself; real data takes no notice of BLANK.
    return stored != stored;
  }
}

// Converts n stored values; gives true when one of them is undefined. Values as wide as the
// pixels lie where their pixels go (raw is out's memory).
template <typename S, typename T>
bool decodeValues(unsigned char* raw, T* out, long long n, const Scaling& scaling) {
  // Without BLANK the integer types have no undefined values, which opens the bulk conversions
  // below. Each applies only to a matching pair of stored and pixel type; other pairs fall through
  // to the loops.
  if (!scaling.hasBlank) {
    constexpr bool sameValues = std::is_same_v<S, T> || (std::is_same_v<S, int32_t> && std::is_same_v<T, int>);
    if constexpr (sameValues && sizeof(S) == 4) {
      // Stored and pixel type agree and there is no scaling, so swapping the bytes where they lie
      // is the whole conversion. Floats also ask for the undefined check, integers do not need it.
      if (!scaling.scaled) return swapInPlace<4>(raw, n, std::is_floating_point_v<S>);
    } else if constexpr (sameValues && sizeof(S) == 8) {
      if (!scaling.scaled) return swapInPlace<8>(raw, n, true);
    } else if constexpr (std::is_same_v<S, int16_t> && std::is_same_v<T, int>) {
      // Also covers unscaled data, where the offset is 0. For unsigned 16-bit data stored with
      // BZERO 32768, a stored -32768 becomes 0 and 32767 becomes 65535.
      if (scaling.shortOffset) {
        widen2(raw, out, n, scaling.offset);
        return false;
      }
    }
  }
  bool undefined = false;
  if constexpr (std::is_same_v<S, int64_t>) {
    // Going through double would lose low digits. With BZERO -9007199254740992 a stored
    // 9007199254740993 gives 1 here, whereas a double would first round it to 9007199254740992 and
    // give 0.
    if (scaling.integerScaling) {
      for (long long i = 0; i < n; ++i) {
        const S value = loadBigEndian<S>(raw + i * static_cast<long long>(sizeof(S)));
        const bool blank = isUndefined(value, scaling);
        out[i] = blank ? undefinedValue<T>()
                       : pixelOfInteger<T>(static_cast<Wide>(value) * scaling.integerScale + scaling.integerZero);
        undefined |= blank;
      }
      return undefined;
    }
  }
  // A plain cast is enough when the pixel type holds each stored value, so the detour through
  // double and the rounding are skipped. Only a NaN can be undefined here.
  if (!scaling.scaled && !scaling.hasBlank && holdsExactly<S, T>()) {
    for (long long i = 0; i < n; ++i) {
      const S value = loadBigEndian<S>(raw + i * static_cast<long long>(sizeof(S)));
      out[i] = static_cast<T>(value);
      if constexpr (std::is_floating_point_v<S>) {
        undefined |= value != value;
      }
    }
    return undefined;
  }
  // The general case scales in double. When raw is out's own memory this order matters: value i is
  // loaded before pixel i overwrites it, and both have the same width, so later values are still
  // intact.
  for (long long i = 0; i < n; ++i) {
    const S value = loadBigEndian<S>(raw + i * static_cast<long long>(sizeof(S)));
    const bool blank = isUndefined(value, scaling);
    const double physical =
        scaling.scaled ? static_cast<double>(value) * scaling.bscale + scaling.bzero : static_cast<double>(value);
    out[i] = blank ? undefinedValue<T>() : toPixelRounded<T>(physical);
    undefined |= blank;
  }
  return undefined;
}

// Reads bytes at offset completely; false (errno set, 0 for a file that ends early) otherwise.
bool readAt(int descriptor, unsigned char* into, long long bytes, long long offset) {
  while (bytes > 0) {
    // pread takes its offset as an argument and leaves the file position alone, so several threads
    // can read through the same descriptor at once.
    const ssize_t got = ::pread(descriptor, into, static_cast<size_t>(bytes), static_cast<off_t>(offset));
    // An interrupted read has transferred nothing and is simply repeated. A short read is no
    // failure either: the loop goes on with the remaining bytes.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      if (got == 0) {
        // pread does not set errno at the end of the file, so a stale value is cleared here.
        // readImagePlane takes 0 to mean that the data ended early.
        errno = 0;
      }
      return false;
    }
    into += got;
    bytes -= got;
    offset += got;
  }
  return true;
}

// Turns the run-time BITPIX into a compile-time type by passing work a zero of that type, of which
// only the type is used. BITPIX must already be one that imageLayoutOf accepts, since the default
// branch takes anything else for double.
template <typename Work>
decltype(auto) withStoredType(int bitpix, Work&& work) {
  switch (bitpix) {
    case 8:
      return work(uint8_t{});
    case 16:
      return work(int16_t{});
    case 32:
      return work(int32_t{});
    case 64:
      return work(int64_t{});
    case -32:
      return work(float{});
    default:
      return work(double{});
  }
}

// Marks the undefined pixels of the plane at first (the second, rare pass).
template <typename S>
bool markUndefined(int descriptor, long long first, const Scaling& scaling, hux_image* image) {
  hux_mask* mask = maskOf(image);
  std::unique_ptr<unsigned char[]> raw(new (std::nothrow) unsigned char[kChunkValues * sizeof(S)]);
  if (mask == nullptr || !raw) {
    // Both failures are reported through errno, as readAt does, so the caller has one way to pick
    // up the cause.
    errno = ENOMEM;
    return false;
  }
  const long long count = pixelCount(image);
  for (long long start = 0; start < count; start += kChunkValues) {
    const long long n = std::min(kChunkValues, count - start);
    if (!readAt(descriptor, raw.get(), n * static_cast<long long>(sizeof(S)),
                first + start * static_cast<long long>(sizeof(S)))) {
      return false;
    }
    for (long long i = 0; i < n; ++i) {
      if (isUndefined(loadBigEndian<S>(raw.get() + i * static_cast<long long>(sizeof(S))), scaling)) {
        mask->data[static_cast<size_t>(start + i)] = HUX_BINARY_1;
      }
    }
  }
  return true;
}

// Reads and converts one plane in blocks of rows that may run on different threads. Each block
// writes only its own pixels; the outcome is gathered in atomics. On failure error holds an errno
// value, or 0 when the file ended early, so success is told by the return value and not by error.
template <typename S, typename T>
bool readPlane(int descriptor, long long first, const Scaling& scaling, hux_image* image, int* error) {
  T* out = pixelsOf<T>(image);
  const long long width = image->nx;
  std::atomic<bool> failed{false};
  std::atomic<bool> undefined{false};
  std::atomic<int> firstError{0};
  hux::detail::forEachRowBlock(image->ny, width, [&](long long firstRow, long long endRow) {
    // Values as wide as the pixels are read into the image itself and converted where they lie.
    std::unique_ptr<unsigned char[]> scratch;
    // Different widths need a buffer of their own, one per block so that threads do not share it.
    // Widening in place would overwrite stored values not yet converted.
    if (sizeof(S) != sizeof(T)) {
      scratch.reset(new (std::nothrow) unsigned char[kChunkValues * sizeof(S)]);
      if (!scratch) {
        firstError = ENOMEM;
        failed = true;
        return;
      }
    }
    const long long end = endRow * width;
    // A failure in one block stops the others before their next chunk. Chunks ignore row
    // boundaries, which is fine because pixels and file values run in the same order.
    for (long long start = firstRow * width; start < end && !failed; start += kChunkValues) {
      const long long n = std::min(kChunkValues, end - start);
      unsigned char* raw = scratch ? scratch.get() : reinterpret_cast<unsigned char*>(out + start);
      if (!readAt(descriptor, raw, n * static_cast<long long>(sizeof(S)),
                  first + start * static_cast<long long>(sizeof(S)))) {
        // The error is stored before the flag that announces it, and errno is read in the thread
        // that failed, since each thread has its own.
        firstError = errno;
        failed = true;
        return;
      }
      if (decodeValues<S, T>(raw, out + start, n, scaling)) {
        undefined = true;
      }
    }
  });
  // Runs after the row blocks are finished, so the mask is written by a single thread.
  if (!failed && undefined && !markUndefined<S>(descriptor, first, scaling, image)) {
    firstError = errno;
    failed = true;
  }
  *error = firstError;
  return !failed;
}

}  // namespace

bool headerInteger(const hux_propertylist* header, const char* name, long long* value) {
  if (hux_propertylist_has(header, name) == 0) {
    return false;
  }
  const hux_type type = hux_propertylist_get_type(header, name);
  // A whole number written as a real, such as 16.0, does not count as an integer here.
  if (type != HUX_TYPE_INT && type != HUX_TYPE_LONG_LONG) {
    return false;
  }
  *value = hux_propertylist_get_long_long(header, name);
  return true;
}

bool headerAxes(const hux_propertylist* header, const char* prefix, ImageLayout* layout, const char* where) {
  for (int axis = 0; axis < layout->naxis; ++axis) {
    const std::string name = prefix + std::to_string(axis + 1);
    // Length 0 is accepted as an empty axis. The layout's naxis must be at most kMaxAxes, the size
    // of the axes array.
    if (!headerInteger(header, name.c_str(), &layout->axes[axis]) || layout->axes[axis] < 0) {
      hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "%s is missing or negative", name.c_str());
      return false;
    }
  }
  return true;
}

long long ImageLayout::planes() const {
  long long count = 1;
  for (int axis = 2; axis < naxis; ++axis) {
    // Dividing the limit instead of multiplying the count finds an excessive product before it can
    // overflow. With two axes or fewer the loop does not run and the count is 1.
    if (axes[axis] < 1 || count > HUX_IMAGE_MAX_PIXELS / axes[axis]) {
      return 0;
    }
    count *= axes[axis];
  }
  return count;
}

hux_type naturalType(int bitpix, double bzero, double bscale) {
  if (bitpix == -32) {
    return HUX_TYPE_FLOAT;
  }
  if (bitpix < 0) {
    return HUX_TYPE_DOUBLE;
  }
  if (bzero == 0.0 && bscale == 1.0) {
    return bitpix == 64 ? HUX_TYPE_DOUBLE : HUX_TYPE_INT;
  }
  // A fractional BZERO or BSCALE gives fractional values, so an int type is out of the question.
  if (std::trunc(bzero) != bzero || std::trunc(bscale) != bscale) {
    return bitpix <= 16 ? HUX_TYPE_FLOAT : HUX_TYPE_DOUBLE;
  }
  double low = 0.0;
  double high = 0.0;
  switch (bitpix) {
    case 8:
      high = 255.0;
      break;
    case 16:
      low = -32768.0;
      high = 32767.0;
      break;
    case 32:
      low = -2147483648.0;
      high = 2147483647.0;
      break;
    default:
      return HUX_TYPE_DOUBLE;
  }
  // A negative BSCALE swaps the two ends, hence min and max below. BITPIX 16 with BZERO 32768
  // spans 0 to 65535 and fits int; BITPIX 32 with BZERO 2147483648 reaches 4294967295 and needs
  // double.
  const double a = bzero + bscale * low;
  const double b = bzero + bscale * high;
  const bool fits = std::min(a, b) >= static_cast<double>(INT_MIN) && std::max(a, b) <= static_cast<double>(INT_MAX);
  return fits ? HUX_TYPE_INT : HUX_TYPE_DOUBLE;
}

bool imageLayoutOf(const hux_propertylist* header, long long dataStart, long long fileSize, ImageLayout* layout,
                   const char* where) {
  long long bitpix = 0;
  long long naxis = 0;
  if (!headerInteger(header, "BITPIX", &bitpix) || !headerInteger(header, "NAXIS", &naxis)) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the HDU's header has no BITPIX or NAXIS");
    return false;
  }
  if (bitpix != 8 && bitpix != 16 && bitpix != 32 && bitpix != 64 && bitpix != -32 && bitpix != -64) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "BITPIX %lld", bitpix);
    return false;
  }
  // Checked before headerAxes runs, which writes naxis entries into the fixed array.
  if (naxis < 0 || naxis > kMaxAxes) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "NAXIS %lld", naxis);
    return false;
  }
  layout->bitpix = static_cast<int>(bitpix);
  layout->naxis = static_cast<int>(naxis);
  if (!headerAxes(header, "NAXIS", layout, where)) {
    return false;
  }
  if (!headerReal(header, "BZERO", 0.0, &layout->bzero) || !headerReal(header, "BSCALE", 1.0, &layout->bscale) ||
      layout->bscale == 0.0) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "BZERO or BSCALE is not a usable number");
    return false;
  }
  // Kept beside the double because a double cannot hold every 64-bit integer. A BZERO of 2^63 does
  // not fit a long long, but as a power of two it is exact in the double.
  layout->wholeBzero = headerInteger(header, "BZERO", &layout->bzeroWhole);
  layout->hasBlank = bitpix > 0 && headerInteger(header, "BLANK", &layout->blank);
  layout->dataStart = dataStart;

  const long long declared =
      declaredDataBytes([header](const char* name, long long* value) { return headerInteger(header, name, value); });
  const long long held = fileSize > dataStart ? fileSize - dataStart : 0;
  if (declared < 0) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the HDU's layout keywords give no data size");
    return false;
  }
  // Comparing sizes here turns a truncated file into an error before any pixel is read.
  if (declared > held) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT,
                          "the HDU declares %lld data bytes, the file holds %lld after its header", declared, held);
    return false;
  }
  return true;
}

bool readImagePlane(int descriptor, const ImageLayout& layout, long long pnum, hux_image* image, const char* where) {
  // The size must match exactly, since the image's own pixel count is used below to find the plane
  // and to decide how much to read.
  if (image->nx != layout.width() || image->ny != layout.height()) {
    hux_error_set_message(where, HUX_ERROR_INCOMPATIBLE_INPUT, "a %lld x %lld image for a %lld x %lld plane", image->nx,
                          image->ny, layout.width(), layout.height());
    return false;
  }
  hux_mask_delete(image->bpm);
  // The pointer is cleared so that markUndefined does not find the deleted mask; an image whose
  // pixels are all defined ends up without one.
  image->bpm = nullptr;
  Scaling scaling;
  scaling.scaled = layout.bzero != 0.0 || layout.bscale != 1.0;
  scaling.bzero = layout.bzero;
  scaling.bscale = layout.bscale;
  scaling.hasBlank = layout.hasBlank;
  scaling.blank = layout.blank;
  // Both ends of the 16-bit range are tested after the offset, so adding it to any stored value
  // cannot overflow an int.
  scaling.shortOffset = layout.bscale == 1.0 && std::trunc(layout.bzero) == layout.bzero &&
                        layout.bzero - 32768.0 >= static_cast<double>(INT_MIN) &&
                        layout.bzero + 32767.0 <= static_cast<double>(INT_MAX);
  scaling.offset = scaling.shortOffset ? static_cast<int>(layout.bzero) : 0;
  scaling.integerScaling =
      scaling.scaled && std::trunc(layout.bzero) == layout.bzero && std::trunc(layout.bscale) == layout.bscale &&
      std::fabs(layout.bzero) <= kLargestIntegerZero && std::fabs(layout.bscale) <= kLargestIntegerScale;
  if (scaling.integerScaling) {
    scaling.integerZero = layout.wholeBzero ? static_cast<Wide>(layout.bzeroWhole) : static_cast<Wide>(layout.bzero);
    scaling.integerScale = static_cast<Wide>(layout.bscale);
  }
  const long long valueBytes = std::abs(layout.bitpix) / 8;
  // Planes lie one after another without gaps. For 1000 x 800 pixels of BITPIX 16 with data at
  // byte 5760, plane 2 starts at 5760 + 2 * 800000 * 2 = 3205760. pnum must be below
  // layout.planes().
  const long long first = layout.dataStart + pnum * pixelCount(image) * valueBytes;
  int error = 0;
  // The two nested dispatches select one readPlane instance for the stored and pixel types, so the
  // type choice is made once per plane and not per value.
  const bool read = withStoredType(layout.bitpix, [&](auto stored) {
    return withPixelType(image->type, [&](auto pixel) {
      return readPlane<decltype(stored), decltype(pixel)>(descriptor, first, scaling, image, &error);
    });
  });
  if (read) {
    return true;
  }
  if (error == ENOMEM) {
    hux_error_set_message(where, HUX_ERROR_OUT_OF_MEMORY, nullptr);
  } else if (error == 0) {
    hux_error_set_message(where, HUX_ERROR_BAD_FILE_FORMAT, "the file ends inside the HDU's data");
  } else {
    hux_error_set_message(where, HUX_ERROR_FILE_IO, "%s", std::strerror(error));
  }
  return false;
}

}  // namespace hux::core
