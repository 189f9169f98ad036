/*
 * Chooses the data type in which the pixels of a FITS image travel and converts them to it.
 * EncodingOf maps the stored integer range of the header through BZERO and BSCALE and takes the
 * first integer type that holds the result, else a floating-point type. AppendPixels then writes
 * the image as little-endian elements of the chosen type. It casts integer pixels to integer
 * elements without a check, so the encoding passed in must cover the image's values.
 * PixelFormatText and DataTypeText put the header's format and the chosen type into words for
 * messages.
 */
#include "vyx/simulator/FitsSampleEncoding.h"

#include <vyx/MetaData.pb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

#include "vyx/ExactIntegers.h"
#include "vyx/SaturatingConversion.h"
#include "vyx/simulator/ElementType.h"
#include "vyx/simulator/LittleEndian.h"

namespace vyx {
namespace simulator {

namespace {

// A candidate encoding with the inclusive range it holds; doubles represent all these limits
// exactly.
struct IntegerType {
  PixelEncoding encoding;
  double low;
  double high;
};

// Integer element types, smallest first.
const IntegerType INTEGER_TYPES[] = {{{1, UINT8}, 0.0, 255.0},
                                     {{2, SINT16}, -32768.0, 32767.0},
                                     {{2, UINT16}, 0.0, 65535.0},
                                     {{4, SINT32}, -2147483648.0, 2147483647.0},
                                     {{4, UINT32}, 0.0, 4294967295.0}};

// A null header counts as one without keywords, so the helpers below need no null check of their
// own.
bool HasKeyword(const hux_propertylist* header, const char* name) {
  return header != nullptr && hux_propertylist_has(header, name) != 0;
}

double KeywordOr(const hux_propertylist* header, const char* name, double fallback) {
  return HasKeyword(header, name) ? hux_propertylist_get_double(header, name) : fallback;
}

// BLANK as the image library takes it: an integer keyword.
bool HasBlank(const hux_propertylist* header) {
  if (!HasKeyword(header, "BLANK")) return false;
  // A BLANK of any other type counts as absent and does not rule out the integer types in
  // EncodingOf.
  const hux_type type = hux_propertylist_get_type(header, "BLANK");
  return type == HUX_TYPE_INT || type == HUX_TYPE_LONG_LONG;
}

bool IsInteger(double value) { return std::trunc(value) == value; }

// Stored range of an integer BITPIX; false for a real one.
bool StoredRange(int bitpix, double* low, double* high) {
  switch (bitpix) {
    case 8:
      *low = 0.0, *high = 255.0;
      return true;
    case 16:
      *low = -32768.0, *high = 32767.0;
      return true;
    case 32:
      *low = -2147483648.0, *high = 2147483647.0;
      return true;
    // The upper limit becomes 2^63 here, since a double cannot hold 2^63 - 1.
    case 64:
      *low = -9223372036854775808.0, *high = 9223372036854775807.0;
      return true;
    default:
      return false;
  }
}

// The fallback when the header gives no integer range: the type of the loaded pixels decides.
PixelEncoding EncodingOfPixels(const hux_image* image) {
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT:
      return {4, SINT32};
    case HUX_TYPE_DOUBLE:
      return {8, FLOAT64};
    default:
      return {4, FLOAT32};
  }
}

// True when every defined pixel lies within 2^53, so that its double is the file's integer.
bool WithinDoubleIntegers(const hux_image* image) {
  if (hux_image_get_type(image) != HUX_TYPE_DOUBLE) return true;
  const double* pixels = hux_image_get_data_double_const(image);
  const double* end = pixels + hux_image_get_size_x(image) * hux_image_get_size_y(image);
  return FirstBeyondDoubleIntegers(pixels, end) == end;
}

bool IsRejected(const hux_binary* mask, size_t i) { return mask != nullptr && mask[i] == HUX_BINARY_1; }

// Real elements take the value (an undefined pixel becomes NaN); integer elements take integer
// values, which the encoding's range holds, and real values clamped (NaN gives 0).
template <class Element, class Source>
Element ConvertPixel(Source value, bool undefined) {
  // Only real elements can mark a pixel as undefined; in the integer branches the flag has no
  // effect.
  if constexpr (std::is_floating_point<Element>::value) {
    return undefined ? std::numeric_limits<Element>::quiet_NaN() : static_cast<Element>(value);
  } else if constexpr (std::is_integral<Source>::value) {
    return static_cast<Element>(value);
  } else {
    return TruncSaturated<Element>(static_cast<double>(value));
  }
}

template <class Element, class Source>
void AppendAs(const Source* pixels, const hux_binary* rejected, size_t count, std::vector<unsigned char>& out) {
  out.reserve(out.size() + count * sizeof(Element));
  for (size_t i = 0; i < count; ++i) AppendLittleEndian(out, ConvertPixel<Element>(pixels[i], IsRejected(rejected, i)));
}

template <class Source>
void AppendConverted(const Source* pixels, const hux_binary* rejected, size_t count, uint32_t data_type,
                     std::vector<unsigned char>& out) {
  // The lambda's argument matters only for its type, which turns the run-time data_type into the
  // template argument Element.
  WithElementType(data_type, [&](auto element) { AppendAs<decltype(element)>(pixels, rejected, count, out); });
}

// A keyword's number as a header shows it: "-128", "32768", "9223372036854775808", "0.5".
std::string NumberText(double value) {
  char text[32];
  // Below 1e20 the %.0f form needs at most 20 digits and a sign, which fits the buffer; larger
  // values take the %.15g form.
  const bool whole = IsInteger(value) && std::fabs(value) < 1e20;
  std::snprintf(text, sizeof text, whole ? "%.0f" : "%.15g", value);
  return text;
}

}  // namespace

FileEncoding EncodingOf(const hux_propertylist* header, const hux_image* image) {
  const int bitpix = HasKeyword(header, "BITPIX") ? hux_propertylist_get_int(header, "BITPIX") : 0;
  const double bzero = KeywordOr(header, "BZERO", 0.0);
  const double bscale = KeywordOr(header, "BSCALE", 1.0);
  double low = 0.0;
  double high = 0.0;
  if (!StoredRange(bitpix, &low, &high) || !IsInteger(bzero) || !IsInteger(bscale)) {
    return {EncodingOfPixels(image), std::string()};
  }
  // Example: BITPIX 16 with BZERO 32768 gives -32768 + 32768 = 0 up to 32767 + 32768 = 65535,
  // hence UINT16.
  low = bzero + bscale * low;
  high = bzero + bscale * high;
  // A negative BSCALE reverses the limits: BITPIX 8, BSCALE -1 and BZERO 255 give 255 and 0.
  if (low > high) std::swap(low, high);
  // With BLANK the file may hold undefined pixels, which need NaN, so the integer types are passed
  // over.
  if (!HasBlank(header)) {
    // The first fit wins, so the table's order counts: 0 to 510 (BITPIX 8, BSCALE 2) fits both
    // 16-bit types and gets SINT16.
    for (const IntegerType& type : INTEGER_TYPES) {
      if (low >= type.low && high <= type.high) return {type.encoding, std::string()};
    }
  }
  const double largest = std::max(std::fabs(low), std::fabs(high));
  if (largest <= FLOAT_INTEGERS) return {{4, FLOAT32}, std::string()};
  // The header's range is only what could occur. For a wide one such as BITPIX 64 the pixels
  // themselves are checked, so a file with small values is still accepted.
  if (largest <= DOUBLE_INTEGERS || WithinDoubleIntegers(image)) return {{8, FLOAT64}, std::string()};
  return {{8, FLOAT64},
          "physical pixel values beyond 2^53 are rounded in double precision; no data type carries them "
          "unchanged"};
}

std::string PixelFormatText(const hux_propertylist* header) {
  std::string text =
      "BITPIX " + std::to_string(HasKeyword(header, "BITPIX") ? hux_propertylist_get_int(header, "BITPIX") : 0);
  const double bzero = KeywordOr(header, "BZERO", 0.0);
  const double bscale = KeywordOr(header, "BSCALE", 1.0);
  if (bzero != 0.0) text += ", BZERO " + NumberText(bzero);
  if (bscale != 1.0) text += ", BSCALE " + NumberText(bscale);
  if (HasBlank(header)) text += ", BLANK " + std::to_string(hux_propertylist_get_long_long(header, "BLANK"));
  return text;
}

std::string DataTypeText(const PixelEncoding& encoding) {
  // A value outside the enumeration is shown as its number.
  return DataType_IsValid(static_cast<int>(encoding.data_type))
             ? DataType_Name(static_cast<DataType>(encoding.data_type))
             : std::to_string(encoding.data_type);
}

void AppendPixels(const hux_image* image, const PixelEncoding& encoding, std::vector<unsigned char>& out) {
  const hux_size width = hux_image_get_size_x(image);
  const hux_size height = hux_image_get_size_y(image);
  if (width <= 0 || height <= 0) return;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const hux_mask* mask = hux_image_get_bpm_const(image);
  // Without a mask every pixel counts as defined.
  const hux_binary* rejected = mask != nullptr ? hux_mask_get_data_const(mask) : nullptr;
  switch (hux_image_get_type(image)) {
    case HUX_TYPE_INT:
      AppendConverted(hux_image_get_data_int_const(image), rejected, count, encoding.data_type, out);
      break;
    case HUX_TYPE_FLOAT:
      AppendConverted(hux_image_get_data_float_const(image), rejected, count, encoding.data_type, out);
      break;
    case HUX_TYPE_DOUBLE:
      AppendConverted(hux_image_get_data_double_const(image), rejected, count, encoding.data_type, out);
      break;
    // An image of another pixel type appends nothing.
    default:
      break;
  }
}

}  // namespace simulator
}  // namespace vyx
